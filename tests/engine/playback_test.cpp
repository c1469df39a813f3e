// The playback engine on the offscreen back end: driven clock, keys typed from the heartbeat, pages that
// log what happens to them.
#include "playback_fixture.h"

#include "PlugInTestFolder.h"
#include "engine/studio/CImTransMgr.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

class Playback : public PlaybackFixture {};

TEST_F(Playback, OnePageShowPlaysWithoutARenderThread)
{
    MakeShow({2.0f});
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(player->ErrorCode(), 0);
    EXPECT_EQ(log.threadsStarted.load(), 0);
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_GE(Seconds(endMicros - startMicros), 2.0);
}

TEST_F(Playback, LoopWrapsToTheFirstPageAndEscEndsWith24)
{
    MakeShow({1.0f, 1.0f, 1.0f});
    script = [&] { if (seen.size() >= 5) Esc(); };
    EXPECT_EQ(Play(1, 0), kNoErr);
    EXPECT_EQ(player->ErrorCode(), kErrCancelled);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 5), (std::vector<int>{0, 1, 2, 0, 1}));
    // One render thread, which had ended when Play returned.
    EXPECT_EQ(log.threadsStarted.load(), 1);
    EXPECT_EQ(log.threadsEnded.load(), 1);
}

TEST_F(Playback, RenderThreadWrapsToPageZeroEvenWithoutLoop)
{
    MakeShow({1.0f, 1.0f, 1.0f});
    script = [&] { if (player->Paused()) Esc(); };
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    std::vector<std::string> renders;
    for (const std::string &e : log.Take())
        if (e.rfind("render ", 0) == 0) renders.push_back(e);
    ASSERT_GE(renders.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(renders.begin(), renders.begin() + 3),
              (std::vector<std::string>{"render 1", "render 2", "render 0"}));
}

TEST_F(Playback, UpNeverMakesTheWaitNegative)
{
    MakeShow({2.0f, 2.0f});
    int ups = 0;
    script = [&] {
        if (ups < 5) {
            Key(kVkUp);
            ++ups;
        } else if (player->Paused()) {
            Key(kVkRight);   // ends the hold
        }
    };
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    // The first page's wait was fixed when it began; every later wait is 0, never less.
    EXPECT_GE(lowestAdjustment, -2.0f);
    EXPECT_GE(SeenAt(), 2.0);
    EXPECT_LT(Seconds(endMicros - startMicros), 2.5);
}

TEST_F(Playback, RightWaitsOutTimedPagesButAdvancesManualOnesAtOnce)
{
    for (uint8_t manual : {0, 1}) {
        SCOPED_TRACE(manual ? "manual" : "timed");
        MakeShow({3.0f, 3.0f});
        bool pressed = false;
        script = [&] {
            if (!pressed) {
                Key(kVkRight);
                pressed = true;
            } else if (seen.size() == 2) {
                Esc();
            }
        };
        EXPECT_EQ(Play(0, manual), kNoErr);
        ASSERT_EQ(seen, (std::vector<int>{0, 1}));
        if (manual) {
            EXPECT_LT(SeenAt(), 0.5);
        } else {
            EXPECT_GE(SeenAt(), 3.0);
        }
    }
}

TEST_F(Playback, LeftOnTheFirstPageShowsItAgain)
{
    MakeShow({1.0f, 1.0f});
    int step = 0;
    script = [&] {
        const int releases = log.Count("release 0");
        if (step == 0) {
            Key(kVkLeft);
            step = 1;
        } else if (step == 1 && releases == 1) {
            Key(kVkRight);
            step = 2;
        } else if (step == 2 && seen.size() == 2) {
            Esc();
        }
    };
    EXPECT_EQ(Play(0, 1), kNoErr);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    // The first page was left twice: once for itself, once for the second page.
    EXPECT_EQ(log.Count("release 0"), 2);
}

