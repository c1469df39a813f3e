// Dropping 1,000 camera-sized JPEGs (4000 x 3000; four pictures under 250 names each) on vornstudio as
// one group: links, pebbles with 100-pixel thumbnails, the pile and the fit, the progress slate up, as the
// program does it. The yardstick is djpeg -scale 1/8 of the same files, one after the other, in the same
// run. Goal: the drop takes at most 1.5 times the yardstick. Usage: bench_import [FOLDER]
#include "BenchStats.h"
#include "CameraPictures.h"
#include "StudioInProcess.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/ui/CImElement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 1000, kPictures = 4, kRounds = 3;
constexpr double kGoal = 1.5;

} // namespace

int main(int argc, char **argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn_bench_import_" + std::to_string(getpid()));
    const std::vector<std::string> files = camera::WriteDropPictures(dir, kFiles, kPictures);
    if (files.empty()) return 1;

    COrnashow *app = bench::StartStudio(dir / "state", uint64_t(4) << 30);
    if (!app->IsRunning()) {
        std::fprintf(stderr, "bench_import: the program did not start\n");
        return 1;
    }
    CAppl::Heartbeat();

    bench::Samples drops{"drop of 1,000 JPEGs as pebbles", {}}, yardstick{"yardstick: djpeg -scale 1/8 each", {}};
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = bench::Clock::now();
        bench::DropFiles(*app, files);
        auto t1 = bench::Clock::now();
        size_t made = 0, thumbnails = 0;
        for (CElement *e : PebbleSurfaceElement()->Children())
            if (CImElement *p = AsPebble(e)) {
                ++made;
                const CImage *im = p->Image();
                thumbnails += im && std::max(im->Width(), im->Height()) == 100;
            }
        if (made != size_t(kFiles) || thumbnails != made) {
            std::fprintf(stderr, "bench_import: %zu pebbles, %zu with 100-pixel thumbnails\n", made, thumbnails);
            return 1;
        }
        drops.Add(bench::Ms(t0, t1));
        Desktop()->DeleteAll();
        PebbleSurfaceElement()->SetUserData(3, 0);

        std::string loop = "for f in " + (dir / "pictures").string() + "/*.jpg; do djpeg -scale 1/8 -outfile /dev/null \"$f\" || exit 1; done";
        auto y0 = bench::Clock::now();
        if (std::system(loop.c_str()) != 0) {
            std::fprintf(stderr, "bench_import: djpeg failed\n");
            return 1;
        }
        auto y1 = bench::Clock::now();
        yardstick.Add(bench::Ms(y0, y1));
    }
    bench::Print(drops);
    bench::Print(yardstick);
    bench::PrintRatio("drop / yardstick", drops.Median(), yardstick.Median(), kGoal);

    bench::EndStudio(app);
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
