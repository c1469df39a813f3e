// Under a display (Xvfb in CI): a three-slide show with "Dissolve" plays in a real window, and the window's
// frames at t = 0, 0.5 and 1 of a change are saved as PNGs under the build folder.
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CPage.h"
#include "engine/studio/CPlayer.h"
#include "engine/studio/CShow.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/sdl/CSdlBackend.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CScreenOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A picture page without files: a left-to-right ramp in one hue.
class RampPage : public CPage {
public:
    RampPage(uint32_t mask, float seconds) : mask_(mask)
    {
        displayTime = seconds;
        TakeTransition("Dissolve", 1.0f);
    }
    bool IsAnimated() override { return false; }
    long Animate(CImage *, void *, C2iVector *, bool) override { return 0; }
    long Render(CImage *target, float, bool) override
    {
        Paint(*target, mask_);
        return 0;
    }
    static void Paint(CImage &p, uint32_t mask)
    {
        for (int32_t y = 0; y < p.Height(); ++y)
            for (int32_t x = 0; x < p.Width(); ++x) p.At(x, y) = 0xFF000000u | (uint32_t(x * 255 / 639) * 0x010101u & mask);
    }

private:
    uint32_t mask_;
};

long EndOnHold(void *id, CCFEntryParms *, CCFEntryData *)
{
    auto *player = *static_cast<CPlayer **>(id);
    if (player && player->Paused()) player->HandleKey(CKeyEvent{0, kVkEscape, kMsgKeyDown});
    return 0;
}

TEST(PlaybackScreenshot, DissolveFramesAtTheStartMiddleAndEnd)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    KelvoSysTerminate_(0);
    setenv("VORN_DESKTOP", "640x480", 1);
    CBackend::Start(CBackend::Type::Sdl);
    unsetenv("VORN_DESKTOP");
    CSdlBackend *sdl = CSdlBackend::Running();
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(sdl->OpenWindow("Vorn playback"));
    CImTransMgr mgr;
    ASSERT_EQ(mgr.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/trans"), 0);
    {
        CCanvas canvas(CiRect(0, 0, 480, 640));
        canvas.Show(1);
        auto *imel = new CImElement("player imel", CiRect(0, 0, 480, 640));
        imel->SetImage(new CImage(640, 480), 0, 1, 1, 1, 0);
        canvas.RootElement()->AddDescendent(imel, 1);

        // The show plays to its end on the real window.
        CShow show(nullptr, "Dissolve", 640, 480);
        show.pages.Append(new RampPage(0xFF0000u, 0.3f));
        show.pages.Append(new RampPage(0x00FF00u, 0.3f));
        show.pages.Append(new RampPage(0x0000FFu, 0.3f));
        CPlayer player(&show, canvas.DrawingDest(), 0, 0, 0, 0);
        CPlayer *running = &player;
        CAppl::SubscribeToHCF(&running, EndOnHold);
        EXPECT_EQ(player.Play(&mgr, imel->Image(), imel, 0), 0);
        CAppl::RemoveFromHCF(&running);
        EXPECT_EQ(player.ErrorCode(), 24);

        // The change from the first slide to the second, stepped to exact times and read from the window.
        CImage screen(640, 480), from(640, 480), to(640, 480);
        RampPage::Paint(from, 0xFF0000u);
        RampPage::Paint(to, 0x00FF00u);
        CBaseTransition *dissolve = nullptr;
        ASSERT_EQ(mgr.CreateTransition(&dissolve, &screen, &from, &to, "Dissolve"), 0);
        // The frames go into the test's own folder, kept only when the test fails.
        const std::filesystem::path out =
            std::filesystem::path(::testing::TempDir()) / ("vorn-dissolve-" + std::to_string(::getpid()));
        std::filesystem::create_directories(out);
        std::vector<uint32_t> frames[3];
        const float times[3] = {0.0f, 0.5f, 1.0f};
        const char *names[3] = {"dissolve_t0.png", "dissolve_t05.png", "dissolve_t1.png"};
        for (int i = 0; i < 3; ++i) {
            dissolve->SetTime(times[i]);
            CPlayer::BlitTransitionUpdates(canvas.DrawingDest(), C2iVector{0, 0}, screen, from, to, *dissolve->updates);
            sdl->Pump();
            int32_t w = 0, h = 0;
            ASSERT_TRUE(sdl->ReadBack(frames[i], w, h));
            ASSERT_EQ(w, 640);
            ASSERT_EQ(h, 480);
            EXPECT_EQ(SavePng((out / names[i]).string(), frames[i].data(), w, h, w * 4), 0);
        }
        DeleteAndClear(&dissolve);
        // Drawn straight on the screen, as playback draws it, the window shows the same frames.
        CScreenOutput output;
        CPlayer::AimOutput(output, screen, from, to, canvas.DrawingDest(), C2iVector{0, 0}, mgr.DrawsInPlace("Dissolve"));
        ASSERT_TRUE(output.OnScreen());
        ASSERT_EQ(mgr.CreateTransition(&dissolve, &output.Picture(), output.From(), output.To(), "Dissolve"), 0);
        for (int i = 0; i < 3; ++i) {
            dissolve->SetTime(times[i]);
            CPlayer::ShowStep(output, canvas.DrawingDest(), C2iVector{0, 0}, *dissolve->updates);
            sdl->Pump();
            std::vector<uint32_t> frame;
            int32_t w = 0, h = 0;
            ASSERT_TRUE(sdl->ReadBack(frame, w, h));
            EXPECT_TRUE(frame == frames[i]) << "frame " << i << " on the screen";
        }
        DeleteAndClear(&dissolve);
        const size_t at = size_t(240) * 640 + 600;   // bright in both pictures
        auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 255); };
        EXPECT_GT(channel(frames[0][at], 16), 200);
        EXPECT_LT(channel(frames[0][at], 8), 40);
        EXPECT_GT(channel(frames[2][at], 8), 200);
        EXPECT_LT(channel(frames[2][at], 16), 40);
        // The middle frame mixes both: each hue near half its full value.
        EXPECT_NEAR(channel(frames[1][at], 16), channel(frames[0][at], 16) / 2, 40);
        EXPECT_NEAR(channel(frames[1][at], 8), channel(frames[2][at], 8) / 2, 40);
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(out);
    }
    KelvoSysTerminate_(0);
}

} // namespace
