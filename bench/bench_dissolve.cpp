// One "Dissolve" frame at 640 x 480 composed by the plug-in and presented to the offscreen screen, as
// playback draws each step (the output aimed and each step shown through the player's own calls), against
// a memcpy of the same frame. Goal: at most 3 times the memcpy. It says which way the frames went: drawn
// on the screen, or into the page picture and copied from there.
// Usage: bench_dissolve [SAMPLES] [page]   ("page" forces the page-picture way, for comparison)
#include "BenchStats.h"

#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CPlayer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/gfx/PixelRows.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CScreenOutput.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 640, kH = 480;
// Frames per sample: enough that one sample takes some milliseconds.
constexpr int kFrames = 200;

}  // namespace

int main(int argc, char **argv)
{
    const int samples = bench::SampleCount(argc, argv, 21);
    const bool forcePage = argc > 2 && std::strcmp(argv[2], "page") == 0;
    CBackend::Start(CBackend::Type::Offscreen);
    // The page centred on the desktop, as the player shows it: its rows are not the screen's rows.
    const CiRect desk = CBackend::Get()->Desktop();
    const int32_t top = (desk.Height() - kH) / 2, left = (desk.Width() - kW) / 2;
    auto canvas = std::make_unique<CCanvas>(CiRect(top, left, top + kH, left + kW));
    canvas->Show(1);
    CImage screen(kW, kH), from(kW, kH), to(kW, kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            from.At(x, y) = 0xFF000000u | uint32_t(x * 255 / kW) << 16 | uint32_t(y * 255 / kH);
            to.At(x, y) = 0xFF000000u | uint32_t(y * 255 / kH) << 8 | uint32_t(x * 255 / kW);
        }
    CImTransMgr mgr;
    CBaseTransition *dissolve = nullptr;
    CScreenOutput output;
    const bool loaded = mgr.LoadPlugInsFrom(bench::ProgramFolder() + "/ornaos/trans") == 0;
    CPlayer::AimOutput(output, screen, from, to, canvas->DrawingDest(), C2iVector{0, 0},
                       !forcePage && mgr.DrawsInPlace("Dissolve"));
    if (!loaded || mgr.CreateTransition(&dissolve, &output.Picture(), output.From(), output.To(), "Dissolve") != 0 || !dissolve) {
        std::printf("no \"Dissolve\" under ornaos/trans\n");
        return 1;
    }
    std::vector<uint32_t> copyFrom(size_t(kW) * kH, 0xFF102030u), copyTo(size_t(kW) * kH);

    bench::Samples frame{"Dissolve frame, composed and presented", {}};
    bench::Samples copy{"yardstick: memcpy of the frame", {}};
    // Alternating samples, so a change in the machine's load falls on both alike.
    for (int s = 0; s < samples; ++s) {
        auto t0 = bench::Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            // Steps apart, as playback's clock gives them; never 0 or 1, which are copies.
            dissolve->SetTime(0.05f + 0.9f * float(i % 64) / 64.0f);
            CPlayer::ShowStep(output, canvas->DrawingDest(), C2iVector{0, 0}, *dissolve->updates);
        }
        auto t1 = bench::Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            copyFrom[size_t(i)] = uint32_t(i);
            std::memcpy(copyTo.data(), copyFrom.data(), copyTo.size() * 4);
        }
        auto t2 = bench::Clock::now();
        frame.Add(bench::Ms(t0, t1) / kFrames);
        copy.Add(bench::Ms(t1, t2) / kFrames);
    }
    if (copyTo[1] != 1) std::printf("(the copy was not made)\n");
    std::printf("640 x 480, %d frames a sample, pixel kernels \"%s\", built %s\n", kFrames, PixelRows::Kernel(),
                VORN_BUILD_FLAGS);
    std::printf("frames %s\n", output.OnScreen() ? "drawn on the screen, then presented"
                                                 : "drawn into the page picture, then copied to the screen");
    bench::Print(frame);
    bench::Print(copy);
    bench::PrintRatio("Dissolve frame / memcpy", frame.Median(), copy.Median(), 3.0);
    DeleteAndClear(&dissolve);
    canvas.reset();
    KelvoSysTerminate_(0);
    return 0;
}
