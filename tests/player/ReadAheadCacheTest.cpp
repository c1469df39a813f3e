// The read-ahead cache and the page changer in-process, with pages that record where they are drawn:
// the turn-passing, the trace, failed pages and stopping.
#include "PlayerTestSupport.h"

#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/gfx/CImage.h"
#include "player/CPage.h"
#include "player/CPlayer.h"
#include "player/CShow.h"
#include "player/DebugTrace.h"
#include "player/Playback.h"
#include "player/PlayerGlobals.h"
#include "kelvo/app/CTimer.h"
#include "player/ShowLoading.h"

#include <atomic>
#include <thread>

using namespace player;

namespace {

std::atomic<int> inside{0};
std::atomic<bool> overlapped{false};

// Counts entries into the main thread's and the loader's sections; both at once is a fault.
struct Section {
    Section() { if (inside.fetch_add(1) != 0) overlapped = true; }
    ~Section() { inside.fetch_sub(1); }
};

class FakePage : public CPage {
public:
    FakePage(uint32_t colour, bool fails, int64_t renderMicros = 0)
        : colour_(colour), fails_(fails), renderMicros_(renderMicros)
    {
        TakeTransition("Cut", 0.5f);
    }
    long Render(CImage *target, float, bool) override
    {
        Section s;
        ++renders;
        if (fails_) return 2;
        target->SetIVs(CImVector(255, uint8_t(colour_ >> 16), uint8_t(colour_ >> 8), uint8_t(colour_)));
        // A render takes a while: the main thread must not run meanwhile.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // And this long on the driven clock.
        if (renderMicros_ > 0) CTimer::SleepMicros(uint64_t(renderMicros_));
        return 0;
    }
    std::atomic<int> renders{0};

private:
    uint32_t colour_;
    bool fails_;
    int64_t renderMicros_;
};

class ReadAheadCacheTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        RecordTraceForTests(true);
        overlapped = false;
        Control() = PlaybackControl();
    }
    void TearDown() override
    {
        RecordTraceForTests(false);
        KelvoSysTerminate_(0);
        PlayerTest::TearDown();
    }

    // n pages; those in failing fail to render; each render takes renderMicros of the driven clock.
    std::unique_ptr<CShow> MakeShow(int n, std::initializer_list<int> failing = {}, int64_t renderMicros = 0)
    {
        SlideTable none(CMemPool::Objects(), 0, 4);
        auto show = std::make_unique<CShow>(none, "Cut", 640, 480, CFileSp());
        for (int i = 0; i < n; ++i) {
            bool fails = std::find(failing.begin(), failing.end(), i) != failing.end();
            show->AddPage(new FakePage(0x010101u * uint32_t(i + 1), fails, renderMicros));
        }
        return show;
    }
    static int Renders(const CShow &show, long page) { return static_cast<FakePage *>(show.Page(page))->renders; }

    static size_t Count(const std::string &text)
    {
        size_t n = 0;
        for (const std::string &t : RecordedTrace()) n += t == text;
        return n;
    }

    // One step as the heartbeat does it.
    static void Step(CPlayer &player, CImage &target, int32_t step)
    {
        Control().pendingStep = step;
        player.NextPage(nullptr, &target, 0);
    }
};

TEST_F(ReadAheadCacheTest, TheThreadsNeverRunTogetherAndPagesAreFoundReadAhead)
{
    auto show = MakeShow(8);
    CImage target(640, 480);
    CPlayer player(show.get(), nullptr, 0, 0, 0, 0, 1);
    Step(player, target, 0);
    for (int i = 0; i < 6; ++i) {
        Step(player, target, 1);
        // The heartbeats between page changes let the loader fill the slots.
        for (int k = 0; k < 4; ++k) YieldPlaybackLock();
    }
    EXPECT_EQ(player.CurrentIndex(), 6);
    EXPECT_EQ(target.At(10, 10) & 0xFFFFFF, 0x070707u);
    size_t found = 0;
    for (const std::string &t : RecordedTrace()) found += t.rfind("Found image ", 0) == 0;
    EXPECT_EQ(found, 6u);
    player.Stop();
    EXPECT_FALSE(overlapped.load());
    EXPECT_FALSE(player.IsValid());
}