// The end-of-show hold of a two-page show; keys typed once the hold has begun.
TEST_F(Playback, EndOfShowHold)
{
    struct Case {
        const char *what;
        uint8_t manual;
        std::vector<std::pair<int32_t, bool>> keys;  // virtual key, with the command modifier
        std::vector<int> seen;
        long code;
    } cases[] = {
        {"Home alone changes nothing; Space then restarts", 0, {{kVkHome, false}, {kVkSpace, false}}, {0, 1, 0}, 24},
        {"Right without Home ends the playback", 0, {{kVkRight, false}}, {0, 1}, 0},
        {"Esc ends it at once", 0, {{kVkEscape, false}}, {0, 1}, 24},
        {"manual: Home on the last page goes back to the first", 1, {{kVkRight, false}, {kVkHome, false}}, {0, 1, 0}, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MakeShow({1.0f, 1.0f});
        size_t typed = 0;
        bool ended = false;
        double holdSince = -1;
        script = [&] {
            const double now = Seconds(Off().PeekMicros() - startMicros);
            // Manual mode has no hold: each key waits for the page the one before brought.
            const bool inHold = c.manual ? seen.size() == typed + 1 : player->Paused() != 0;
            if (inHold && holdSince < 0) holdSince = now;
            if (typed < c.keys.size() && inHold && now - holdSince > 0.2) {
                Key(c.keys[typed].first, 0, c.keys[typed].second);
                ++typed;
                // Home alone must leave the hold running.
                if (typed == 1 && c.keys.size() > 1 && !c.manual) {
                    EXPECT_TRUE(player->Paused());
                }
            } else if (typed == c.keys.size() && seen.size() > c.seen.size() - 1 && c.code == 24 && !ended &&
                       seen == c.seen) {
                Esc();
                ended = true;
            }
        };
        EXPECT_EQ(Play(0, c.manual), kNoErr);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(player->ErrorCode(), c.code);
    }
}

TEST_F(Playback, ARenderErrorStopsBeforeThatPageShowsWithItsCode)
{
    MakeShow({1.0f, 1.0f, 1.0f});
    pages[1]->renderResult = -36;
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(player->ErrorCode(), -36);
    EXPECT_EQ(player->ErrorPage(), 1) << "the page that failed, whose note the caller tells";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 0);
    EXPECT_EQ(ScreenColour(), kColours[0]);
    // Nothing was said from the render thread.
    for (const auto &said : CAppl::Said()) EXPECT_NE(said.first, "notify") << said.second;
}

TEST_F(Playback, TheFirstPagesPrepareErrorIsPlaysResult)
{
    MakeShow({1.0f, 1.0f});
    pages[0]->outAnimations = 1;   // animated pages are prepared before they are drawn
    pages[0]->prepareResult = 9;
    EXPECT_EQ(Play(0, 0), 9);
    EXPECT_EQ(player->ErrorPage(), 0);
    EXPECT_TRUE(seen.empty());
}

// A display time read from a damaged slide (not a number, below 0, infinite) waits nothing: the show
// plays through at once instead of hanging on its first page.
TEST_F(Playback, ADisplayTimeThatIsNotAUsableNumberWaitsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    MakeShow({nan, -3.0f, inf});
    script = [&] {
        if (player->Paused()) Key(kVkRight);   // ends the hold on the last page
    };
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_LT(SeenAt(), 1.0) << "three pages in well under the transitions' own time";
    EXPECT_LT(Seconds(endMicros - startMicros), 2.0);
}

TEST_F(Playback, OutAnimationsRunOnTheMainThreadWhileThePageIsRenderedAhead)
{
    // Two pages: the render thread wraps to the page on screen while its out animation is due.
    MakeShow({1.0f, 1.0f});
    pages[0]->outAnimations = 1;
    pages[1]->outAnimations = 1;
    script = [&] { if (player->Paused()) Esc(); };
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(log.Count("out 0"), 1);
    EXPECT_EQ(log.Count("out 1"), 1);
    EXPECT_GE(log.Count("render 0"), 1);
}

