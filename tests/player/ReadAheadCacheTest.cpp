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
    FakePage(uint32_t colour, bool fails) : colour_(colour), fails_(fails) { TakeTransition("Cut", 0.5f); }
    long Render(CImage *target, float, bool) override
    {
        Section s;
        ++renders;
        if (fails_) return 2;
        target->SetIVs(CImVector(255, uint8_t(colour_ >> 16), uint8_t(colour_ >> 8), uint8_t(colour_)));
        // A render takes a while: the main thread must not run meanwhile.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return 0;
    }
    std::atomic<int> renders{0};

private:
    uint32_t colour_;
    bool fails_;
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

    // n pages; those in failing fail to render.
    std::unique_ptr<CShow> MakeShow(int n, std::initializer_list<int> failing = {})
    {
        SlideTable none(CMemPool::Objects(), 0, 4);
        auto show = std::make_unique<CShow>(none, "Cut", 640, 480, CFileSp());
        for (int i = 0; i < n; ++i) {
            bool fails = std::find(failing.begin(), failing.end(), i) != failing.end();
            show->AddPage(new FakePage(0x010101u * uint32_t(i + 1), fails));
        }
        return show;
    }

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

}  // namespace
