// CD audio on a CUE/BIN image written here: a data track and two one-second audio tracks of known sines.
#include "os/CAudioOut.h"
#include "os/CCdAudio.h"
#include "os/CMixerLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a small disc image whose every audio sample can be computed, then checks what CCdAudio
// reports and plays from it. The fixture writes the image and names it in VORN_CD_DEVICE, which
// has to happen before Open. Play starts a feeder that reads sectors in the background, and the
// tests pull samples from it by hand in place of the audio device. Only the last test lets the
// real output do the pulling. Request log, mixer levels and output mode are shared by all CCdAudio
// objects, so the fixture sets them afresh for each test.
constexpr int kDataSectors = 10;
// CD audio runs at 75 sectors a second, so each audio track lasts exactly 1000 ms.
constexpr int kAudioSectors = 75;
// One raw sector: 588 stereo frames of 4 bytes in an audio track.
constexpr size_t kSectorBytes = 2352;

// The left channel carries the track's tone, the right its negation, so a swap or an offset shows.
int16_t ToneSample(int track, size_t frame)
{
    // The periods are whole numbers of frames, 44100 / 441 = 100 and 44100 / 882 = 50, and the
    // different tones tell the tracks apart.
    double hz = track == 2 ? 441.0 : 882.0;
    return static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * hz * frame / 44100.0)));
}

class CdImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("vorn_cd_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        cue_ = (dir_ / "disc.cue").string();
        std::ofstream bin(dir_ / "disc.bin", std::ios::binary);
        std::vector<uint8_t> data(kSectorBytes * kDataSectors, 0x5A);
        bin.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
        for (int track = 2; track <= 3; ++track)
            for (size_t f = 0; f < size_t(kAudioSectors) * CCdAudio::kSamplesPerSector; ++f) {
                int16_t l = ToneSample(track, f), r = static_cast<int16_t>(-l);
                // Samples go out low byte first, left before right, whatever the byte order of the
                // machine.
                uint8_t b[4] = {uint8_t(l & 0xFF), uint8_t((l >> 8) & 0xFF), uint8_t(r & 0xFF), uint8_t((r >> 8) & 0xFF)};
                bin.write(reinterpret_cast<const char *>(b), 4);
            }
        // Index times are minutes, seconds and sectors. Track 2 starts after the 10 data sectors,
        // at 00:00:10, and track 3 at 10 + 75 = 85 sectors, written 00:01:10. The unnamed stream
        // is closed at the end of the statement, and the image's own stream when SetUp returns, so
        // both files are complete before a test opens them.
        std::ofstream(cue_) << "FILE \"disc.bin\" BINARY\n"
                               "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n"
                               "  TRACK 03 AUDIO\n    INDEX 01 00:01:10\n";
        CCdAudio::SetManualOutputForTests(true);
        // The log is static and still holds the requests of earlier tests, which would upset the
        // counts below.
        CCdAudio::ClearRequests();
        CMixerLines::Instance().ResetForTests();
        setenv("VORN_CD_DEVICE", cue_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("VORN_CD_DEVICE");
        CCdAudio::SetManualOutputForTests(false);
        CMixerLines::Instance().ResetForTests();
        fs::remove_all(dir_);
    }

    // Pulls as the audio thread would until play ends; returns every frame pulled while playing.
    static std::vector<int16_t> PlayOut(CCdAudio &cd, size_t chunk = 1000)
    {
        std::vector<int16_t> got, buffer(chunk * 2);
        // The guard ends the loop if the feeder never delivers, so a fault shows as too few
        // samples and not as a hang.
        for (int guard = 0; guard < 100000 && cd.Mode() == CdMode::Playing; ++guard) {
            uint64_t before = cd.FramesPlayed();
            cd.Pull(buffer.data(), chunk);
            // The growth of FramesPlayed tells how much of the buffer is disc sound. The rest may
            // be silence and is left out of the result.
            size_t frames = cd.FramesPlayed() - before;
            got.insert(got.end(), buffer.begin(), buffer.begin() + frames * 2);
            if (frames == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));   // the feeder is behind
        }
        return got;
    }

    fs::path dir_;
    std::string cue_;
};