TEST_F(ReadAheadCacheTest, AFailedPageIsPassedOverInTheDirectionOfTravel)
{
    auto show = MakeShow(5, {2});
    CImage target(640, 480);
    CPlayer player(show.get(), nullptr, 0, 0, 0, 1, 1);
    Step(player, target, 0);
    for (int k = 0; k < 6; ++k) YieldPlaybackLock();
    // Page 2 failed while page 0 is up: page 0 stays, and the step to 2 lands on 3.
    EXPECT_EQ(Control().advance, 0);
    Step(player, target, 1);
    EXPECT_EQ(player.CurrentIndex(), 1);
    Step(player, target, 1);
    EXPECT_EQ(player.CurrentIndex(), 3);
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, 0x040404u);
    // Backwards over it lands on 1.
    Step(player, target, -1);
    EXPECT_EQ(player.CurrentIndex(), 1);
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, 0x020202u);
    player.Stop();
    EXPECT_FALSE(overlapped.load());
}

TEST_F(ReadAheadCacheTest, TheEndOfAShowThatDoesNotLoopStopsTheLoader)
{
    auto show = MakeShow(2);
    CImage target(640, 480);
    CPlayer player(show.get(), nullptr, 0, 0, 0, 0, 1);
    Step(player, target, 0);
    Step(player, target, 1);
    EXPECT_TRUE(player.IsValid());
    Step(player, target, 1);
    EXPECT_FALSE(player.IsValid());
    EXPECT_FALSE(player.Running());
    EXPECT_EQ(player.CurrentIndex(), 1);
    EXPECT_EQ(CReadAheadCache::Current(), nullptr);
}

TEST_F(ReadAheadCacheTest, AMissClearsTheReadySlotFarthestAway)
{
    auto show = MakeShow(20);
    CReadAheadCache cache;
    ASSERT_EQ(cache.InitCacheSlots(64, 48), 0);
    ASSERT_EQ(cache.StartReadAhead(show.get()), 0);
    for (int k = 0; k < 6; ++k) cache.YieldPlaybackLock();
    // Pages 0, 1 and 2 are ready; page 19 misses and clears slot 0 (the first of the farthest).
    int slot = -1;
    EXPECT_EQ(cache.FindCachedPage(19, slot), nullptr);
    EXPECT_EQ(Count("Cleared 0.\n"), 1u);
    EXPECT_EQ(cache.NextPageToLoad(), 19);
    while (!cache.FindCachedPage(19, slot)) cache.YieldPlaybackLock();
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(Count("Loading image 19 into 0.\n"), 1u);
    cache.StopReadAhead();
    EXPECT_FALSE(cache.Running());
    EXPECT_FALSE(overlapped.load());
}

// The program's heartbeat, as the playback runs it on the driven clock: a page change when one is due,
// else one turn for the loader; then, for a timed show, the page's time; then the loop's idle pause.
struct Heartbeats {
    static constexpr int64_t kBeatMicros = 10000;
    // pageMicros 0: pages change on keys only.
    Heartbeats(CPlayer &p, CImage &t, int64_t page = 0) : player(p), target(t), pageMicros(page) {}
    CPlayer &player;
    CImage &target;
    int64_t pageMicros;
    CTimer pageTimer;
    std::vector<uint64_t> changes;   // when each change after the first page was made

