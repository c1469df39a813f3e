// The big filmstrip over a 1,000-slide show on a 1024-pixel canvas (the shipped resources, offscreen):
// - one scroll by one frame, reusing the thumbnails' pixels, against a scroll that draws every frame anew
//   (the yardstick); goal: median under 1 ms, with exactly one slide drawn a step;
// - ScrollTo from the first slide to the last; goal: under 10 ms;
// - the right arrow held from the first slide to the last on the driven clock: the waits the strip takes
//   (500 ms, then 0.75 times the last, about 2 s in all) and the processor time a step; goal: at most 1 ms
//   a step beyond the waits.
// Usage: bench_filmstrip [FOLDER]
#include "BenchStats.h"

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CHoCanvas.h"
#include "kelvo/ui/CResourceEnv.h"
#include "pixwell/CImLink.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSlides = 1000;
constexpr int kPictures = 25;
constexpr int kRuns = 200;

// Lets the held button go once the last slide has come into the big filmstrip's window (the arrow scrolls
// no further then); the held arrow's loop runs it on every pass.
long LetGoAtTheEnd(void *, CCFEntryParms *, CCFEntryData *)
{
    CFilmstrip *big = GetFilmstrip();
    if (big && big->FrameCount() - 2 >= big->LastUsedIndex() - big->firstVisible)
        COffscreenBackend::Running()->SetButtonHeld(1, false);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vorn-bench-strip-" + std::to_string(getpid()));
    fs::create_directories(dir);
    ::setenv("VORN_DESKTOP", "1024x768", 1);
    CBackend::Start(CBackend::Type::Offscreen);
    CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
    if (InitImageLinks() != 0) return 1;
    CResourceEnv env(std::string(VORN_BUILD_DIR) + "/ornaos/data/ornashow.dat");
    std::unique_ptr<CHoCanvas> canvas(CHoCanvas::CreateFromRes(&env, "ornashow"));
    if (!canvas) return 1;
    canvas->Show(1);
    CElement *map = canvas->RootElement()->Descendency()->FindByName("map room");
    CElement *room = map->FindByPathName("seq room");
    room->Show(1);
    if (CreateNanoFilmstrip(map->FindByPathName("in room")) != 0) return 1;
    CNanoFilmstrip *nano = NanoFilmstrip();
    nano->MoveNanoFilmstrip(room);
    nano->rootElement->Show(1);

    // 1,000 slides over 25 pictures of their own colours, the thumbnails shared as a show's are.
    std::vector<CImLink *> links;
    for (int k = 0; k < kPictures; ++k) {
        std::vector<uint32_t> px(320 * 240, 0xFF000000u | uint32_t(k * 41 % 256) << 16 | uint32_t(k * 97 % 256) << 8 | 90u);
        const std::string path = (dir / ("p" + std::to_string(k) + ".png")).string();
        CImLink *link = nullptr;
        if (SavePng(path, px.data(), 320, 240, 320 * 4) != 0 || GetImLinkMgr()->AcquireOne(link, CFileSp(path)) != 0) return 1;
        links.push_back(link);
    }
    {
        CSeqElement::ThumbnailSharing sharing;
        while (nano->SlotCount() < kSlides + 2) nano->InsertSlide(nullptr, -1);
        for (int i = 0; i < kSlides; ++i) nano->SlideAt(i)->SetImageLink(links[size_t(i % kPictures)]);
    }
    nano->BuildThumbs();

    if (CreateBigFilmstrip(room, nano->Slides(), nano->UndoCopy()) != 0) return 1;
    CFilmstrip *big = GetFilmstrip();
    big->container->Show(1);
    canvas->RootElement()->Invalidated(1);

    // One step by one frame as the held arrows and the drag's auto-scroll take it (the frame numbers hidden
    // meanwhile), and the yardstick: the same step drawn anew.
    bench::Samples step{"scroll by one", {}}, full{"yardstick: every frame drawn", {}};
    big->HideFrameNumbers(1, 1);
    bool oneDrawn = true;
    for (int r = 0; r < kRuns; ++r) {
        const long drawn = CFilmstrip::ThumbnailsRendered();
        auto t0 = bench::Clock::now();
        big->ScrollForwardOne();
        auto t1 = bench::Clock::now();
        oneDrawn = oneDrawn && CFilmstrip::ThumbnailsRendered() - drawn == 1;
        step.Add(bench::Ms(t0, t1));
        t0 = bench::Clock::now();
        big->ScrollRightBy(1);
        t1 = bench::Clock::now();
        full.Add(bench::Ms(t0, t1));
    }
    big->HideFrameNumbers(0, 1);
    bench::Samples numbered{"scroll by one, frame numbers shown", {}};
    for (int r = 0; r < 50; ++r) {
        auto t0 = bench::Clock::now();
        big->ScrollForwardOne();
        numbered.Add(bench::Ms(t0, bench::Clock::now()));
    }
    std::printf("big filmstrip of %d slides, %ld frames on a 1024-pixel canvas\n", kSlides, big->FrameCount());
    bench::Print(step);
    bench::Print(full);
    bench::Print(numbered);
    std::printf("scroll by one / every frame drawn: ratio %.2f; goal median under 1 ms with one slide drawn a step: %s (%s)\n",
                step.Median() / full.Median(), step.Median() < 1.0 ? "met" : "missed",
                oneDrawn ? "one drawn" : "another count drawn");

    bench::Samples to{"ScrollTo first to last", {}};
    for (int r = 0; r < 20; ++r) {
        big->ScrollTo(0);
        auto t0 = bench::Clock::now();
        big->ScrollTo(kSlides);
        auto t1 = bench::Clock::now();
        to.Add(bench::Ms(t0, t1));
    }
    bench::Print(to);
    std::printf("ScrollTo / every frame drawn: ratio %.2f; goal under 10 ms: %s\n", to.Median() / full.Median(),
                to.Median() < 10.0 ? "met" : "missed");

    big->ScrollTo(0);
    COffscreenBackend &off = *COffscreenBackend::Running();
    CAppl::SubscribeToHCF(&off, LetGoAtTheEnd);
    off.SetButtonHeld(1, true);
    const uint64_t driven0 = off.PeekMicros();
    const auto t0 = bench::Clock::now();
    big->HeldArrowRight();
    const auto t1 = bench::Clock::now();
    const double waits = double(off.PeekMicros() - driven0) / 1000.0;
    CAppl::RemoveFromHCF(&off);
    const long steps = big->firstVisible;
    const double perStep = bench::Ms(t0, t1) / double(std::max(1L, steps));
    std::printf("right arrow held over %ld steps: the waits %.1f ms on the driven clock (the rule's about 2000, and 0.1 ms a poll), "
                "processor %.3f ms a step; goal at most 1 ms a step: %s; at the last slide: %s\n",
                steps, waits, perStep, perStep <= 1.0 ? "met" : "missed",
                big->LastUsedIndex() < big->firstVisible + big->FrameCount() ? "yes" : "no");

    DestroyBigFilmstrip();
    DestroyNanoFilmstrip();
    canvas.reset();
    TermImageLinks();
    if (argc <= 1) fs::remove_all(dir);
    KelvoSysTerminate_(0);
    return 0;
}
