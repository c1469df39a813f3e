// One "Dissolve" frame at 640 x 480 composed and presented to the offscreen window, against a plain copy
// of the same frame presented the same way. Prints both medians and their ratio. Goals: the frame under
// 1 ms, and at most 3 times the copy.
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CPlayer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/ui/CCanvas.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

struct Scene {
    std::unique_ptr<CCanvas> canvas;
    CImage screen{640, 480}, from{640, 480}, to{640, 480};
    CImTransMgr mgr;
    CBaseTransition *dissolve = nullptr;
    bool ready = false;

    Scene()
    {
        CBackend::Start(CBackend::Type::Offscreen);
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 480, 640));
        canvas->Show(1);
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                from.At(x, y) = 0xFF000000u | uint32_t(x * 255 / 640) << 16 | uint32_t(y * 255 / 480);
                to.At(x, y) = 0xFF000000u | uint32_t(y * 255 / 480) << 8 | uint32_t(x * 255 / 640);
            }
        ready = mgr.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/trans") == 0 &&
                mgr.CreateTransition(&dissolve, &screen, &from, &to, "Dissolve") == 0 && dissolve;
    }
    ~Scene()
    {
        DeleteAndClear(&dissolve);
        canvas.reset();
        KelvoSysTerminate_(0);
    }
};

Scene &TheScene()
{
    static Scene scene;
    return scene;
}

void BM_DissolveFrame(benchmark::State &state)
{
    Scene &s = TheScene();
    if (!s.ready) {
        state.SkipWithError("no \"Dissolve\" under ornaos/trans");
        return;
    }
    for (auto _ : state) {
        s.screen.ResetActiveArea();
        s.dissolve->SetTime(0.5f);
        CPlayer::BlitTransitionUpdates(s.canvas->DrawingDest(), C2iVector{0, 0}, s.screen, s.from, s.to,
                                       *s.dissolve->updates);
    }
}

void BM_PlainCopyFrame(benchmark::State &state)
{
    Scene &s = TheScene();
    for (auto _ : state) {
        s.screen.ResetActiveArea();
        s.screen.CopyIVs(s.to);
        BlitToScreen(s.canvas->DrawingDest(), s.screen, s.screen.TotalArea(), s.screen.TotalArea());
    }
}

BENCHMARK(BM_DissolveFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainCopyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time per iteration for the ratio.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.aggregate_name == "median" && r.iterations > 0 && !r.error_occurred)
                medians[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto frame = reporter.medians.find("BM_DissolveFrame");
    const auto copy = reporter.medians.find("BM_PlainCopyFrame");
    if (frame == reporter.medians.end() || copy == reporter.medians.end() || copy->second <= 0) {
        std::printf("no medians to compare\n");
        return 1;
    }
    const double ratio = frame->second / copy->second;
    std::printf("Dissolve frame median %.3f ms (goal under 1 ms): %s\n", frame->second * 1e3,
                frame->second < 1e-3 ? "met" : "NOT met");
    std::printf("plain copy median %.3f ms; Dissolve / copy = %.2f (goal at most 3): %s\n", copy->second * 1e3, ratio,
                ratio <= 3.0 ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
