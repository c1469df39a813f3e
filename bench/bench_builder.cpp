// The show builder's build over 1,000 picture pebbles (bench_import's camera pictures, dropped as the
// program drops them): source all, order by name and at random, the transition shuffle, 5 s a slide, no
// sound and a black ending page, without the play the build posts. The yardstick is the same build over
// 100 of the pebbles. Goals: the 1,000-pebble build under 1 s, and under 12 times the 100-pebble build,
// so it grows linearly. Usage: bench_builder [FOLDER]
#include "BenchStats.h"
#include "CameraPictures.h"
#include "StudioInProcess.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleNet.h"
#include "collect/PebbleGlobals.h"
#include "effects/ShowBuilder.h"
#include "kelvo/app/CAppl.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/RoomSeams.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 1000, kSmall = 100, kPictures = 4, kRounds = 5;
constexpr double kGoalMs = 1000.0, kGoalRatio = 12.0;

// The pebble surface holds exactly these files' pebbles afterwards; false when they did not all come.
bool DropOnly(COrnashow &app, const std::vector<std::string> &files)
{
    Desktop()->DeleteAll();
    PebbleSurfaceElement()->SetUserData(3, 0);
    bench::DropFiles(app, files);
    return PebbleSurfaceElement()->Children().size() == files.size();
}

// The build's time in ms for each round, the play it posts let go by on an emptied show; no samples when
// a build did not make the show it should.
bench::Samples Builds(const std::string &name, CSSCWidget *widget, long order, size_t pebbles)
{
    const long rows[6] = {0, order, 1, 3, 0, 1};
    bench::Samples out{name, {}};
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = bench::Clock::now();
        const long err = BuildShowFromRows(rows, widget);
        auto t1 = bench::Clock::now();
        CNanoFilmstrip *strip = NanoFilmstrip();
        // The pictures and the black page.
        if (err != 0 || !strip || size_t(strip->CountUsedSlides()) != pebbles + 1) {
            std::fprintf(stderr, "bench_builder: build %ld gave %ld and %ld slides\n", order, err,
                         strip ? strip->CountUsedSlides() : -1L);
            return {};
        }
        out.Add(bench::Ms(t0, t1));
        strip->ClearSequence();
        CAppl::Heartbeat();
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn_bench_builder_" + std::to_string(getpid()));
    const std::vector<std::string> files = camera::WriteDropPictures(dir, kFiles, kPictures);
    if (files.empty()) return 1;

    COrnashow *app = bench::StartStudio(dir / "state", uint64_t(4) << 30);
    CInOutRoomButtons *panel = RoomSeams::GetInRoomButtons();
    if (!app->IsRunning() || !panel || !panel->builder) {
        std::fprintf(stderr, "bench_builder: the program or its show builder did not start\n");
        return 1;
    }
    CAppl::Heartbeat();

    int status = 0;
    for (auto [order, name] : {std::pair{2L, "by name"}, std::pair{1L, "at random"}}) {
        std::vector<std::string> some;
        // A quarter of the small set from each picture, so the name order has work to do.
        for (int p = 0; p < kPictures; ++p)
            for (int k = 0; k < kSmall / kPictures; ++k) some.push_back(files[size_t(p * (kFiles / kPictures) + k)]);
        bench::Samples big, small;
        if (!DropOnly(*app, files) ||
            (big = Builds(std::string("build of 1,000 pebbles, ") + name, panel->builder, order, files.size())).values.empty() ||
            !DropOnly(*app, some) ||
            (small = Builds(std::string("yardstick: build of 100 pebbles, ") + name, panel->builder, order, some.size())).values.empty()) {
            std::fprintf(stderr, "bench_builder: the pebbles or the builds failed\n");
            status = 1;
            break;
        }
        bench::Print(big);
        bench::Print(small);
        const double ms = big.Median(), ratio = ms / small.Median();
        std::printf("1,000-pebble build %.1f ms (goal under %.0f ms): %s\n", ms, kGoalMs, ms < kGoalMs ? "met" : "NOT met");
        std::printf("1,000 / 100 pebbles = %.2f (goal under %.0f): %s\n", ratio, kGoalRatio,
                    ratio < kGoalRatio ? "met" : "NOT met");
    }

    bench::EndStudio(app);
    if (argc <= 1) fs::remove_all(dir);
    return status;
}
