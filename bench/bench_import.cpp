// Dropping 1,000 camera-sized JPEGs (4000 x 3000; four pictures under 250 names each) on vornstudio as
// one group: links, pebbles with 100-pixel thumbnails, the pile and the fit, the progress slate up, as the
// program does it. The yardstick is djpeg -scale 1/8 of the same files, one after the other, in the same
// run. Goal: the drop takes at most 1.5 times the yardstick. Usage: bench_import [FOLDER]
#include "CameraPictures.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CImElement.h"
#include "shell/COrnashow.h"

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

constexpr int kFiles = 1000, kPictures = 4, kRounds = 3;
constexpr double kGoal = 1.5;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Report(const char *what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    std::printf("%-34s min %9.1f ms  median %9.1f ms  max %9.1f ms\n", what, t.front(), t[t.size() / 2], t.back());
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn_bench_import_" + std::to_string(getpid()));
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
    if (!app->IsRunning()) {
        std::fprintf(stderr, "bench_import: the program did not start\n");
        return 1;
    }
    CAppl::Heartbeat();

    std::vector<double> drops, yardstick;
    for (int round = 0; round < kRounds; ++round) {
        CDropData data;
        data.files = files;
        CWindowsMessage m;
        m.message = kMsgDropFiles;
        m.drop = &data;
        auto t0 = Clock::now();
        app->DispatchWindowsMessage(m);
        auto t1 = Clock::now();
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
        drops.push_back(Ms(t0, t1));
        Desktop()->DeleteAll();
        PebbleSurfaceElement()->SetUserData(3, 0);

        std::string loop = "for f in " + (dir / "pictures").string() + "/*.jpg; do djpeg -scale 1/8 -outfile /dev/null \"$f\" || exit 1; done";
        auto y0 = Clock::now();
        if (std::system(loop.c_str()) != 0) {
            std::fprintf(stderr, "bench_import: djpeg failed\n");
            return 1;
        }
        auto y1 = Clock::now();
        yardstick.push_back(Ms(y0, y1));
    }
    Report("drop of 1,000 JPEGs as pebbles", drops);
    Report("yardstick: djpeg -scale 1/8 each", yardstick);
    std::sort(drops.begin(), drops.end());
    std::sort(yardstick.begin(), yardstick.end());
    const double ratio = drops[drops.size() / 2] / yardstick[yardstick.size() / 2];
    std::printf("drop / yardstick = %.2f (goal at most %.1f): %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");

    app->RunEnd();
    delete app;
    KelvoSysTerminate_(0);
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
