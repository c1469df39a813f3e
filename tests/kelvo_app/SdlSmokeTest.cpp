// The SDL back end opens a real window (under Xvfb in CI), shows a presented frame and reads it back.
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/sdl/CSdlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Runs the SDL back end against a live display, then starts it with none. The first test presents
// frames, reads the window back and samples the same pixels through CPlatform::ScreenColour; it is
// skipped when DISPLAY is not set. The second takes the display variables away and expects the
// offscreen back end instead. Both call KelvoSysTerminate_ before CBackend::Start and again at
// their end, so that neither hands its back end to the next test.
TEST(SdlSmoke, PresentedFrameIsWhatTheWindowShows) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    KelvoSysTerminate_(0);
    setenv("VORN_DESKTOP", "64x48", 1);
    CBackend::Start(CBackend::Type::Sdl);
    unsetenv("VORN_DESKTOP");
    CSdlBackend *sdl = CSdlBackend::Running();
    ASSERT_NE(sdl, nullptr) << "DISPLAY is set but SDL could not open it";
    // CiRect takes top, left, bottom, right, so a desktop 64 wide and 48 high is (0, 0, 48, 64).
    EXPECT_EQ(sdl->Desktop(), CiRect(0, 0, 48, 64));
    ASSERT_TRUE(sdl->OpenWindow("Vorn smoke"));

    std::vector<uint32_t> screen(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) screen[size_t(y) * 64 + size_t(x)] = x < 32 ? 0xFFFF0000u : 0xFF0000FFu;
    sdl->Present(screen.data(), 64, 48, 64, CiRect(0, 0, 48, 64));
    sdl->Pump();

    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(sdl->ReadBack(shown, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    // The mask drops the top byte, so alpha plays no part in the comparison.
    EXPECT_EQ(shown[size_t(10) * 64 + 5] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(shown[size_t(40) * 64 + 60] & 0xFFFFFFu, 0x0000FFu);

    // A changed area only: the rest stays as it was.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) screen[size_t(y) * 64 + size_t(x)] = 0xFF00FF00u;
    sdl->Present(screen.data(), 64, 48, 64, CiRect(0, 0, 8, 8));
    ASSERT_TRUE(sdl->ReadBack(shown, w, h));
    EXPECT_EQ(shown[size_t(2) * 64 + 2] & 0xFFFFFFu, 0x00FF00u);
    // Row 20 lies below the 8-row area just presented, so it must still show the red of the first
    // present.
    EXPECT_EQ(shown[size_t(20) * 64 + 2] & 0xFFFFFFu, 0xFF0000u);
    // The screen colour reads the same frame the window shows.
    uint32_t rgb = 0;
    EXPECT_TRUE(CPlatform::ScreenColour(C2iVector{2, 2}, rgb));
    EXPECT_EQ(rgb, 0x00FF00u);
    EXPECT_TRUE(CPlatform::ScreenColour(C2iVector{60, 40}, rgb));
    EXPECT_EQ(rgb, 0x0000FFu);
    EXPECT_GT(sdl->NowMicros(), 0u);
    KelvoSysTerminate_(0);
}

TEST(SdlSmoke, WithoutADisplayTheProgramRunsOffscreen) {
    KelvoSysTerminate_(0);
    // The values are copied into strings because unsetenv may invalidate what getenv returned; an
    // unset variable becomes an empty string.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    CBackend *b = CBackend::Start(CBackend::Type::Sdl);
    std::string err = testing::internal::GetCapturedStderr();
    // The environment is restored before the assertions, since a failing ASSERT leaves the test at
    // once and later tests would find no display.
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetType(), CBackend::Type::Offscreen);
    EXPECT_NE(err.find("vorn: backend: no display"), std::string::npos) << err;
    KelvoSysTerminate_(0);
}
