/*
 * Gives the in-transition dialog its outgoing side: another layout, the slide it reads and the
 * slides it records and writes. The overrides ask for the filmstrip on each call and do nothing,
 * or answer null, without one. g_outDialog lets the plain dot handler reach the dialog; the
 * constructor sets it and the destructor clears it.
 */
#include "effects/COutTransDlg.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/studio/CSeqElement.h"

namespace {

COutTransDlg *g_outDialog = nullptr;

long OutDotOverride(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event)
{
    if (!g_outDialog || !g_outDialog->outValid) return 0;
    return g_outDialog->FavouriteDotClick(dot, taken, point, event);
}

} // namespace

COutTransDlg *OutTransitionDialog() { return g_outDialog; }

COutTransDlg::COutTransDlg()
    : CInTransDlg(Layout{"out trans dialog", "out scroll", "outtrans text", "next trans panel", "next imel", 2, 0,
                         OutDotOverride})
{
    g_outDialog = this;
    outValid = 1;
}

COutTransDlg::~COutTransDlg()
{
    // A dialog made later may have taken the pointer over; it must stay reachable.
    if (g_outDialog == this) g_outDialog = nullptr;
    outValid = 0;
}

long COutTransDlg::PreviewTransition(const char *name, float speed) { return PreviewOnPanel(name, speed); }

CSeqElement *COutTransDlg::TargetSlide()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return strip ? strip->CurrentSlide() : nullptr;
}

void COutTransDlg::RecordUndo()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    const long current = strip->CurrentIndex();
    for (long i = 0; i < strip->SlotCount(); ++i) {
        CSeqElement *slide = strip->SlideAt(i);
        // The current slide is recorded even when unselected: with slots 2 and 3 selected and 5
        // current, three records are made.
        if (!slide || (slide->selectionState != CSeqElement::kSelected && i != current)) continue;
        undoRecords.push_back(std::make_unique<CUndoTransitionData>(slide->transitionName, slide->transitionSpeed, slide));
    }
}

void COutTransDlg::ApplyTransition(const char *name, float speed)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    for (long i = 0; i < strip->SlotCount(); ++i)
        if (CSeqElement *slide = strip->SlideAt(i); slide && slide->selectionState == CSeqElement::kSelected)
            WriteTransition(slide, name, speed);
    // Reached even when no slide was selected; only a missing strip skips it.
    MarkChangedAfterApply();
}

long COutTransDlg::Hide() { return HideOnPanel(); }
long COutTransDlg::Show() { return ShowOnPanel(); }
