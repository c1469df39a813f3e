// The CD keys of the show in-process: digits typed close together make one track number, '0' alone
// stops the CD, '+' and '-' step from the track playing; checked on what the CD player was asked to do,
// with a disc image and the offscreen back end's driven clock.
#include "../engine/cd_disc_image.h"

#include "engine/common/CCDController.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CSoundMgr.h"
#include "player/Playback.h"
#include "player/PlayerGlobals.h"

#include <string>
#include <vector>

using namespace player;

namespace {

class CdTrackKeysTest : public cdtest::CdFixture {
protected:
    void SetUp() override
    {
        CdFixture::SetUp();
        Control() = PlaybackControl();
        // Exact gaps: reading the clock does not move it.
        Backend().SetPollStep(0);
    }
    void TearDown() override
    {
        delete Globals().soundMgr;
        Globals().soundMgr = nullptr;
        Control() = PlaybackControl();
        CdFixture::TearDown();
    }

    static COffscreenBackend &Backend() { return static_cast<COffscreenBackend &>(*CBackend::Get()); }

    // Twelve audio tracks and a data track, and the player's sound manager on it.
    void InsertDisc()
    {
        std::vector<cdtest::Kind> tracks(12, cdtest::Kind::Audio);
        tracks.push_back(cdtest::Kind::Data);
        UseDisc(tracks);
        Globals().soundMgr = new CSoundMgr;
        ASSERT_TRUE(Globals().soundMgr->CD()->MediaPresent());
        // Whatever digit came before in this process is long past.
        Backend().AdvanceClock(10000000);
    }

    // Types the characters; each gap is the time before the character, in ms.
    static std::vector<long> Type(const std::string &chars, std::vector<uint64_t> gaps = {})
    {
        std::vector<long> results;
        for (size_t i = 0; i < chars.size(); ++i) {
            Backend().AdvanceClock((i < gaps.size() ? gaps[i] : 100) * 1000);
            CKeyEvent key;
            key.message = kMsgChar;
            key.ch = uint8_t(chars[i]);
            key.vk = uint8_t(chars[i]);
            results.push_back(PlaybackKeyDown(key));
        }
        return results;
    }

    // "P<from>" for each play asked for, "S" for each stop, in order.
    static std::string Asked()
    {
        std::string s;
        for (const CdRequest &r : CCdAudio::Requests()) {
            if (s.size()) s += ' ';
            if (r.kind == CdRequest::Kind::Play)
                s += "P" + std::to_string(r.from);
            else if (r.kind == CdRequest::Kind::Stop)
                s += "S";
            else
                s += "?";
        }
        return s;
    }
};

TEST_F(CdTrackKeysTest, DigitsCloserThan750msMakeOneTrackNumber)
{
    InsertDisc();
    // 1 then 2 at 100 ms: track 1, then track 12.
    EXPECT_EQ(Type("12"), (std::vector<long>{0, 0}));
    EXPECT_EQ(Asked(), "P1 P12");
    CCdAudio::ClearRequests();
    // 749 ms is still close; 750 ms starts a new number.
    Type("1", {1000});
    Type("1", {749});
    Type("3", {750});
    EXPECT_EQ(Asked(), "P1 P11 P3");
    CCdAudio::ClearRequests();
    // 1 then 3 close: track 13 is data and is not played.
    Type("13", {1000, 10});
    EXPECT_EQ(Asked(), "P1");
    EXPECT_EQ(Globals().soundMgr->CD()->CurrentTrack(), 1);
}

TEST_F(CdTrackKeysTest, ZeroAloneStopsAndPlaysTheLastTypedTrackAgain)
{
    InsertDisc();
    Type("2");
    Type("0", {1000});
    EXPECT_EQ(Asked(), "P2 S P2");
    CCdAudio::ClearRequests();
    // A zero typed close to a digit is part of the number: track 20 does not exist.
    Type("0", {100});
    EXPECT_EQ(Asked(), "");
    CCdAudio::ClearRequests();
    // A number past every track is kept from growing into another track.
    Type("99999999", {1000});
    EXPECT_EQ(Asked(), "P9");
}

TEST_F(CdTrackKeysTest, PlusAndMinusStepFromTheTrackPlaying)
{
    InsertDisc();
    // Stopped: the current track is 0, so '-' plays nothing and '+' plays track 1.
    EXPECT_EQ(Type("-+"), (std::vector<long>{kErrNo, kErrNo}));
    EXPECT_EQ(Asked(), "P1");
    CCdAudio::ClearRequests();
    Type("5", {1000});
    Type("++-");
    EXPECT_EQ(Asked(), "P5 P6 P7 P6");
    CCdAudio::ClearRequests();
    // Past the last audio track: the data track is not played.
    Type("12", {1000});
    Type("+");
    EXPECT_EQ(Asked(), "P1 P12");
    EXPECT_EQ(Globals().soundMgr->CD()->CurrentTrack(), 12);
}

TEST_F(CdTrackKeysTest, WithoutADiscTheKeysDoNothing)
{
    Globals().soundMgr = new CSoundMgr;
    Backend().AdvanceClock(10000000);
    EXPECT_EQ(Type("12+-0"), (std::vector<long>{0, 0, kErrNo, kErrNo, 0}));
    EXPECT_EQ(Asked(), "");
}

}  // namespace
