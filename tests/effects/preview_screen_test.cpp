// Under a display (Xvfb in CI): a preview step halfway through "Dissolve", drawn into a page panel in a
// real window, reads back from the window as a blend of the two pages.
#include "effects/PagePanels.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImTransMgr.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/sdl/CSdlBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "vorn/plugin/CBaseTransition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Draws a transition step in a real window and reads the window's pixels back, so the path from
// panel picture to screen is checked as a whole. The step is taken at time 0 and again at 0.5; the
// first frame shows the plain starting colour and serves as the measure for the second. A changed
// picture reaches the window after the panel is invalidated and the backend pumped, so both come
// before the read. Without a display the test is skipped.
TEST(PreviewScreen, AStepHalfwayThroughADissolveIsABlendOnTheScreen)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    KelvoSysTerminate_(0);
    // Set just around the start of the backend, so that the window is 320 x 240 here and later
    // tests do not inherit the size.
    setenv("VORN_DESKTOP", "320x240", 1);
    CBackend::Start(CBackend::Type::Sdl);
    unsetenv("VORN_DESKTOP");
    CSdlBackend *sdl = CSdlBackend::Running();
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(sdl->OpenWindow("Vorn preview"));
    CImTransMgr manager;
    ASSERT_EQ(manager.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/trans"), 0);
    {
        // The inner block destroys the canvas and the pictures before the backend is shut down
        // below.
        CCanvas canvas(CiRect(0, 0, 240, 320));
        canvas.Show(1);
        // Top 40, left 60, bottom 172, right 236: 132 high and 176 wide, the size of the picture,
        // so it needs no scaling.
        auto *panel = new CImElement("prev imel", CiRect(40, 60, 172, 236));
        panel->SetImage(new CImage(176, 132), 0, 1, 1, 1, 0);
        canvas.RootElement()->AddDescendent(panel, 1);
        CImage from(176, 132), to(176, 132);
        for (int32_t y = 0; y < 132; ++y)
            for (int32_t x = 0; x < 176; ++x) {
                // Red and blue are both at 240 and share no channel, so an even blend gives 120 in
                // each.
                from.At(x, y) = 0xFFF00000u;
                to.At(x, y) = 0xFF0000F0u;
            }
        CImage &picture = *panel->Image();
        CBaseTransition *dissolve = nullptr;
        ASSERT_EQ(manager.CreateTransition(&dissolve, &picture, &from, &to, "Dissolve"), 0);
        std::vector<uint32_t> frames[2];
        const float times[2] = {0.0f, 0.5f};
        for (int i = 0; i < 2; ++i) {
            dissolve->SetTime(times[i]);
            EXPECT_EQ(DrawTransitionStep(&picture, &from, &to, dissolve), 0);
            panel->Invalidated(1);
            sdl->Pump();
            int32_t w = 0, h = 0;
            ASSERT_TRUE(sdl->ReadBack(frames[i], w, h));
            ASSERT_EQ(w, 320);
            ASSERT_EQ(h, 240);
        }
        // Deleted while the manager that loaded its plug-in still exists.
        DeleteAndClear(&dissolve);
        // The middle of the panel: row 40 + 66 = 106 and column 60 + 88 = 148, so index 106 x 320
        // + 148 = 34068.
        const size_t at = size_t(40 + 66) * 320 + (60 + 88);
        auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 255); };
        EXPECT_GT(channel(frames[0][at], 16), 200);
        EXPECT_LT(channel(frames[0][at], 0), 30);
        // The margin of 30 allows 90 to 150, well away from both the 240 and the 0 of the
        // unblended colours.
        EXPECT_NEAR(channel(frames[1][at], 16), 120, 30);
        EXPECT_NEAR(channel(frames[1][at], 0), 120, 30);
        // Outside the panel the window is untouched.
        EXPECT_EQ(frames[1][size_t(10) * 320 + 10] & 0xFFFFFFu, frames[0][size_t(10) * 320 + 10] & 0xFFFFFFu);
    }
    KelvoSysTerminate_(0);
}

} // namespace
