// One drag step of the text effects dialog's size slider over a page with 20 selected text blocks: the 20
// outlines drawn into the page picture, the page blitted to the screen once and the outlines' edge pixels
// put back. Yardstick: one plain copy of the page picture. Goal: median under 4 ms. A step that does not
// move the knob draws nothing (the slider only previews a knob position it has not labelled yet).
//
// Runs the authoring program in-process on the offscreen back end with the built resources.
#include "collect/CNanoFilmstrip.h"
#include "effects/CTextFxDlg.h"
#include "engine/common/CTxElem.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CImElement.h"
#include "shell/COrnashow.h"
#include "shell/RoomSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlocks = 20, kSteps = 200;

void Beat(int n = 1)
{
    for (int i = 0; i < n; ++i) CAppl::Heartbeat();
}

struct Figures {
    double min = 0, median = 0, max = 0;
};

template <class Step>
Figures Measure(Step step)
{
    std::vector<double> ms;
    for (int i = 0; i < kSteps; ++i) {
        const auto t0 = Clock::now();
        step(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return Figures{ms.front(), ms[ms.size() / 2], ms.back()};
}

} // namespace

int main()
{
    const auto state = std::filesystem::temp_directory_path() / ("vorn_bench_menu_" + std::to_string(::getpid()));
    std::filesystem::create_directories(state);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::setenv("VORN_BACKEND", "offscreen", 1);
    CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
    KelvoSysInitialize_(0, 0);
    auto *app = new COrnashow(COrnashow::PlatformParms(uint64_t(1) << 30));
    app->RunBegin();
    Beat(2);
    RequestRoom(kAnimateRoom);
    Beat(2);

    int rc = 1;
    if (MakeTextEffectsDialog(nullptr, nullptr) == 0) {
        CTextFxDlg *dialog = TextFxDialog();
        if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->SetCurrentIndex(0);
        Beat();
        if (dialog && dialog->Open() == 0) {
            Beat(2);
            // Twenty blocks typed one under the other, all selected.
            for (int i = 0; i < kBlocks; ++i) {
                COffscreenBackend::Running()->InjectText("Block " + std::to_string(i));
                Beat(2);
                dialog->CommitAndStartFresh();
                Beat();
            }
            for (CElement *e : dialog->pageLayer->Children()) e->SetState0(2);
            Beat();
            dialog->RunStyleMenu(kMenuSize, dialog->sizeSelect);
            Beat();
            CFontSizeMenu *menu = dialog->sizeMenu;
            CImage *page = dialog->central->Image();
            CImage copy(page->Width(), page->Height());
            const Figures yard = Measure([&](int) { copy.CopyIVs(*page); });
            // Alternate knob positions, as a drag does: each step a new position.
            const Figures step = Measure([&](int i) { menu->PreviewPercent(i % 2 ? 1.5f : 0.75f); });
            CDynTable<CiRect> outlines(CMemPool::Objects(), 32, 32, 1.0f);
            dialog->CollectScaledOutlines(outlines, 1.5f, 0);
            dialog->RestoreMenuSnapshot();
            dialog->TakeMenuSnapshot();
            std::printf("bench_menu_preview: %zu outlines a step on a %d x %d page, %d steps\n", outlines.Count(),
                        page->Width(), page->Height(), kSteps);
            std::printf("  yardstick (one copy of the page): min %.3f median %.3f max %.3f ms\n", yard.min,
                        yard.median, yard.max);
            std::printf("  drag step: min %.3f median %.3f max %.3f ms; ratio %.1f; goal median < 4 ms: %s\n",
                        step.min, step.median, step.max, yard.median > 0 ? step.median / yard.median : 0.0,
                        step.median < 4.0 ? "met" : "missed");
            dialog->RunStyleMenu(kMenuNone, nullptr);
            rc = 0;
        }
    }
    if (rc) std::fprintf(stderr, "bench_menu_preview: the dialog could not be opened\n");
    DeleteTextEffectsDialog();
    app->RunEnd();
    delete app;
    KelvoSysTerminate_(0);
    std::filesystem::remove_all(state);
    return rc;
}
