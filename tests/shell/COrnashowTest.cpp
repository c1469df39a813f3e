#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "shell/COrnashow.h"
#include "shell/PendingServices.h"

#include <gtest/gtest.h>

namespace {

int discards = 0;
void CountDiscard(CUndoData *) { ++discards; }

TEST(Ornashow, PoolSizesFollowThePhysicalMemory)
{
    CPlatformParms p = COrnashow::PlatformParms(8388608);
    EXPECT_STREQ(p.name, "Telvar VORN");
    EXPECT_EQ(p.firstPool, 8388608u / 32 + 2097152u);
    EXPECT_EQ(p.secondPool, 524288u);
    EXPECT_EQ(p.thirdPool, 16777216u);   // never below 16 MB
    EXPECT_EQ(p.icon, 101);
    CPlatformParms big = COrnashow::PlatformParms(uint64_t(8) << 30);
    EXPECT_EQ(big.thirdPool, ((uint64_t(8) << 30) - big.firstPool - big.secondPool) / 2);
}

// Quitting: the undo step always goes; an open dialog refuses with a beep; a changed show is asked about.
TEST(Ornashow, StopRefusesAsksOrStops)
{
    KelvoSysInitialize_(0, 0);
    PendingServices::Reset();
    auto *app = new COrnashow(COrnashow::PlatformParms(uint64_t(1) << 30));
    ASSERT_NE(COffscreenBackend::Running(), nullptr);

    COffscreenBackend::Running()->SetKeyHeld(kVkSpace, true);
    app->StartingExtras();
    EXPECT_FALSE(PendingServices::UITransitionsOn());
    COffscreenBackend::Running()->SetKeyHeld(kVkSpace, false);

    discards = 0;
    app->Undo().discard = CountDiscard;
    PendingServices::SetResult("DialogMode", 16);
    long beeps = KelvoBeepCount_();
    app->Stop();
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
    EXPECT_TRUE(CAppl::IsRunning());
    EXPECT_EQ(discards, 1);
    EXPECT_EQ(app->Undo().kind, -1);

    PendingServices::SetResult("DialogMode", 0);
    PendingServices::SetResult("UsedSlides", 3);
    PendingServices::SetResult("TakeBuilderJustBuiltMark", 1);
    app->Stop();   // the tablet answers cancel
    EXPECT_EQ(PendingServices::Calls("SetShowChanged"), 1);
    EXPECT_EQ(PendingServices::Calls("AskTabletChoice"), 0);   // not changed: not asked
    EXPECT_FALSE(CAppl::IsRunning());
    delete app;

    KelvoSysInitialize_(0, 0);
    app = new COrnashow(COrnashow::PlatformParms(uint64_t(1) << 30));
    PendingServices::SetResult("ShowChanged", 1);
    app->Stop();
    EXPECT_EQ(PendingServices::Calls("AskTabletChoice"), 1);
    EXPECT_TRUE(CAppl::IsRunning());   // cancelled
    PendingServices::SetResult("AskTabletChoice", 0);
    PendingServices::SetResult("SaveShow", 15);
    app->Stop();
    EXPECT_TRUE(CAppl::IsRunning());   // the save failed: keep running
    PendingServices::SetResult("AskTabletChoice", 26);
    app->Stop();
    EXPECT_FALSE(CAppl::IsRunning());
    delete app;
    PendingServices::Reset();
    KelvoSysTerminate_(0);
}

} // namespace
