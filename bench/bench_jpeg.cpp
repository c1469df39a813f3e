// Loading a 12-megapixel JPEG fitted into 640 x 480 through LoadPicture, against djpeg -scale 1/4 of the
// same file in the same run. Goal: the ratio of the two is at most 1.3.
#include "kelvo/core/ResultCodes.h"
#include "pixwell/LoadPicture.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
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
    FILE *f = fopen(path.c_str(), "wb");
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
    std::mt19937 rng(12);
    while (ci.next_scanline < ci.image_height) {
        int y = int(ci.next_scanline);
        for (int x = 0; x < w; ++x) {
            int n = int(rng() & 0x3f) - 32;
            row[3 * size_t(x)] = uint8_t(std::clamp(x * 255 / w + n, 0, 255));
            row[3 * size_t(x) + 1] = uint8_t(std::clamp(y * 255 / h + n, 0, 255));
            row[3 * size_t(x) + 2] = uint8_t(std::clamp((x + y) * 255 / (w + h) - n, 0, 255));
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    jpeg_finish_compress(&ci);
    jpeg_destroy_compress(&ci);
    return fclose(f) == 0;
}

void BM_LoadPictureFit640x480(benchmark::State &state)
{
    const std::string path = FixturePath();
    for (auto _ : state) {
        CImage img;
        long rc = LoadPicture(path, img, 640, 480);
        if (rc != kNoErr || img.Width() != 640 || img.Height() != 480) {
            state.SkipWithError("LoadPicture failed");
            break;
        }
        benchmark::DoNotOptimize(img.Pixels());
    }
}

void BM_DjpegScaleQuarter(benchmark::State &state)
{
    const std::string cmd = "djpeg -scale 1/4 -outfile /dev/null " + FixturePath();
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
}

BENCHMARK(BM_LoadPictureFit640x480)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DjpegScaleQuarter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps each benchmark's real time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.iterations > 0 && !r.error_occurred)
                perIteration[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    const std::string path = FixturePath();
    if (!WriteFixture(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(path.c_str());
    double ours = 0, djpeg = 0;
    for (auto &[name, t] : reporter.perIteration) {
        if (name.find("LoadPicture") != std::string::npos) ours = t;
        if (name.find("Djpeg") != std::string::npos) djpeg = t;
    }
    if (ours > 0 && djpeg > 0) {
        double ratio = ours / djpeg;
        std::printf("LoadPicture / djpeg -scale 1/4 = %.3f (goal at most 1.3): %s\n", ratio, ratio <= 1.3 ? "met" : "NOT met");
    }
    return 0;
}
