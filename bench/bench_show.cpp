// Saving and reopening a 10,000-slide show, against a plain write and read of a file of the same size.
// Goal: each under 100 ms. Usage: bench_show [FOLDER]
#include "engine/CImLinkMgr.h"
#include "engine/CSavedFile.h"
#include "engine/CSeqElement.h"
#include "engine/CStack.h"
#include "engine/GlobalObjects.h"
#include "engine/ShowStream.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CImLink.h"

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

int main(int argc, char **argv)
{
    constexpr int kSlides = 10000;
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn_bench_show_" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (InitImageLinks() != 0) return 1;
    std::vector<uint32_t> px(64, 0xFF808080u);
    const std::string picture = (dir / "p.png").string();
    SavePng(picture, px.data(), 8, 8, 32);
    CImLink *link = nullptr;
    if (GetImLinkMgr()->AcquireOne(link, CFileSp(picture)) != 0) return 1;

    CShowSlides slides(CMemPool::Objects(), 0, kSlides, 1.0f);
    for (int i = 0; i < kSlides; ++i) {
        CSeqElement *s = new CSeqElement();
        s->link = link;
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
    CShowSlides read(CMemPool::Objects(), 0, kSlides, 1.0f);
    rc = ReadShowFileImage(spec, back);
    if (rc == 0) rc = PushShowImage(readStack, back);
    if (rc == 0) rc = PopShowHeader(readStack, settings);
    if (rc == 0) rc = PopSlides(readStack, read, -1, nullptr);
    auto t2 = Clock::now();
    if (rc != 0 || read.Count() != size_t(kSlides)) return 3;

    // The same number of bytes written and read back plainly.
    const std::string plain = (dir / "plain.bin").string();
    auto p0 = Clock::now();
    CFile::ReplaceContents(plain, image.Data(), image.Size());
    auto p1 = Clock::now();
    std::vector<char> bytes(image.Size());
    std::ifstream(plain, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    auto p2 = Clock::now();

    const double save = Ms(t0, t1), open = Ms(t1, t2), write = Ms(p0, p1), readMs = Ms(p1, p2);
    std::printf("show of %d slides, %zu bytes\n", kSlides, image.Size());
    std::printf("save   %8.2f ms   plain write %8.2f ms   ratio %6.1f\n", save, write, save / write);
    std::printf("reopen %8.2f ms   plain read  %8.2f ms   ratio %6.1f\n", open, readMs, open / readMs);
    std::printf("goal: each under 100 ms: %s\n", save < 100 && open < 100 ? "met" : "missed");

    DeleteShowSlides(read);
    DeleteShowSlides(slides);
    CloseSavedFile();
    TermImageLinks();
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
