// Saving and reopening a 10,000-slide show, against a plain write and read of a file of the same size.
// Goal: each under 100 ms. Usage: bench_show [FOLDER]
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CImNavigator.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Times {
    size_t bytes = 0;
    double save = 0, open = 0, write = 0, read = 0;
};

// Saves a show of kSlides slides over the given pictures in turn, then reopens it as the program does,
// thumbnails and all; 0 or the failing step.
static int RunShow(const fs::path &dir, const std::vector<CImLink *> &links, int slideCount, Times &t)
{
    CShowSlides slides(CMemPool::Objects(), 0, size_t(slideCount), 1.0f);
    for (int i = 0; i < slideCount; ++i) {
        CSeqElement *s = new CSeqElement();
        s->link = links[size_t(i) % links.size()];
        slides.Append(s);
    }
    const CFileSp spec((dir / "Bench.shw").string());
    OpenSavedFile(spec, "VORN", "Oshw");

    auto t0 = Clock::now();
    CStack stack;
    CMemBlock image(CMemPool::Data());
    long rc = PushShowStream(stack, slides, CShowSettings(), 0, nullptr);
    if (rc == 0) rc = MakeShowFileImage(stack, image);
    if (rc == 0) rc = RewriteFile(*GetSavedFile(), image, "VORN", "Oshw");
    auto t1 = Clock::now();
    if (rc != 0) return 2;

    CMemBlock back(CMemPool::Data());
    CStack readStack;
    CShowSettings settings;
    CShowSlides read(CMemPool::Objects(), 0, size_t(slideCount), 1.0f);
    rc = ReadShowFileImage(spec, back);
    if (rc == 0) rc = PushShowImage(readStack, back);
    if (rc == 0) rc = PopShowHeader(readStack, settings);
    if (rc == 0) rc = PopSlides(readStack, read, -1, nullptr);
    auto t2 = Clock::now();
    // Every reopened slide must have its thumbnail, or the reopen did less than the program's.
    bool complete = rc == 0 && read.Count() == size_t(slideCount);
    for (size_t i = 0; complete && i < read.Count(); ++i) complete = read[i]->CachedImage() != nullptr;
    if (!complete) return 3;

    // The same number of bytes written and read back plainly.
    const std::string plain = (dir / "plain.bin").string();
    auto p0 = Clock::now();
    CFile::ReplaceContents(plain, image.Data(), image.Size());
    auto p1 = Clock::now();
    std::vector<char> bytes(image.Size());
    std::ifstream(plain, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    auto p2 = Clock::now();

    t = Times{image.Size(), Ms(t0, t1), Ms(t1, t2), Ms(p0, p1), Ms(p1, p2)};
    DeleteShowSlides(read);
    DeleteShowSlides(slides);
    CloseSavedFile();
    return 0;
}

static void Print(const char *what, int slideCount, size_t pictures, const Times &t)
{
    std::printf("%s: show of %d slides over %zu pictures, %zu bytes\n", what, slideCount, pictures, t.bytes);
    std::printf("save   %8.2f ms   plain write %8.2f ms   ratio %6.1f\n", t.save, t.write, t.save / t.write);
    std::printf("reopen %8.2f ms   plain read  %8.2f ms   ratio %6.1f\n", t.open, t.read, t.open / t.read);
}

// JPEG pictures of w x h, as cameras and scanners give them, each its own file and link.
static bool MakePictures(const fs::path &dir, const char *stem, size_t count, int32_t w, int32_t h,
                         std::vector<CImLink *> &links)
{
    CImage image(w, h);
    CImNavigator nav(&image);
    if (!nav.IsValid()) return false;
    for (size_t i = 0; i < count; ++i) {
        // Smooth shading with some grain, different in every picture.
        for (int32_t y = 0; y < h; ++y) {
            uint32_t *row = nav.Row(y);
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t grain = (uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 28;
                const uint32_t r = (uint32_t(x) * 255 / uint32_t(w) + i * 37 + grain) & 0xFF;
                const uint32_t g = (uint32_t(y) * 255 / uint32_t(h) + i * 59) & 0xFF;
                row[x] = 0xFF000000u | (r << 16) | (g << 8) | ((r + g) / 2);
            }
        }
        const std::string picture = (dir / (stem + std::to_string(i) + ".jpg")).string();
        if (CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(&image, CFileSp(picture)) != 0) return false;
        CImLink *link = nullptr;
        if (GetImLinkMgr()->AcquireOne(link, CFileSp(picture)) != 0) return false;
        links.push_back(link);
    }
    return true;
}

int main(int argc, char **argv)
{
    constexpr int kSlides = 10000;
    // A show as people make them: a few pictures, each on many slides.
    constexpr size_t kSharedPictures = 20;
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn_bench_show_" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (InitImageLinks() != 0) return 1;

    std::vector<CImLink *> shared, own;
    if (!MakePictures(dir, "shared", kSharedPictures, 640, 480, shared)) return 1;
    Times t;
    if (int rc = RunShow(dir, shared, kSlides, t)) return rc;
    Print("shared pictures", kSlides, shared.size(), t);
    std::printf("goal: each under 100 ms: %s\n", t.save < 100 && t.open < 100 ? "met" : "missed");

    // The worst case: every slide its own (small) picture, so every thumbnail is decoded.
    if (!MakePictures(dir, "own", size_t(kSlides), 32, 24, own)) return 1;
    Times o;
    if (int rc = RunShow(dir, own, kSlides, o)) return rc;
    Print("own pictures", kSlides, own.size(), o);

    TermImageLinks();
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
