// The player's start for a 1,000-slide stand-alone show, stage by stage: the process up to the program's
// entry (start), the window, the plug-ins, the show's load and the first page decoded and presented;
// then the peak memory. Goals: 300 ms to the first page, 64 MB at the peak.
#include "tools/showwriter/ShowWriter.h"

#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "player/CImTransMgr.h"
#include "player/CAnimMgr.h"
#include "player/CPage.h"
#include "player/CShow.h"
#include "player/ShowLoading.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main()
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "vorn_bench_player";
    fs::remove_all(dir);
    fs::create_directories(dir / "BenchMedia");
    testshow::Show show;
    for (int i = 0; i < 1000; ++i) {
        std::string leaf = "p" + std::to_string(i) + ".jpg";
        if (i < 8) testshow::Write((dir / "BenchMedia" / leaf).string(), testshow::MakeJpeg(640, 480, testshow::JpegKind::Baseline));
        else fs::copy_file(dir / "BenchMedia" / ("p" + std::to_string(i % 8) + ".jpg"), dir / "BenchMedia" / leaf);
        testshow::Slide s;
        s.hasPicture = s.hasArchived = true;
        s.picture.path = s.archived.path = (dir / "BenchMedia" / leaf).string();
        show.slides.push_back(s);
    }
    testshow::Write((dir / "Bench.sas").string(), testshow::File(show));

    const auto t0 = Clock::now();
    KelvoSysInitialize_();
    CBackend::Start(CBackend::Type::Offscreen);
    CCanvas canvas(CiRect(0, 0, 480, 640));
    canvas.Show(1);
    const auto t1 = Clock::now();
    player::CImTransMgr transitions;
    player::CAnimMgr animations;
    transitions.LoadPlugIns();
    animations.LoadPlugIns();
    const auto t2 = Clock::now();
    player::SlideTable slides(CMemPool::Objects(), 0, 32);
    player::ShowFlags flags;
    CFileSp spec;
    spec.Set((dir / "Bench.sas").string());
    long rc = player::LoadStandAloneShow(&spec, slides, flags);
    player::CShow pages(slides, "Dissolve", 640, 480, spec);
    const auto t3 = Clock::now();
    CImage target(640, 480);
    long drawn = pages.Page(0) ? pages.Page(0)->Render(&target, 0.0f, true) : 9;
    BlitToScreen(canvas.DrawingDest(), target, target.TotalArea(), target.TotalArea());
    const auto t4 = Clock::now();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load %ld, first page %ld, %ld pages\n", rc, drawn, pages.PageCount());
    std::printf("window      %8.2f ms\nplug-ins    %8.2f ms\nload        %8.2f ms\nfirst page  %8.2f ms\n"
                "total       %8.2f ms (goal 300)\npeak memory %8.1f MB (goal 64)\n",
                Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4), Ms(t0, t4), double(usage.ru_maxrss) / 1024.0);
    player::DeleteSlides(slides);
    fs::remove_all(dir);
    return 0;
}