// Which changes reach the transition manager: "Cut" never does; a name that cannot be made still changes
// the page, by a plain copy.
TEST_F(Playback, TransitionsByName)
{
    PlugInTestFolder folder;
    folder.Add("alphabeta", "alphabeta.so");
    CImTransMgr mgr;
    ASSERT_EQ(mgr.LoadPlugInsFrom(folder.Root()), 0);
    std::strcpy(mgr.defaultName, "Alpha");
    CImTransMgr empty;
    struct Case {
        const char *name;
        CImTransMgr *mgr;
        bool slow;   // Alpha runs 7 s x 1.25 at speed 0.5
    } cases[] = {{"Cut", &mgr, false}, {"Alpha", &mgr, true}, {"Unknown", &mgr, true}, {"Unknown", &empty, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.mgr == &empty ? " without plug-ins" : ""));
        MakeShow({1.0f, 1.0f});
        std::strcpy(pages[0]->transitionName, c.name);
        script = [&] { if (player->Paused()) Esc(); };
        EXPECT_EQ(Play(0, 0, 0, c.mgr), kNoErr);
        ASSERT_EQ(seen, (std::vector<int>{0, 1}));
        if (c.slow) {
            EXPECT_GE(SeenAt(), 1.0 + 8.75);
        } else {
            EXPECT_LT(SeenAt(), 1.5);
        }
    }
}

