// Printing every slide of a 1,000-slide show over 50 distinct 1600 x 1200 JPEGs, 4 x 4 to an A4 page
// (63 pages), into a PDF file through the running program's print preview object; against the yardstick
// of decoding the same 1,000 pictures at the size of a 4 x 4 cell's picture box. Goals: the print takes
// at most 1.5 times the yardstick, and its peak memory is within 20 MB of a 100-slide print's.
//
// Each print runs in a process of its own (this program started again with --print N), so the peak
// memory of one run is not the other's.
#include "collect/CNanoFilmstrip.h"
#include "effects/CPrintPreview.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/io/CFileSp.h"
#include "os/CFileDialog.h"
#include "pixwell/CPixwell_SaveImage.h"
#include "pixwell/LoadPicture.h"
#include "pixwell/PrintLayout.h"
#include "shell/COrnashow.h"
#include "shell/CRoomData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDistinct = 50, kSlides = 1000, kRounds = 5;

fs::path Scratch() { return fs::temp_directory_path() / "vorn_bench_print"; }
std::string Picture(int k) { return (Scratch() / ("camera" + std::to_string(k % kDistinct) + ".jpg")).string(); }

void WritePictures()
{
    if (fs::exists(Picture(kDistinct - 1))) return;
    fs::create_directories(Scratch());
    std::mt19937 rng(29);
    for (int k = 0; k < kDistinct; ++k) {
        CImage picture(1600, 1200);
        const uint32_t tint = rng() & 0xFFFFFF;
        for (int32_t y = 0; y < 1200; ++y)
            for (int32_t x = 0; x < 1600; ++x)
                picture.At(x, y) = 0xFF000000u | ((tint + uint32_t(x / 7) * 0x010203u + uint32_t(y / 5) * 0x030201u + (rng() & 0x0F0F0F)) & 0xFFFFFF);
        CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(&picture, CFileSp(Picture(k)), 3);
    }
}

// The peak resident memory of this process so far, in MB.
double PeakMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// One print of n slides in the program's rooms; prints "<ms> <peak MB> <result>".
int PrintRun(int n)
{
    WritePictures();
    const fs::path config = Scratch() / ("config" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_STATE_HOME", config.c_str(), 1);
    const std::string pdf = (Scratch() / ("print" + std::to_string(::getpid()) + ".pdf")).string();
    CFileDialog::SetResponder([&](const CFileDialogRequest &) {
        CFileDialogResult r;
        r.code = 0;
        r.path = pdf;
        return r;
    });
    KelvoSysInitialize_(0, 0);
    auto *app = new COrnashow(COrnashow::PlatformParms(uint64_t(4) << 30));
    app->RunBegin();
    CNanoFilmstrip *strip = NanoFilmstrip();
    CPrintPreview *preview = PrintPreview();
    if (!strip || !preview) return 1;
    if (strip->SlotCount() < n) strip->InsertEmptySlides(n - strip->SlotCount());
    std::vector<CImLink *> links(kDistinct, nullptr);
    for (int k = 0; k < kDistinct; ++k) GetImLinkMgr()->AcquireOne(links[size_t(k)], CFileSp(Picture(k)));
    // The link alone, as the print reads it: no thumbnails, so the show's own memory hardly grows with n.
    for (int i = 0; i < n; ++i) strip->SlideAt(i)->link = links[size_t(i % kDistinct)];
    preview->printImage.Accept(CPageChoice{});
    preview->columns = preview->rows = 4;

    const double before = PeakMb();
    const auto t0 = Clock::now();
    const long rc = preview->PrintSlides(-1, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::printf("%.3f %.2f %.2f %ld\n", ms, PeakMb(), before, rc);
    std::fflush(stdout);
    app->RunEnd();
    delete app;
    KelvoSysTerminate_(0);
    fs::remove(pdf);
    fs::remove_all(config);
    return rc == 0 ? 0 : 1;
}

struct Run {
    double ms = 0, peak = 0, before = 0;
    long rc = -1;
};

Run Child(const char *self, int n)
{
    Run r;
    const std::string command = std::string(self) + " --print " + std::to_string(n) + " 2>/dev/null";
    if (FILE *p = ::popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf %lf %lf %ld", &r.ms, &r.peak, &r.before, &r.rc) != 4) r.rc = -1;
        ::pclose(p);
    }
    return r;
}

void Figures(const char *what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-34s min %9.1f  median %9.1f  max %9.1f\n", what, v.front(), v[v.size() / 2], v.back());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--print") == 0) return PrintRun(std::atoi(argv[2]));
    WritePictures();

    // The yardstick: the library's decode of the same pictures, fitted into a 4 x 4 A4 cell's picture box.
    const CPrintCells cells = PrintCells(559, 806, 4, 32, 24);
    std::vector<double> decode;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kSlides; ++i) {
            CImage picture;
            LoadPicture(Picture(i), picture, cells.boxW, cells.boxH);
        }
        decode.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }

    std::vector<double> print;
    for (int round = 0; round < kRounds; ++round) {
        const Run r = Child(argv[0], kSlides);
        if (r.rc != 0) {
            std::printf("the print failed (%ld)\n", r.rc);
            return 1;
        }
        print.push_back(r.ms);
    }
    const Run small = Child(argv[0], 100), large = Child(argv[0], kSlides);

    std::printf("1,000 slides in 4 x 4 on A4 (%ld pages), %d distinct 1600 x 1200 JPEGs\n",
                PrintPageCount(kSlides, 4), kDistinct);
    Figures("yardstick: decode at cell size (ms)", decode);
    Figures("PrintSlides(-1) to PDF (ms)", print);
    const double ratio = Median(print) / Median(decode);
    std::printf("ratio %.2f (goal at most 1.50): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT met");
    const double growth = large.peak - small.peak;
    std::printf("peak memory: 100 slides %.1f MB, 1,000 slides %.1f MB, growth %.1f MB (goal at most 20): %s\n",
                small.peak, large.peak, growth, growth <= 20.0 ? "met" : "NOT met");
    fs::remove_all(Scratch());
    return 0;
}