TEST_F(CdImage, TableOfContentsGivesTypesAndLengths)
{
    CCdAudio cd;
    ASSERT_EQ(cd.Open(), 0);
    EXPECT_TRUE(cd.IsOpen());
    EXPECT_TRUE(cd.MediaPresent());
    EXPECT_EQ(cd.TrackCount(), 3);
    EXPECT_EQ(cd.AudioTrackCount(), 2);
    EXPECT_EQ(cd.LastAudioTrack(), 3);
    EXPECT_FALSE(cd.IsAudioTrack(0));
    EXPECT_FALSE(cd.IsAudioTrack(1));
    EXPECT_TRUE(cd.IsAudioTrack(2));
    EXPECT_TRUE(cd.IsAudioTrack(3));
    // Numbers on either side of the disc's tracks, 0 and 4, are answered with false, so callers
    // may ask without checking the range first.
    EXPECT_FALSE(cd.IsAudioTrack(4));
    // Frames here are sectors, 75 to the second, while FramesPlayed counts stereo samples, 44100
    // to the second.
    EXPECT_EQ(cd.TrackFrames(1), uint32_t(kDataSectors));
    EXPECT_EQ(cd.TrackFrames(2), uint32_t(kAudioSectors));
    EXPECT_EQ(cd.TrackFrames(3), uint32_t(kAudioSectors));
    EXPECT_EQ(cd.TrackMs(2), 1000u);
    EXPECT_EQ(cd.TrackFrames(4), 0u);
    EXPECT_EQ(cd.Mode(), CdMode::Stopped);
    EXPECT_EQ(cd.CurrentTrack(), 0);
}

TEST_F(CdImage, PlaysOneTrackDigitallyToItsEnd)
{
    CCdAudio cd;
    ASSERT_EQ(cd.Open(), 0);
    // The second number is the track to stop before, so 2, 3 plays track 2 alone.
    ASSERT_EQ(cd.Play(2, 3), 0);
    EXPECT_EQ(cd.Mode(), CdMode::Playing);
    EXPECT_EQ(cd.CurrentTrack(), 2);
    std::vector<int16_t> got = PlayOut(cd);
    ASSERT_EQ(got.size(), size_t(kAudioSectors) * CCdAudio::kSamplesPerSector * 2);
    // 97 shares no factor with the tone's period of 100 frames, so the samples tested fall on
    // changing points of the wave.
    for (size_t f = 0; f < got.size() / 2; f += 97) {
        ASSERT_EQ(got[f * 2], ToneSample(2, f)) << "frame " << f;
        ASSERT_EQ(got[f * 2 + 1], -ToneSample(2, f)) << "frame " << f;
    }
    // Exactly one track's worth: the feeder must not read on into track 3.
    EXPECT_EQ(cd.SectorsRead(), uint64_t(kAudioSectors));
    EXPECT_EQ(cd.Mode(), CdMode::Stopped);
    EXPECT_EQ(cd.CurrentTrack(), 0);
}

TEST_F(CdImage, PastTheLastTrackPlaysToTheEndOfTheDisc)
{
    CCdAudio cd;
    ASSERT_EQ(cd.Open(), 0);
    ASSERT_EQ(cd.Play(2, 99), 0);
    std::vector<int16_t> buffer(CCdAudio::kSamplesPerSector * 2);
    for (int s = 0; s < kAudioSectors + 5; ++s)   // into the second track, pulled sector by sector
        while (cd.FramesPlayed() < uint64_t(s + 1) * CCdAudio::kSamplesPerSector)
            cd.Pull(buffer.data(), CCdAudio::kSamplesPerSector);
    // The last of the 80 sectors pulled is the fifth of track 3, so its first frame is 4 sectors
    // into that track.
    EXPECT_EQ(buffer[0], ToneSample(3, 4 * CCdAudio::kSamplesPerSector));
    CdPosition at = cd.Position();
    EXPECT_EQ(at.track, 3);
    EXPECT_EQ(at.frameInTrack, 5u);
    // 5 sectors are 5 * 1000 / 75 = 66.67 ms, rounded down.
    EXPECT_EQ(at.msInTrack, 66u);
    PlayOut(cd);
    EXPECT_EQ(cd.FramesPlayed(), uint64_t(2 * kAudioSectors) * CCdAudio::kSamplesPerSector);

    ASSERT_EQ(cd.PlayToEnd(3), 0);   // the last audio track, as "to the end"
    EXPECT_EQ(cd.CurrentTrack(), 3);
    EXPECT_EQ(PlayOut(cd).size(), size_t(kAudioSectors) * CCdAudio::kSamplesPerSector * 2);
}

