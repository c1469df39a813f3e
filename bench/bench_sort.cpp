// Sorting 10,000 pebbles by each of the six sort kinds and laying them out in rows, every priority change
// and every move redrawn at once on a shown surface, as the seq room's sort does: the sort's redraw batch
// paints and presents them together when the layout is done. Goal: each under 0.5 s.
// Usage: bench_sort [FOLDER]
#include "BenchStats.h"
#include "../tests/collect/pebble_resources.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CSorting.h"
#include "collect/CollectSeams.h"
#include "collect/PebbleCreation.h"
#include "collect/PebbleGlobals.h"
#include "collect/SequenceUndo.h"
#include "engine/studio/CImLinkMgr.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"
#include "pixwell/CImLink.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPebbles = 10000;
// Three rounds for each of the six kinds make 18 timed sorts. With an odd number the median is the
// middle time, so one slow round does not decide the verdict.
constexpr int kRounds = 3;
constexpr double kGoalMs = 500.0;

} // namespace

int main(int argc, char **argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn_bench_sort_" + std::to_string(getpid()));
    // Creating the subfolder creates dir as well, which the two files written next to it rely on.
    fs::create_directories(dir / "pictures");
    CBackend::Start(CBackend::Type::Offscreen);
    std::vector<uint32_t> face(size_t(pebbletest::kShowWidth) * pebbletest::kShowHeight, 0xFF202830u);
    SavePng((dir / "show.png").string(), face.data(), pebbletest::kShowWidth, pebbletest::kShowHeight, pebbletest::kShowWidth * 4);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // CResourceEnv opens it.
    std::ofstream(dir / "pebbles.dat") << pebbletest::kResources;
    CResourceEnv env((dir / "pebbles.dat").string());
    CCanvas canvas(CiRect(0, 0, 600, 800));
    canvas.Show(1);
    CElement *surface = nullptr;
    if (!env.IsValid() || CResBuilder::CreateNamed(&env, "surface", surface) != 0 || InitImageLinks() != 0) {
        std::fprintf(stderr, "bench_sort: cannot set the surface up\n");
        return 1;
    }
    canvas.RootElement()->AddDescendent(surface, 0);
    SetPebbleSurfaceElement(surface);
    CPebbleSysOps ops(surface);
    SetPebbleOps(&ops);
    CDesktop desktop(surface);

    // Pictures of many sizes, file sizes and dates, so that every kind has something to order.
    std::printf("making %d pebbles in %s ...\n", kPebbles, dir.c_str());
    std::fflush(stdout);
    for (int i = 0; i < kPebbles; ++i) {
        // Both sides run from 8 to 67 and repeat every 60 pebbles, so sorting by height or width
        // meets many ties. Pebble 1 is 45 x 61, pebble 2 is 22 x 54.
        const int32_t w = 8 + (i * 37) % 60, h = 8 + (i * 53) % 60;
        // 7919 shares no factor with 10,000, so each number from 0 to 9999 comes up once: no file
        // overwrites another, and name order differs from creation order (pebble 1 is p7919,
        // pebble 2 is p5838).
        std::string file = (dir / "pictures" / ("p" + std::to_string((i * 7919) % kPebbles) + ".png")).string();
        // The product wraps at 32 bits and the shift leaves 24, so the opaque alpha byte stays
        // untouched: pebble 1 gets 0xFF9E3779.
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | uint32_t(i * 2654435761u >> 8));
        SavePng(file, px.data(), w, h, w * 4);
        // Set after the save, which would otherwise stamp the current time. Each file gets a day
        // of its own, from day 0 to day 9999.
        struct timeval t[2] = {{time_t(86400) * (i % 20000), 0}, {time_t(86400) * (i % 20000), 0}};
        ::utimes(file.c_str(), t);
        CImLink *link = nullptr;
        CImElement *p = nullptr;
        if (GetImLinkMgr()->AcquireOne(link, CFileSp(file)) != 0 ||
            CreateImagePebble(p, surface, link, 0.05f, kPebblePicture, 0) != 0) {
            std::fprintf(stderr, "bench_sort: pebble %d could not be made\n", i);
            return 1;
        }
    }
    const char *names[] = {"", "height", "width", "type then name", "file size", "name", "file date"};
    bool met = true;
    for (int kind = 1; kind <= 6; ++kind) {
        bench::Samples times{std::string("sort by ") + names[kind], {}};
        for (int round = 0; round < kRounds; ++round) {
            // Clearing the undo step and selecting everything come before the clock starts, so
            // neither counts as sorting time.
            ClearUndoStep(*UndoRecord());
            ops.SelectAll(1);
            uint64_t presents = COffscreenBackend::Running()->PresentCount();
            auto t0 = bench::Clock::now();
            // The second argument goes 0, 1, 0 over the rounds, so no sort repeats the call just
            // before it.
            long rc = ops.SortPebbles(kind, round & 1);
            auto t1 = bench::Clock::now();
            if (round == 0) std::printf("  %llu presents for the sort\n", (unsigned long long)(COffscreenBackend::Running()->PresentCount() - presents));
            std::fflush(stdout);
            if (rc != 0) {
                std::fprintf(stderr, "bench_sort: sort %d failed (%ld)\n", kind, rc);
                return 1;
            }
            times.Add(bench::Ms(t0, t1));
        }
        bench::Print(times);
        // A median of exactly 500 ms misses the goal. One miss keeps met false to the end, but the
        // remaining kinds are still timed, and the exit code stays 0.
        met = met && times.Median() < kGoalMs;
        std::printf("%s: median %.1f ms (goal under %.0f ms): %s\n", times.name.c_str(), times.Median(), kGoalMs,
                    times.Median() < kGoalMs ? "met" : "NOT met");
    }
    std::printf("goal: every sort of %d pebbles under %.0f ms: %s\n", kPebbles, kGoalMs, met ? "met" : "NOT met");
    ClearUndoStep(*UndoRecord());
    desktop.DeleteAll();
    // ops is a local of main, so the global pointer to it is reset before it goes out of scope.
    SetPebbleOps(nullptr);
    SetPebbleSurfaceElement(nullptr);
    TermImageLinks();
    // A folder named on the command line is kept with its pictures; only the temporary one is
    // deleted.
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
