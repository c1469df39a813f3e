// Saving and reopening a 10,000-slide show as the authoring program does (the reopen in a new session: no
// link of the program left), against a plain write and read of the same number of bytes, for two shows:
// one as people make them (20 pictures, each on many slides) and one in which every slide has its own
// 640 x 480 picture file (20 different pictures under 10,000 names). Goals: the shared-picture show saved
// and reopened within 100 ms each; the own-picture show reopened within 150 ms. Also timed: drawing the
// first 12 filmstrip cells of the reopened own-picture show, where its thumbnails are made.
// Usage: bench_show [SAMPLES [FOLDER]]
#include "BenchStats.h"

#include "engine/common/CSavedFile.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CImNavigator.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSlides = 10000;
constexpr int kCellsShown = 12;

struct Figures {
    bench::Samples save, open, write, read, draw;
    size_t bytes = 0;
};

// With a fresh link table: saves a show of kSlides slides over the files in turn; then, the program's
// links all gone (as in a new session), reopens it as the program does (the file read and checked, the
// slides read, every slide's files looked for) and draws the first cells. False when a step fails.
bool RunShow(const fs::path &dir, const std::vector<std::string> &files, Figures &f)
{
    if (InitImageLinks() != 0) return false;
    std::vector<CImLink *> links;
    for (const std::string &file : files) {
        CImLink *link = nullptr;
        if (GetImLinkMgr()->AcquireOne(link, CFileSp(file)) != 0) return false;
        links.push_back(link);
    }
    CShowSlides slides(CMemPool::Objects(), 0, size_t(kSlides), 1.0f);
    for (int i = 0; i < kSlides; ++i) {
        CSeqElement *s = new CSeqElement();
        s->link = links[size_t(i) % links.size()];
        slides.Append(s);
    }
    const CFileSp spec((dir / "Bench.shw").string());
    OpenSavedFile(spec, "VORN", "Oshw");

    auto t0 = bench::Clock::now();
    CStack stack;
    CMemBlock image(CMemPool::Data());
    long rc = PushShowStream(stack, slides, CShowSettings(), 0, nullptr);
    if (rc == 0) rc = MakeShowFileImage(stack, image);
    if (rc == 0) rc = RewriteFile(*GetSavedFile(), image, "VORN", "Oshw");
    auto t1 = bench::Clock::now();
    DeleteShowSlides(slides);
    CloseSavedFile();
    TermImageLinks();
    if (rc != 0 || InitImageLinks() != 0) return false;
    OpenSavedFile(spec, "VORN", "Oshw");

    auto t2 = bench::Clock::now();
    CMemBlock back(CMemPool::Data());
    CStack readStack;
    CShowSettings settings;
    CShowSlides read(CMemPool::Objects(), 0, 64, 1.0f);
    rc = ReadShowFileImage(spec, back);
    if (rc == 0) rc = PushShowImage(readStack, back);
    if (rc == 0) rc = PopShowHeader(readStack, settings);
    if (rc == 0) rc = PopSlides(readStack, read, -1, nullptr);
    if (rc == 0) rc = VerifySlideFiles(read);
    auto t3 = bench::Clock::now();
    bool complete = rc == 0 && read.Count() == size_t(kSlides);
    CImage cell(100, 75);
    for (int i = 0; complete && i < kCellsShown; ++i)
        complete = read[size_t(i)]->RenderThumbnail(1, &cell, 1) == 0 && read[size_t(i)]->CachedImage();
    auto t4 = bench::Clock::now();
    // Every slide still has its picture to come, or the reopen dropped some.
    for (size_t i = kCellsShown; complete && i < read.Count(); ++i)
        complete = read[i]->ImageLink() && read[i]->ThumbnailDue();
    DeleteShowSlides(read);
    CloseSavedFile();
    TermImageLinks();
    if (!complete) return false;

    // The same number of bytes written and read back plainly.
    const std::string plain = (dir / "plain.bin").string();
    auto p0 = bench::Clock::now();
    CFile::ReplaceContents(plain, image.Data(), image.Size());
    auto p1 = bench::Clock::now();
    std::vector<char> bytes(image.Size());
    std::ifstream(plain, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    auto p2 = bench::Clock::now();

    f.bytes = image.Size();
    f.save.Add(bench::Ms(t0, t1));
    f.open.Add(bench::Ms(t2, t3));
    f.draw.Add(bench::Ms(t3, t4));
    f.write.Add(bench::Ms(p0, p1));
    f.read.Add(bench::Ms(p1, p2));
    return true;
}

void Report(const char *what, size_t pictures, size_t distinct, Figures &f, double saveGoal, double openGoal)
{
    std::printf("\n%s: %d slides over %zu picture files (%zu different pictures, the rest hard links under names\n"
                "of their own), a show file of %zu bytes\n",
                what, kSlides, pictures, distinct, f.bytes);
    f.save.name = "  save";
    f.write.name = "  yardstick: plain write of the bytes";
    f.open.name = "  reopen";
    f.read.name = "  yardstick: plain read of the bytes";
    f.draw.name = "  the first 12 cells drawn after the reopen";
    for (const bench::Samples *s : {&f.save, &f.write, &f.open, &f.read, &f.draw}) bench::Print(*s);
    std::printf("  save / plain write %.1f, reopen / plain read %.1f\n", f.save.Median() / f.write.Median(),
                f.open.Median() / f.read.Median());
    if (saveGoal > 0) bench::PrintBound("  save (median)", f.save.Median(), "ms", saveGoal);
    bench::PrintBound("  reopen (median)", f.open.Median(), "ms", openGoal);
}

// count JPEG files of w x h as cameras and scanners give them, each a file of its own: `distinct`
// different pictures, the rest hard links (or copies) of them under names of their own.
bool MakePictures(const fs::path &dir, const char *stem, size_t count, size_t distinct, int32_t w, int32_t h,
                  std::vector<std::string> &files)
{
    CImage image(w, h);
    CImNavigator nav(&image);
    if (!nav.IsValid()) return false;
    for (size_t i = 0; i < count; ++i) {
        const std::string picture = (dir / (stem + std::to_string(i) + ".jpg")).string();
        if (i < distinct) {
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
            if (CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(&image, CFileSp(picture)) != 0) return false;
        } else {
            const fs::path first = dir / (stem + std::to_string(i % distinct) + ".jpg");
            std::error_code ec;
            fs::create_hard_link(first, picture, ec);
            if (ec) fs::copy_file(first, picture);
        }
        files.push_back(picture);
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    const int samples = bench::SampleCount(argc, argv, 7);
    fs::path dir = argc > 2 ? fs::path(argv[2])
                            : fs::temp_directory_path() / ("vorn_bench_show_" + std::to_string(getpid()));
    fs::create_directories(dir);

    std::vector<std::string> shared, own;
    if (!MakePictures(dir, "shared", 20, 20, 640, 480, shared) ||
        !MakePictures(dir, "own", size_t(kSlides), 20, 640, 480, own)) {
        std::printf("the pictures could not be made\n");
        return 1;
    }
    Figures sharedShow, ownShow;
    for (int i = 0; i < samples; ++i)
        if (!RunShow(dir, shared, sharedShow) || !RunShow(dir, own, ownShow)) {
            std::printf("a save or reopen failed\n");
            return 1;
        }
    Report("shared pictures", shared.size(), 20, sharedShow, 100, 100);
    Report("every slide its own 640 x 480 picture", own.size(), 20, ownShow, 0, 150);
    if (argc <= 2) fs::remove_all(dir);
    return 0;
}
