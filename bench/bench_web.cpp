// Web export of 1,000 slides over camera-sized JPEGs at 640 x 480, against `djpeg -scale 1/4 | cjpeg
// -quality 85` over the same files in one shell run. Goal: the export takes at most 1.5 times as long, so
// it decodes no larger than it needs. The pictures are four written here and hard-linked (or copied)
// under a thousand names. Usage: bench_web [SLIDES [RUNS]]
#include "effects/CHtml.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CImLink.h"

#include "CameraPictures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The pictures have the 4:3 shape of the 640 x 480 page. A quarter of them is still 750 pixels
// wide, while an eighth would be 375 and too small.
constexpr int kWidth = 3000, kHeight = 2250;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A camera-like picture: soft gradients with sensor noise, quality 90.
bool WriteCameraJpeg(const std::string &path, int seed)
{
    // The generator is seeded with the picture's number, so each run of the program writes the
    // same four pictures and the four differ from one another.
    std::mt19937 rng{uint32_t(seed)};
    return camera::WriteRgbJpeg(path, kWidth, kHeight, [&](int y, uint8_t *row) {
        for (int x = 0; x < kWidth; ++x) {
            // One draw per pixel, from -16 to 15, is shared by the three channels; blue gets it
            // with the sign turned.
            const int n = int(rng() & 0x1f) - 16;
            // The shifted gradient wraps at 256 and only then gets its noise, so the clamp is
            // needed before the cast to a byte. At x = 1500 with seed 3 it is 127 + 180 = 307,
            // which wraps to 51.
            row[3 * size_t(x)] = uint8_t(std::clamp((x * 255 / kWidth + seed * 60) % 256 + n, 0, 255));
            row[3 * size_t(x) + 1] = uint8_t(std::clamp(y * 255 / kHeight + n, 0, 255));
            row[3 * size_t(x) + 2] = uint8_t(std::clamp(((x + y) * 255 / (kWidth + kHeight) + seed * 40) % 256 - n, 0, 255));
        }
    });
}

// Takes its own copy because it sorts. The list must not be empty, and an even count gives the
// upper of the two middle values: v[2] of four.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Print(const char *what, const std::vector<double> &v)
{
    std::printf("%-38s min %9.1f ms   median %9.1f ms   max %9.1f ms\n", what, *std::min_element(v.begin(), v.end()),
                Median(v), *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char **argv)
{
    // Text that is no number counts as 0 and is raised to 1, so there is at least one slide and
    // one run and the medians never see an empty list.
    const int slides = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The process number keeps two benchmarks running at once out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("vorn_bench_web_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "pictures");

    std::vector<fs::path> pictures;
    for (int k = 0; k < 4; ++k) {
        const fs::path p = dir / ("camera" + std::to_string(k) + ".jpg");
        if (!WriteCameraJpeg(p.string(), k)) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            return 1;
        }
        pictures.push_back(p);
    }
    std::vector<fs::path> files;
    for (int i = 0; i < slides; ++i) {
        const fs::path f = dir / "pictures" / ("IMG_" + std::to_string(10000 + i) + ".jpg");
        std::error_code ec;
        // Slide i shows picture i % 4. Where the file system refuses a hard link the picture is
        // copied instead.
        fs::create_hard_link(pictures[size_t(i) % pictures.size()], f, ec);
        if (ec) fs::copy_file(pictures[size_t(i) % pictures.size()], f);
        files.push_back(f);
    }
    // The unnamed stream closes at the end of this statement, so the page is written out before
    // the export reads it.
    std::ofstream(dir / "page.htm") << "<html><body><img src=\"~~`image~\"><p>~~`framenum~ of ~~`totalframes~</p>"
                                       "~~<a href=\"`back\">back</a>~ ~~<a href=\"`forward\">next</a>~</body></html>\n";
    {
        // The block closes the script before the shell is started on it.
        std::ofstream script(dir / "yardstick.sh");
        for (size_t i = 0; i < files.size(); ++i)
            script << "djpeg -scale 1/4 '" << files[i].string() << "' | cjpeg -quality 85 > '"
                   << (dir / "yard" / ("p" + std::to_string(i) + ".jpg")).string() << "'\n";
    }

    std::vector<double> exports, yardstick;
    for (int run = 0; run < runs; ++run) {
        // The old output is removed before the clock starts, so neither side is charged for
        // deleting.
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        auto t0 = Clock::now();
        CHtml html(CFileSp((dir / "page.htm").string()));
        html.SetOutputFolder(CFileSp((dir / "out").string()));
        html.totalFrames = slides;
        html.CopyReferencedFiles();
        for (int i = 1; i <= slides; ++i) {
            CImLink link;
            link.SetFileSpec(CFileSp(files[size_t(i - 1)].string()));
            html.SetImageLink(link);
            // The first page gets no back link and the last no forward link; a show of one slide
            // gets neither.
            html.backOn = i > 1 ? CHtml::SetText(html.backText, CHtml::PageFileName("page", i - 1).c_str()) : 0;
            html.forwardOn = i < slides ? CHtml::SetText(html.forwardText, CHtml::PageFileName("page", i + 1).c_str()) : 0;
            if (long rc = html.WritePage(CHtml::PageFileName("page", i).c_str(), i)) {
                std::fprintf(stderr, "the export failed at page %d (%ld)\n", i, rc);
                return 1;
            }
        }
        exports.push_back(Ms(t0, Clock::now()));

        fs::remove_all(dir / "yard");
        fs::create_directories(dir / "yard");
        t0 = Clock::now();
        if (std::system(("sh '" + (dir / "yardstick.sh").string() + "'").c_str()) != 0) {
            std::fprintf(stderr, "djpeg | cjpeg failed\n");
            return 1;
        }
        yardstick.push_back(Ms(t0, Clock::now()));
    }
    CImLink one;
    // The size printed is read back from the first exported picture of the last run.
    one.SetFileSpec(CFileSp((dir / "out" / "IMG_10000.jpg").string()));
    std::printf("%d slides over %zu pictures of %d x %d, written at %d x %d, %d runs\n", slides, pictures.size(),
                kWidth, kHeight, one.ImageSize().x, one.ImageSize().y, runs);
    Print("web export", exports);
    Print("djpeg -scale 1/4 | cjpeg -quality 85", yardstick);
    // Medians keep one slow run from deciding the result. A missed goal is only printed: the exit
    // status is 0 either way.
    const double ratio = Median(exports) / Median(yardstick);
    std::printf("ratio of the medians %.3f (goal at most 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT met");
    fs::remove_all(dir);
    return 0;
}