TEST_F(CdImage, ParanoiaReadsTheSameSamples)
{
    // Drives are read through paranoia; forcing it on the image checks that path against known samples.
    CCdAudio::SetReadModeForTests(CdReadMode::Paranoia);
    CCdAudio cd;
    long opened = cd.Open();
    // Put back before the assertion, which would leave the test at once and pass the forced mode
    // on to later tests.
    CCdAudio::SetReadModeForTests(CdReadMode::Auto);
    ASSERT_EQ(opened, 0);
    if (!cd.UsesParanoia())
        GTEST_SKIP() << "paranoia cannot drive an image here";
    ASSERT_EQ(cd.Play(3, 4), 0);
    std::vector<int16_t> got = PlayOut(cd);
    ASSERT_EQ(got.size(), size_t(kAudioSectors) * CCdAudio::kSamplesPerSector * 2);
    for (size_t f = 0; f < got.size() / 2; f += 101)
        ASSERT_EQ(got[f * 2 + 1], -ToneSample(3, f)) << "frame " << f;
}

TEST_F(CdImage, RefusesDataTracksAndEmptyRanges)
{
    CCdAudio cd;
    ASSERT_EQ(cd.Open(), 0);
    // Four ways to be refused with 16: a data track, a number before the first track, one past the
    // last, and a range that ends where it starts.
    EXPECT_EQ(cd.Play(1, 2), 16);
    EXPECT_EQ(cd.Play(0, 2), 16);
    EXPECT_EQ(cd.Play(4, 5), 16);
    EXPECT_EQ(cd.Play(3, 3), 16);
    EXPECT_EQ(cd.Mode(), CdMode::Stopped);
    EXPECT_EQ(cd.SectorsRead(), 0u);
    auto requests = CCdAudio::Requests();
    // Refused plays are logged as well, together with the result they returned.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].kind, CdRequest::Kind::Play);
    EXPECT_EQ(requests[3].from, 3);
    EXPECT_EQ(requests[3].to, 3);
    EXPECT_EQ(requests[3].result, 16);

    // A long run keeps only the latest requests.
    for (int i = 0; i < int(CCdAudio::kMaxRequests) + 10; ++i) cd.Play(100 + i, 101 + i);
    requests = CCdAudio::Requests();
    ASSERT_EQ(requests.size(), CCdAudio::kMaxRequests);
    // The loop's last i is kMaxRequests + 9, so the newest entry starts from 100 more than that.
    // The oldest entries are the ones dropped.
    EXPECT_EQ(requests.back().from, 100 + int(CCdAudio::kMaxRequests) + 9);
}

TEST_F(CdImage, PauseResumeStopAndSwitchingTracks)
{
    CCdAudio cd;
    ASSERT_EQ(cd.Open(), 0);
    ASSERT_EQ(cd.Play(2, 4), 0);
    std::vector<int16_t> buffer(2000);
    // The feeder works in the background, so the first pulls may bring nothing. Pausing waits
    // until some sound has really played.
    while (cd.FramesPlayed() == 0)
        cd.Pull(buffer.data(), 1000);

    ASSERT_EQ(cd.Pause(), 0);
    EXPECT_EQ(cd.Mode(), CdMode::Paused);
    EXPECT_EQ(cd.CurrentTrack(), 2);
    uint64_t played = cd.FramesPlayed();
    cd.Pull(buffer.data(), 1000);
    // Pulling goes on during a pause, as a device would, but must not move the position.
    EXPECT_EQ(cd.FramesPlayed(), played);
    EXPECT_EQ(buffer[500], 0);   // silence while paused

    ASSERT_EQ(cd.Resume(), 0);
    EXPECT_EQ(cd.Mode(), CdMode::Playing);
    while (cd.FramesPlayed() == played)
        cd.Pull(buffer.data(), 1000);
    EXPECT_EQ(buffer[0], ToneSample(2, played));   // carries on where it paused

    // The next track starts at its own first sample, wherever the old one had got to.
    ASSERT_EQ(cd.Play(3, 4), 0);
    EXPECT_EQ(cd.CurrentTrack(), 3);
    uint64_t before = cd.FramesPlayed();
    while (cd.FramesPlayed() == before)
        cd.Pull(buffer.data(), 1000);
    // Index 2 is the left sample of frame 1. Frame 0 of a sine is 0 and could not be told from
    // silence.
    EXPECT_EQ(buffer[2], ToneSample(3, 1));
    ASSERT_EQ(cd.Play(2, 3), 0);   // and back
    EXPECT_EQ(cd.CurrentTrack(), 2);

    ASSERT_EQ(cd.Stop(), 0);
    EXPECT_EQ(cd.Mode(), CdMode::Stopped);
    EXPECT_EQ(cd.CurrentTrack(), 0);
    cd.Pull(buffer.data(), 1000);
    EXPECT_EQ(buffer[0], 0);

    std::vector<CdRequest::Kind> kinds;
    for (const CdRequest &r : CCdAudio::Requests())
        kinds.push_back(r.kind);
    using K = CdRequest::Kind;
    // Each call appears once in the order made, a switch of tracks as a plain Play with no Stop
    // before it.
    EXPECT_EQ(kinds, (std::vector<K>{K::Play, K::Pause, K::Resume, K::Play, K::Play, K::Stop}));
}

