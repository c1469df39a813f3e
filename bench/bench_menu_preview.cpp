// One drag step of the text effects dialog's size slider over a page with 20 selected text blocks: the 20
// outlines drawn into the page picture, the page blitted to the screen once and the outlines' edge pixels
// put back. Yardstick: one plain copy of the page picture. Goal: median under 4 ms. A step that does not
// move the knob draws nothing (the slider only previews a knob position it has not labelled yet).
//
// Runs the authoring program in-process on the offscreen back end with the built resources.
#include "BenchStats.h"
#include "StudioInProcess.h"

#include "collect/CNanoFilmstrip.h"
#include "effects/CTextFxDlg.h"
#include "engine/common/CTxElem.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CImElement.h"
#include "shell/RoomSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBlocks = 20, kSteps = 200;

void Beat(int n = 1)
{
    for (int i = 0; i < n; ++i) CAppl::Heartbeat();
}

template <class Step>
bench::Samples Measure(const char *name, Step step)
{
    bench::Samples ms{name, {}};
    for (int i = 0; i < kSteps; ++i) {
        const auto t0 = bench::Clock::now();
        step(i);
        ms.Add(bench::Ms(t0, bench::Clock::now()));
    }
    return ms;
}

} // namespace

int main()
{
    const auto state = std::filesystem::temp_directory_path() / ("vorn_bench_menu_" + std::to_string(::getpid()));
    COrnashow *app = bench::StartStudio(state, uint64_t(1) << 30);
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
            const bench::Samples yard = Measure("  yardstick (one copy of the page)", [&](int) { copy.CopyIVs(*page); });
            // Alternate knob positions, as a drag does: each step a new position.
            const bench::Samples step = Measure("  drag step", [&](int i) { menu->PreviewPercent(i % 2 ? 1.5f : 0.75f); });
            CDynTable<CiRect> outlines(CMemPool::Objects(), 32, 32, 1.0f);
            dialog->CollectScaledOutlines(outlines, 1.5f, 0);
            dialog->RestoreMenuSnapshot();
            dialog->TakeMenuSnapshot();
            std::printf("bench_menu_preview: %zu outlines a step on a %d x %d page, %d steps\n", outlines.Count(),
                        page->Width(), page->Height(), kSteps);
            bench::Print(yard);
            bench::Print(step);
            std::printf("  drag step / copy: ratio %.1f; goal median < 4 ms: %s\n",
                        yard.Median() > 0 ? step.Median() / yard.Median() : 0.0, step.Median() < 4.0 ? "met" : "missed");
            dialog->RunStyleMenu(kMenuNone, nullptr);
            rc = 0;
        }
    }
    if (rc) std::fprintf(stderr, "bench_menu_preview: the dialog could not be opened\n");
    DeleteTextEffectsDialog();
    bench::EndStudio(app);
    std::filesystem::remove_all(state);
    return rc;
}
