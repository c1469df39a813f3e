// The show builder's build over 1,000 picture pebbles (bench_import's camera pictures, dropped as the
// program drops them): source all, order by name and at random, the transition shuffle, 5 s a slide, no
// sound and a black ending page, without the play the build posts. The yardstick is the same build over
// 100 of the pebbles. Goals: the 1,000-pebble build under 1 s, and under 12 times the 100-pebble build,
// so it grows linearly. Usage: bench_builder [FOLDER]
#include "CameraPictures.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleNet.h"
#include "collect/PebbleGlobals.h"
#include "effects/ShowBuilder.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/io/CFileSp.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/COrnashow.h"
#include "shell/RoomSeams.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 1000, kSmall = 100, kPictures = 4, kRounds = 5;
constexpr double kGoalMs = 1000.0, kGoalRatio = 12.0;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void Report(const std::string &what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    std::printf("%-40s min %8.1f ms  median %8.1f ms  max %8.1f ms\n", what.c_str(), t.front(), t[t.size() / 2],
                t.back());
}

// The pebble surface holds exactly these files' pebbles afterwards; false when they did not all come.
bool DropOnly(COrnashow &app, const std::vector<std::string> &files)
{
    Desktop()->DeleteAll();
    PebbleSurfaceElement()->SetUserData(3, 0);
    CDropData data;
    data.files = files;
    CWindowsMessage m;
    m.message = kMsgDropFiles;
    m.drop = &data;
    app.DispatchWindowsMessage(m);
    return PebbleSurfaceElement()->Children().size() == files.size();
}

// The build's time in ms for each round, the play it posts let go by on an emptied show; empty when a
// build did not make the show it should.
std::vector<double> Builds(CSSCWidget *widget, long order, size_t pebbles)
{
    const long rows[6] = {0, order, 1, 3, 0, 1};
    std::vector<double> out;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        const long err = BuildShowFromRows(rows, widget);
        auto t1 = Clock::now();
        CNanoFilmstrip *strip = NanoFilmstrip();
        // The pictures and the black page.
        if (err != 0 || !strip || size_t(strip->CountUsedSlides()) != pebbles + 1) {
            std::fprintf(stderr, "bench_builder: build %ld gave %ld and %ld slides\n", order, err,
                         strip ? strip->CountUsedSlides() : -1L);
            return {};
        }
        out.push_back(Ms(t0, t1));
        strip->ClearSequence();
        CAppl::Heartbeat();
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn_bench_builder_" + std::to_string(getpid()));
    fs::create_directories(dir / "pictures");
    fs::create_directories(dir / "state");
    std::printf("writing %d pictures of 4000 x 3000 and %d names in %s ...\n", kPictures, kFiles, dir.c_str());
    std::fflush(stdout);
    const std::vector<std::string> files = camera::WriteNames(dir / "pictures", kFiles, kPictures);
    if (files.empty()) return 1;

    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    ::setenv("VORN_BACKEND", "offscreen", 1);
    CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
    KelvoSysInitialize_(0, 0);
    auto *app = new COrnashow(COrnashow::PlatformParms(uint64_t(4) << 30));
    app->RunBegin();
    CInOutRoomButtons *panel = RoomSeams::GetInRoomButtons();
    if (!app->IsRunning() || !panel || !panel->builder) {
        std::fprintf(stderr, "bench_builder: the program or its show builder did not start\n");
        return 1;
    }
    CAppl::Heartbeat();

    int status = 0;
    for (auto [order, name] : {std::pair{2L, "by name"}, std::pair{1L, "at random"}}) {
        std::vector<double> big, small;
        std::vector<std::string> some;
        // A quarter of the small set from each picture, so the name order has work to do.
        for (int p = 0; p < kPictures; ++p)
            for (int k = 0; k < kSmall / kPictures; ++k) some.push_back(files[size_t(p * (kFiles / kPictures) + k)]);
        if (!DropOnly(*app, files) || (big = Builds(panel->builder, order, files.size())).empty() ||
            !DropOnly(*app, some) || (small = Builds(panel->builder, order, some.size())).empty()) {
            std::fprintf(stderr, "bench_builder: the pebbles or the builds failed\n");
            status = 1;
            break;
        }
        Report(std::string("build of 1,000 pebbles, ") + name, big);
        Report(std::string("yardstick: build of 100 pebbles, ") + name, small);
        const double ms = Median(big), ratio = ms / Median(small);
        std::printf("1,000-pebble build %.1f ms (goal under %.0f ms): %s\n", ms, kGoalMs, ms < kGoalMs ? "met" : "NOT met");
        std::printf("1,000 / 100 pebbles = %.2f (goal under %.0f): %s\n", ratio, kGoalRatio,
                    ratio < kGoalRatio ? "met" : "NOT met");
    }

    app->RunEnd();
    delete app;
    KelvoSysTerminate_(0);
    if (argc <= 1) fs::remove_all(dir);
    return status;
}