TEST_F(CdImage, CdLineGainScalesTheSamples)
{
    // Left at half and right at nothing, so a gain applied to the wrong channel shows.
    CMixerLines::Instance().SetLevels(MixerLine::Cd, 0.5f, 0.0f);
    CCdAudio cd;
    ASSERT_EQ(cd.Open(), 0);
    ASSERT_EQ(cd.Play(2, 3), 0);
    std::vector<int16_t> got = PlayOut(cd);
    ASSERT_FALSE(got.empty());
    // A quarter of the 100 frame period, where the sine peaks at 8000. Half of that is 4000, and
    // the tolerance of 1 allows for rounding.
    size_t f = 25;   // a sample well away from zero
    EXPECT_NEAR(got[f * 2], ToneSample(2, f) * 0.5, 1.0);
    EXPECT_EQ(got[f * 2 + 1], 0);
}

TEST_F(CdImage, NoDeviceMeansNoCd)
{
    std::ofstream(dir_ / "broken.cue") << "this is not a cue sheet\n";
    // Besides a missing file and one that is no cue sheet, a folder is tried: it exists but cannot
    // be a disc.
    const std::string cases[] = {"", (dir_ / "missing.cue").string(), (dir_ / "broken.cue").string(), dir_.string()};
    for (const std::string &device : cases) {
        SCOPED_TRACE(device);
        setenv("VORN_CD_DEVICE", device.c_str(), 1);
        CCdAudio cd;
        EXPECT_EQ(cd.Open(), 9);
        EXPECT_FALSE(cd.IsOpen());
        EXPECT_FALSE(cd.MediaPresent());
        EXPECT_EQ(cd.TrackCount(), 0);
        EXPECT_FALSE(cd.IsAudioTrack(2));
        // With no disc the answer is 9, as from Open, and not the 16 given for a bad track number.
        EXPECT_EQ(cd.Play(2, 3), 9);
        EXPECT_EQ(cd.Mode(), CdMode::NotOpen);
        EXPECT_EQ(cd.CurrentTrack(), 0);
        EXPECT_EQ(cd.Stop(), 0);
    }
}

TEST_F(CdImage, FeedsTheAudioDevice)
{
    // With the real output (SDL's dummy driver under test) the device itself drains the feeder.
    CCdAudio::SetManualOutputForTests(false);
    CCdAudio cd;
    ASSERT_EQ(cd.Open(), 0);
    ASSERT_EQ(cd.Play(2, 3), 0);
    // Waits about five seconds at most, so a device that never pulls fails the check below and
    // does not block the run.
    for (int i = 0; i < 5000 && cd.FramesPlayed() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(cd.FramesPlayed(), 0u);
    EXPECT_GT(cd.SectorsRead(), 0u);

    // An output closed and opened again under a playing disc is fed again by the next play.
    CAudioOut::Instance().Shutdown();
    // Shutdown dropped the output that was draining the disc, so Play has to attach to a new one
    // by itself. No second Open is needed.
    ASSERT_EQ(cd.Play(3, 4), 0);
    uint64_t before = cd.FramesPlayed();
    for (int i = 0; i < 5000 && cd.FramesPlayed() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(cd.FramesPlayed(), before);
    cd.Close();
    // The output knows the disc by its address, and cd is a local object, so Close must remove it
    // before that address goes stale.
    EXPECT_FALSE(CAudioOut::Instance().IsStreamSource(&cd));
    EXPECT_FALSE(cd.IsOpen());
}

} // namespace
