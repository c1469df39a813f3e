// Dropping 1,000 camera-sized JPEGs (4000 x 3000; four pictures under 250 names each) on vornstudio as
// one group: links, pebbles with 100-pixel thumbnails, the pile and the fit, the progress slate up, as the
// program does it. The yardstick is djpeg -scale 1/8 of the same files, one after the other, in the same
// run. Goal: the drop takes at most 1.5 times the yardstick. Usage: bench_import [FOLDER]
#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CImElement.h"
#include "shell/COrnashow.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 1000, kPictures = 4, kRounds = 3;
constexpr double kGoal = 1.5;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// 4000 x 3000, gradients with noise, quality 90: a camera's picture as far as decoding goes.
bool WriteJpeg(const std::string &path, int seed)
{
    const int w = 4000, h = 3000;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct ci;
    jpeg_error_mgr err;
    ci.err = jpeg_std_error(&err);
    jpeg_create_compress(&ci);
    jpeg_stdio_dest(&ci, f);
    ci.image_width = w;
    ci.image_height = h;
    ci.input_components = 3;
    ci.in_color_space = JCS_RGB;
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, 90, TRUE);
    jpeg_start_compress(&ci, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    std::mt19937 rng{uint32_t(seed)};
    while (ci.next_scanline < ci.image_height) {
        int y = int(ci.next_scanline);
        for (int x = 0; x < w; ++x) {
            int n = int(rng() & 0x3f) - 32;
            row[3 * size_t(x)] = uint8_t(std::clamp((x + seed * 500) * 255 / (w + 2000) + n, 0, 255));
            row[3 * size_t(x) + 1] = uint8_t(std::clamp(y * 255 / h + n, 0, 255));
            row[3 * size_t(x) + 2] = uint8_t(std::clamp((x + y) * 255 / (w + h) - n, 0, 255));
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    jpeg_finish_compress(&ci);
    jpeg_destroy_compress(&ci);
    return std::fclose(f) == 0;
}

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
    std::vector<std::string> files;
    for (int p = 0; p < kPictures; ++p) {
        std::string first = (dir / "pictures" / ("camera" + std::to_string(p) + "_0.jpg")).string();
        if (!WriteJpeg(first, p)) return 1;
        files.push_back(first);
        for (int k = 1; k < kFiles / kPictures; ++k) {
            std::string name = (dir / "pictures" / ("camera" + std::to_string(p) + "_" + std::to_string(k) + ".jpg")).string();
            fs::copy_file(first, name, fs::copy_options::overwrite_existing);
            files.push_back(name);
        }
    }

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
