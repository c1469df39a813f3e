// The CD controller on disc images: counting, playing single tracks and to the end, stepping, pausing.
#include "cd_disc_image.h"
#include "engine/common/CCDController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace cdtest;

namespace {

class CdController : public CdFixture {};

TEST_F(CdController, NoDeviceOrNoAudioLeavesItClosedAndQuiet)
{
    for (bool dataOnly : {false, true}) {
        if (dataOnly)
            UseDisc({Kind::Data});
        else
            NoDisc();
        CCDController cd;
        EXPECT_FALSE(cd.IsOpen());
        EXPECT_EQ(cd.LastError(), 9);
        EXPECT_EQ(cd.Open(), dataOnly ? 0 : 9);   // a data disc opens, is looked at and closed again
        EXPECT_FALSE(cd.IsOpen());
        EXPECT_FALSE(cd.MediaPresent());
        EXPECT_EQ(cd.TrackCount(), 0);
        EXPECT_FALSE(cd.IsAudioTrack(1));
        EXPECT_EQ(cd.PlayTrack(1), 0);
        EXPECT_EQ(cd.NextTrack(), 0);
        EXPECT_EQ(cd.Play(), 0);
        EXPECT_EQ(cd.CurrentTrack(), 0);
        EXPECT_TRUE(CCdAudio::Requests().empty());
    }
    // No setting at all: the system's own drive, which a test machine may lack; either way nothing fails.
    unsetenv("VORN_CD_DEVICE");
    CCDController cd;
    if (!cd.IsOpen()) {
        EXPECT_NE(cd.LastError(), 0);
        EXPECT_EQ(cd.NextTrack(), 0);
        EXPECT_EQ(cd.TrackCount(), 0);
    }
}

TEST_F(CdController, CountsTracksOfAMixedDisc)
{
    UseDisc({Kind::Data, Kind::Audio, Kind::Audio});
    CCDController cd;
    ASSERT_TRUE(cd.IsOpen());
    EXPECT_EQ(cd.LastError(), 0);
    EXPECT_FALSE(cd.WasPlaying());
    EXPECT_EQ(cd.TrackCount(), 3);
    EXPECT_EQ(cd.AudioTrackCount(), 2);
    EXPECT_TRUE(cd.HasAudioTracks());
    const bool audio[] = {false, false, true, true, false};
    for (long n = 0; n < 5; ++n) EXPECT_EQ(bool(cd.IsAudioTrack(n)), audio[n]) << n;
    EXPECT_EQ(cd.CurrentTrack(), 0);
}

TEST_F(CdController, PlayTrackStopsAtTheNextTrackButTheLastPlaysToTheEnd)
{
    UseDisc({Kind::Data, Kind::Audio, Kind::Audio});
    CCDController cd;
    ASSERT_TRUE(cd.IsOpen());

    ASSERT_EQ(cd.PlayTrack(2), 0);
    EXPECT_TRUE(cd.IsPlaying());
    EXPECT_EQ(cd.CurrentTrack(), 2);
    // Played out, track 2 ends by itself where track 3 begins.
    std::vector<int16_t> buffer(2 * 1000);
    for (int guard = 0; guard < 100000 && cd.IsPlaying(); ++guard) {
        uint64_t before = cd.Device()->FramesPlayed();
        cd.Device()->Pull(buffer.data(), 1000);
        if (cd.Device()->FramesPlayed() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));   // the reader is behind
    }
    EXPECT_FALSE(cd.IsPlaying());
    EXPECT_EQ(cd.Device()->FramesPlayed(), uint64_t(4 * CCdAudio::kSamplesPerSector));