TEST_F(Playback, StartPageAndAnEmptyShow)
{
    MakeShow({});
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_TRUE(seen.empty());
    MakeShow({1.0f, 1.0f, 1.0f});
    script = [&] { if (player->Paused()) Esc(); };
    EXPECT_EQ(Play(0, 0, 1), kNoErr);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// A recorded run of transition steps.
class StepRecorder : public CBaseTransition {
public:
    StepRecorder() : CBaseTransition(nullptr, nullptr, nullptr, 1.0f) { valid = 1; }
    void SetTime(float t) override { times.push_back(t); }
    std::vector<float> times;
};

TEST_F(Playback, DurationsThatAreNotAboveZeroGiveOnlyTheEnds)
{
    for (float d : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(d);
        StepRecorder r;
        int shows = 0;
        CPlayer::StepTransition(r, d, [&] { ++shows; });
        EXPECT_EQ(r.times, (std::vector<float>{0.0f, 1.0f}));
        EXPECT_EQ(shows, 2);
    }
    // Speeds above 4/3 scale any base below zero.
    EXPECT_LT(CImTransMgr::ScaledDuration(1.0f, 1.5f), 0.0f);
}

TEST_F(Playback, StepsStayWithinZeroToOneButTheLast)
{
    StepRecorder r;
    CPlayer::StepTransition(r, 0.05f, [] {});
    ASSERT_GT(r.times.size(), 3u);
    EXPECT_EQ(r.times.front(), 0.0f);
    EXPECT_EQ(r.times.back(), 1.0f);
    for (size_t i = 0; i + 2 < r.times.size(); ++i) {
        EXPECT_GE(r.times[i], 0.0f);
        EXPECT_LE(r.times[i], 1.0f) << "step " << i;
        EXPECT_LE(r.times[i], r.times[i + 1]);
    }
}

TEST_F(Playback, UpdatesAreClippedToTheirPicturesAndTheScreen)
{
    CImage screen(64, 48), from(64, 48), to(64, 48);
    screen.SetIVs(CImVector(255, 255, 0, 0));
    from.SetIVs(CImVector(255, 0, 255, 0));
    to.SetIVs(CImVector(255, 0, 0, 255));
    CTransUpdateTable updates(CMemPool::Objects(), 8, 8);
    const int32_t big = std::numeric_limits<int32_t>::max();
    auto add = [&](int32_t kind, CiRect src, CiRect dst, int32_t colour = 0) {
        STransUpdate u{kind, src, dst, colour};
        updates.Append(u);
    };
    add(STransUpdate::kOutput, CiRect(-20, -20, 10, 10), CiRect(-20, -20, 10, 10));   // the corner 10 x 10
    add(STransUpdate::kFrom, CiRect(0, 0, big, big), CiRect(0, 60, big, big));         // right of the corner
    add(STransUpdate::kTo, CiRect(-big, -big, -big + 5, -big + 5), CiRect(0, 0, 5, 5)); // outside: nothing
    add(STransUpdate::kSolid, CiRect(40, -big, big, big), CiRect());                    // bottom rows, white
    add(7, CiRect(), CiRect());                                                         // ends the list
    add(STransUpdate::kTo, CiRect(0, 0, 48, 64), CiRect(0, 0, 48, 64), 0);              // never drawn
    updates[3].colour = 0xFFFFFF;
    FillToScreen(canvas->DrawingDest(), CiRect(0, 0, 480, 640), 0);
    CPlayer::BlitTransitionUpdates(canvas->DrawingDest(), C2iVector{100, 100}, screen, from, to, updates);
    auto at = [&](int x, int y) { return Off().LastFrame()[size_t(y) * size_t(Off().FrameWidth()) + size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(at(105, 105), 0xFF0000u);
    EXPECT_EQ(at(112, 105), 0x000000u);
    EXPECT_EQ(at(160 + 2, 105), 0x00FF00u);
    EXPECT_EQ(at(99, 99), 0x000000u);
    EXPECT_EQ(at(130, 145), 0xFFFFFFu);
    EXPECT_EQ(at(130, 149), 0x000000u);   // below the screen: not filled
    EXPECT_EQ(at(130, 120), 0x000000u);   // the entry after the end was not drawn
}

TEST_F(Playback, KeyTable)
{
    MakeShow({1.0f});
    CPlayer timed(show.get(), nullptr, 0, 0, 0, 0);
    auto key = [](int32_t vk, uint8_t ch, int32_t message, uint8_t command = 0) {
        CKeyEvent k;
        k.vk = vk;
        k.ch = ch;
        k.message = message;
        k.command = command;
        return k;
    };
    EXPECT_TRUE(timed.HandleKey(key(kVkUp, 0, kMsgKeyDown)));
    EXPECT_TRUE(timed.HandleKey(key(kVkUp, 0, kMsgKeyDown)));
    EXPECT_TRUE(timed.HandleKey(key(kVkDown, 0, kMsgKeyDown)));
    EXPECT_EQ(timed.DelayAdjustment(), -1.0f);
    EXPECT_TRUE(timed.HandleKey(key(kVkSpace, ' ', kMsgKeyDown)));
    EXPECT_TRUE(timed.Paused());
    EXPECT_TRUE(timed.HandleKey(key(kVkRight, 0, kMsgKeyDown)));
    EXPECT_FALSE(timed.Paused());
    // A character comes once as a character: its key-down does nothing.
    EXPECT_FALSE(timed.HandleKey(key('Q', 'q', kMsgKeyDown)));
    EXPECT_TRUE(timed.HandleKey(key(0, 'q', kMsgChar)));
    EXPECT_TRUE(timed.HandleKey(key(0, '5', kMsgChar)));
    EXPECT_FALSE(timed.HandleKey(key(0, 'x', kMsgChar)));
    EXPECT_FALSE(timed.HandleKey(key(0, 'h', kMsgChar)));
    // Command Space switches to manual mode, where Space alone is not the player's.
    EXPECT_TRUE(timed.HandleKey(key(kVkSpace, ' ', kMsgKeyDown, 1)));
    EXPECT_EQ(timed.ClickToAdvance(), 1);
    EXPECT_FALSE(timed.HandleKey(key(kVkSpace, ' ', kMsgKeyDown)));
}

} // namespace
