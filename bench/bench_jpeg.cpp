// A 12-megapixel JPEG fitted into a 640 x 480 page as a whole process (bench_fit_page, linked as
// vornstudio is), against djpeg -scale 1/4 of the same file, also a whole process. Goal: at most 1.3 times
// djpeg. Usage: bench_jpeg [SAMPLES]
#include "BenchStats.h"

#include "CameraPictures.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string FixturePath() { return "/tmp/vorn_bench_12mp_" + std::to_string(getpid()) + ".jpg"; }

// 4000 x 3000, gradients with noise, quality 90.
bool WriteFixture(const std::string &path)
{
    const int w = 4000, h = 3000;
    std::mt19937 rng(12);
    return camera::WriteRgbJpeg(path, w, h, [&](int y, uint8_t *row) {
        for (int x = 0; x < w; ++x) {
            int n = int(rng() & 0x3f) - 32;
            row[3 * size_t(x)] = uint8_t(std::clamp(x * 255 / w + n, 0, 255));
            row[3 * size_t(x) + 1] = uint8_t(std::clamp(y * 255 / h + n, 0, 255));
            row[3 * size_t(x) + 2] = uint8_t(std::clamp((x + y) * 255 / (w + h) - n, 0, 255));
        }
    });
}

}  // namespace

int main(int argc, char **argv)
{
    const int samples = bench::SampleCount(argc, argv, 15);
    const std::string path = FixturePath();
    if (!WriteFixture(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const std::vector<std::string> ours{bench::ProgramFolder() + "/bench_fit_page", path};
    const std::vector<std::string> djpeg{"djpeg", "-scale", "1/4", path};
    bench::Samples fit{"bench_fit_page: fitted into 640 x 480", {}};
    bench::Samples yard{"yardstick: djpeg -scale 1/4", {}};
    for (int i = 0; i < samples; ++i) {
        bench::ProcessRun a = bench::RunProcess(ours);
        bench::ProcessRun b = bench::RunProcess(djpeg);
        if (!a.ok || !b.ok) {
            std::printf("a run failed (ours %d, djpeg %d)\n", a.ok, b.ok);
            std::remove(path.c_str());
            return 1;
        }
        fit.Add(a.ms);
        yard.Add(b.ms);
    }
    std::remove(path.c_str());
    std::printf("a 4000 x 3000 JPEG (quality 90), each run a whole process writing its picture to /dev/null\n");
    bench::Print(fit);
    bench::Print(yard);
    bench::PrintRatio("fitted to a page / djpeg -scale 1/4", fit.Median(), yard.Median(), 1.3);
    return 0;
}