    ASSERT_EQ(cd.PlayTrack(3), 0);   // the highest audio track: to the end of the disc
    EXPECT_EQ(cd.PlayFrom(1), 16);   // data
    EXPECT_EQ(cd.PlayTrack(1), 16);
    EXPECT_EQ(cd.PlayTrack(7), 16);
    std::vector<CdRequest> plays = Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].from, 2);
    EXPECT_EQ(plays[0].to, 3);
    EXPECT_EQ(plays[1].from, 3);
    EXPECT_EQ(plays[1].to, 4);
    EXPECT_EQ(plays[2].from, 1);   // sent, refused by the drive as data
    EXPECT_EQ(plays[2].result, 16);
}

// Steps from a state (0 stopped) give the track that plays; a table per disc.
struct Step {
    long from;      // 0: stopped
    bool next;
    long expect;    // the track playing afterwards
    long code = 0;
};

TEST_F(CdController, StepsWrapAroundTheAudioTracks)
{
    struct Disc {
        std::vector<Kind> tracks;
        std::vector<Step> steps;
    };
    std::vector<Kind> twelve(12, Kind::Audio);
    const Disc discs[] = {
        {twelve, {{12, true, 1}, {1, false, 12}, {0, false, 12}, {0, true, 1}, {5, true, 6}, {5, false, 4}}},
        // Stepping counts the three audio tracks as 1 .. 3: from stopped, or past 3, it asks for the data
        // track 1 and is refused with 16, leaving whatever played; the last audio track 4 is reached only
        // by playing it.
        {{Kind::Data, Kind::Audio, Kind::Audio, Kind::Audio},
         {{0, true, 0, 16}, {2, true, 3}, {3, true, 3, 16}, {4, true, 4, 16}, {0, false, 3}, {4, false, 3},
          {2, false, 2, 16}}},
    };
    for (const Disc &disc : discs) {
        fs::remove_all(dir_ / "disc");
        UseDisc(disc.tracks, 2);
        CCDController cd;
        ASSERT_TRUE(cd.IsOpen());
        for (const Step &step : disc.steps) {
            if (step.from)
                ASSERT_EQ(cd.PlayFrom(step.from), 0);
            else
                cd.Stop();
            const size_t plays = Plays().size();
            ASSERT_EQ(step.next ? cd.NextTrack() : cd.PreviousTrack(), step.code) << step.from;
            EXPECT_EQ(cd.CurrentTrack(), step.expect) << (step.next ? "next from " : "previous from ") << step.from;
            EXPECT_EQ(Plays().size(), plays + (step.code ? 0 : 1)) << "a refused step sends nothing";
            if (!step.code) {
                EXPECT_EQ(Plays().back().to, long(disc.tracks.size()) + 1);   // steps play on to the end
            }
        }
        cd.Stop();
    }
}

TEST_F(CdController, PauseOnceThenPlayResumes)
{
    UseDisc({Kind::Audio, Kind::Audio});
    CCDController cd;
    ASSERT_TRUE(cd.IsOpen());
    ASSERT_EQ(cd.Play(), 0);   // nothing playing: from the first track
    EXPECT_EQ(cd.CurrentTrack(), 1);
    EXPECT_EQ(cd.Pause(), 0);
    EXPECT_EQ(cd.Pause(), 0);
    EXPECT_TRUE(cd.Paused());
    EXPECT_FALSE(cd.IsPlaying());
    EXPECT_EQ(cd.CurrentTrack(), 1);   // paused still counts
    ASSERT_EQ(cd.Play(), 0);
    EXPECT_TRUE(cd.IsPlaying());
    EXPECT_FALSE(cd.Paused());
    int pauses = 0, resumes = 0;
    for (const CdRequest &r : CCdAudio::Requests()) {
        pauses += r.kind == CdRequest::Kind::Pause;
        resumes += r.kind == CdRequest::Kind::Resume;
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(cd.Stop(), 0);
    EXPECT_EQ(cd.CurrentTrack(), 0);
    EXPECT_EQ(cd.Close(), 0);
    EXPECT_FALSE(cd.IsOpen());
    EXPECT_EQ(cd.Open(), 0);   // reopened when wanted again
    EXPECT_TRUE(cd.IsOpen());
}

} // namespace