    void Beat()
    {
        PlaybackControl &c = Control();
        if (c.advance) {
            c.advance = 0;
            player.NextPage(nullptr, &target, 0);
            changes.push_back(CTimer::NowMicros());
            pageTimer.Restart();
        } else if (player.Running()) {
            YieldPlaybackLock();
        }
        if (pageMicros > 0 && pageTimer.DeltaMicroSeconds() > pageMicros) {
            c.pendingStep += 1;
            c.advance = 1;
        }
        CTimer::SleepMicros(kBeatMicros);
    }
    // As a key does it: the step (or jump) is asked for, the loader told which way the show goes.
    void Key(int32_t vk)
    {
        CKeyEvent key;
        key.message = kMsgKeyDown;
        key.vk = vk;
        PlaybackKeyDown(key);
    }
};

// A timed show of 20 pages: the loader renders the next page during the turns the heartbeat gives it
// while a page is up, so with a loader faster than the page time, and with one slower by half a page
// time (its render then holds the page up longer), no page change waits and no page is rendered twice.
TEST_F(ReadAheadCacheTest, ATimedShowFindsEveryPageReadAheadWhateverTheLoadersSpeed)
{
    const int64_t page = 1000000;
    for (int64_t render : {page / 2, page * 3 / 2}) {
        SCOPED_TRACE(render);
        Control() = PlaybackControl();
        auto show = MakeShow(20, {}, render);
        CImage target(640, 480);
        CPlayer player(show.get(), nullptr, 0, 0, 0, 0, 0);
        Globals().player = &player;
        Heartbeats beats(player, target, page);
        player.NextPage(nullptr, &target, 0);
        beats.pageTimer.Restart();
        while (player.IsValid() && beats.changes.size() < 19) beats.Beat();
        Globals().player = nullptr;
        EXPECT_EQ(player.CurrentIndex(), 19);
        EXPECT_EQ(player.PageWaits(), 0);
        for (long i = 0; i < 20; ++i) EXPECT_EQ(Renders(*show, i), 1) << i;
        // Each page stays up for its time or the next page's render, whichever is longer, not for both.
        const int64_t longest = std::max(page, render) + 5 * Heartbeats::kBeatMicros;
        for (size_t i = 1; i < beats.changes.size(); ++i) {
            EXPECT_GE(int64_t(beats.changes[i] - beats.changes[i - 1]), std::max(page, render)) << i;
            EXPECT_LE(int64_t(beats.changes[i] - beats.changes[i - 1]), longest) << i;
        }
        player.Stop();
        EXPECT_FALSE(overlapped.load());
    }
}

// Keys with time between them: the main thread waits only for a page the loader could not have read
// ahead, a jump far away or the first step against the direction the loader was reading.
TEST_F(ReadAheadCacheTest, KeysWaitOnlyForPagesThatCouldNotBeReadAhead)
{
    struct Case {
        const char *name;
        std::vector<int32_t> keys;
        long shownAtEnd;
        long waits;
    };
    const std::vector<Case> cases = {
        {"steps on", {kVkRight, kVkRight, kVkRight, kVkRight}, 4, 0},
        {"a jump to the end", {kVkRight, kVkEnd}, 19, 1},
        {"turning back", {kVkRight, kVkRight, kVkRight, kVkLeft, kVkLeft, kVkLeft}, 0, 1},
        {"a jump, then back from there", {kVkEnd, kVkLeft, kVkLeft, kVkLeft}, 16, 2},
        {"home from afar", {kVkEnd, kVkHome, kVkRight}, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Control() = PlaybackControl();
        auto show = MakeShow(20, {}, 300000);
        CImage target(640, 480);
        CPlayer player(show.get(), nullptr, 0, 0, 0, 0, 1);
        Globals().player = &player;
        Heartbeats beats(player, target);
        player.NextPage(nullptr, &target, 0);
        for (int32_t vk : c.keys) {
            // A second of heartbeats between keys: time enough to read three pages ahead.
            for (int i = 0; i < 100; ++i) beats.Beat();
            beats.Key(vk);
            beats.Beat();
        }
        Globals().player = nullptr;
        EXPECT_EQ(player.CurrentIndex(), c.shownAtEnd);
        EXPECT_EQ(player.PageWaits(), c.waits);
        player.Stop();
    }
}

}  // namespace
