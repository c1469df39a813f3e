// The sequence strip's cells: widths that fit the sequence, scrolling by one cell, held arrows, the
// insertion mark.
#include "collect/CNanoFilmstrip.h"

#include "collect/CollectSeams.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "shell/kit/DialogPanel.h"

#include <algorithm>
#include <new>

namespace {

bool Live(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

// Rounds to the nearest integer with halves going away from zero, since the cast alone truncates:
// 2.5 gives 3 and -2.5 gives -3.
int32_t Round(double v) { return int32_t(v > 0 ? v + 0.5 : v - 0.5); }

// The comparisons are strict, so rectangles that only share an edge do not overlap: spans 0 to 10
// and 10 to 20 give 10 < 10, which is false.
bool Overlap(const CiRect &a, const CiRect &b)
{
    return std::max(a.top, b.top) < std::min(a.bottom, b.bottom) &&
           std::max(a.left, b.left) < std::min(a.right, b.right);
}

// The cell handlers below are plain functions with no strip of their own, so they look it up on
// each call and do nothing when it is gone or no longer valid.
CNanoFilmstrip *Strip()
{
    CNanoFilmstrip *s = NanoFilmstrip();
    return s && s->IsValid() ? s : nullptr;
}

// The default press handler of the cells. It reports the pressed element as taken and returns 0
// whatever PressOnFrame returned.
long ThumbButton(CElement *e, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    CNanoFilmstrip *s = Strip();
    if (!s) return 0;
    s->PressOnFrame(e, local, event);
    if (taken) *taken = e;
    return 0;
}

long ThumbPaint(CElement *e, int32_t skip, CImage &dest)
{
    if (CNanoFilmstrip *s = Strip()) s->RenderThumb(e, skip, dest);
    return 0;
}

// The pointer stays busy while the cells are rebuilt, unless it already was.
class BusyPointer {
public:
    // Remembers whether the pointer was already busy, so that a rebuild inside a longer busy
    // operation does not set it ready too early.
    BusyPointer() : was_(CAppl::PointerBusy())
    {
        if (!was_) CAppl::SetPointerBusy();
        CAppl::PointerHeart(0);
    }
    ~BusyPointer()
    {
        if (!was_) CAppl::SetPointerReady();
    }

private:
    bool was_;
};

} // namespace

// Takes the width limit and the starting cell size from leftFrame, then lets BuildThumbs shrink
// the cells to fit. The sizes must be set before that call, because BuildThumbs computes from
// cellWidth and maxCellWidth.
long CNanoFilmstrip::BuildFrames()
{
    const int32_t n = BigFilmstripFrames(StripCanvasWidth(container));
    SetStripContainerWidth(container, n * kFramePitch + 316 + 32);
    CiRect frame = leftFrame->Location();
    minCellWidth = kMinCellWidth;
    maxCellWidth = std::max(1, frame.Width());
    templateFrameHeight = frame.Height();
    cellWidth = std::max(1, frame.Width());
    cellHeight = frame.Height();
    return BuildThumbs();
}

long CNanoFilmstrip::BuildThumbs()
{
    BusyPointer busy;
    // The current slide is kept where it was: it is read from the indicator's pixels.
    const long before = CurrentIndex();

    container->Hide(0);
    // Cell 0 is leftFrame, which is kept and reused, so only cells 1 and up are destroyed.
    for (long p = FrameCount() - 1; p >= 1; --p) {
        CElement *cell = (*frames)[size_t(p)];
        if (Live(cell) && cell->Parent()) cell->Parent()->DestroyDescendent(cell, 1, 0);
    }
    frames->Clear();
    // The table holds bare pointers that this strip owns, so the images are deleted before the
    // table is cleared.
    for (size_t i = 0; i < thumbs->Count(); ++i) delete (*thumbs)[i];
    thumbs->Clear();
    container->Show(0);

    // One cell width is kept back and the rest is shared among the slides up to the last used one
    // plus one more. With a = 1000, cellWidth = 100 and last used index 17, w = 900 / 19 = 47.4,
    // so cells are 47 by 38 and 1000 / 47 gives 21 of them. With last used index 199, w = 4.5 is
    // raised to the minimum of 8, which gives 125 cells.
    const int32_t a = rightBase->Location().left - leftBase->Location().right;
    double w = double(a - cellWidth) / double(LastUsedIndex() + 2);
    if (w < minCellWidth) w = minCellWidth;
    if (w > maxCellWidth) w = maxCellWidth;
    cellWidth = std::max(1, Round(w));
    cellHeight = std::max(1, Round(0.8 * w));
    const int32_t count = std::max(1, a / cellWidth);

    if (!frames->Append(leftFrame)) return 9;
    leftFrame->SetUserData(0, 0);
    container->Hide(0);
    const int32_t indicatorWidth = indicator->Location().Width();
    for (int32_t i = 1; i < count; ++i) {
        // Centres cell i under the indicator's position for that cell, 2 pixels to the right. With
        // cellWidth 48, an indicator 20 wide and i = 3, x is BaseX() + 144 + 10 - 24 + 2 = BaseX()
        // + 132.
        int32_t x = i * cellWidth + BaseX() + indicatorWidth / 2 - cellWidth / 2 + 2;
        if (long err = MakeCell(i, x)) {
            container->Show(0);
            return err;
        }
    }

    CElement *thumb = leftThumbContainer;
    if (!Live(thumb)) {
        container->Show(0);
        return 14;
    }
    // Gives leftFrame the same links as MakeCell gives the others: the cell number in user data 0,
    // and the thumb's pointer in user data 2 of the frame.
    thumb->SetUserData(0, 0);
    leftFrame->SetUserData(2, reinterpret_cast<intptr_t>(thumb));
    thumb->SetButtonHandler(FramePressHandler());
    thumb->SetPaintHandler(ThumbPaint);
    thumb->SetLocation(CiRect(0, 0, cellHeight - 1, cellWidth - 1), 0);
    thumb->Show(0);

    // One image per cell, the same size as the thumb. The table owns an image only once Append
    // succeeds, so a failed one is deleted here.
    for (int32_t i = 0; i < count; ++i) {
        auto *image = new (std::nothrow) CImage(cellWidth - 1, cellHeight - 1, CAppl::SpoolEnv());
        if (!image || !image->IsValid() || !thumbs->Append(image)) {
            delete image;
            container->Show(0);
            return 9;
        }
    }

    // The arrows are hidden only when at least one cell is left over: with 21 cells, 20 used
    // slides hide them and 21 show them.
    const bool fits = LastUsedIndex() + 1 < count;
    for (CElement *arrow : {nanoLeftArrow, nanoRightArrow}) {
        if (fits)
            arrow->Hide(0);
        else
            arrow->Show(0);
    }
    container->Show(0);
    // The indicator's pixels meant a slide at the old cell width, so it is placed again from the
    // saved index. The inner max turns an empty table's -1 into 0.
    SetCurrentIndex(std::min(before, std::max(0L, SlotCount() - 1)));
    // A strip whose room is hidden has nothing on the screen to repaint.
    if (container->Shown()) container->Invalidated(1);
    return 0;
}

long CNanoFilmstrip::MakeCell(int32_t i, int32_t x)
{
    // Until AddDescendent succeeds both elements belong to this method, and each failure before
    // that deletes both.
    auto *thumb = new (std::nothrow) CCoElement("nano thumb container", CiRect(0, 0, 4, 4));
    auto *frame = new (std::nothrow) CImElement("nano center frame", CiRect(7, 0, 11, 4));
    if (!thumb || !frame || !thumb->IsValid() || !frame->IsValid()) {
        delete thumb;
        delete frame;
        return 9;
    }
    thumb->callbackOption = 1;
    frame->callbackOption = 1;
    thumb->containerMode = 0;
    frame->containerMode = 0;
    CExSysCreation creation(nullptr, CDynParms(0, 32, 1.0f));
    if (long err = container->AddDescendent(frame, 0x2010, 0, nullptr, &creation)) {
        delete thumb;
        delete frame;
        return err;
    }
    frame->AddDescendent(thumb, 0x1000);
    // The frames table holds it from here, so a later failure still frees it on the next rebuild.
    if (!frames->Append(frame)) {
        container->DestroyDescendent(frame, 1, 0);
        return 9;
    }
    // Centres the smaller cell in the template's height: with a template of 80 and cells of 38 the
    // top is 7 + 21 = 28.
    const int32_t top = 7 + (templateFrameHeight - cellHeight) / 2;
    frame->SetLocation(CiRect(top, x, top + cellHeight - 1, x + cellWidth - 1), 0);
    frame->SetUserData(0, i);
    frame->SetUserData(2, reinterpret_cast<intptr_t>(thumb));
    thumb->SetUserData(0, i);
    thumb->SetButtonHandler(FramePressHandler());
    thumb->SetPaintHandler(ThumbPaint);
    thumb->SetLocation(CiRect(0, 0, cellHeight - 1, cellWidth - 1), 0);
    thumb->Show(0);
    frame->SetImOpacity(0, 0);
    // leftFrame is placed one cell width left of cell 1, which is where the x formula in
    // BuildThumbs would put cell 0.
    if (i == 1) {
        leftFrame->SetLocation(CiRect(top, x - cellWidth, top + cellHeight - 1, x - 1), 1);
        leftFrame->Show(1);
    }
    return 0;
}

CElButtonProc CNanoFilmstrip::FramePressHandler() const { return framePress_ ? framePress_ : ThumbButton; }

void CNanoFilmstrip::SetFramePressHandler(CElButtonProc handler)
{
    // The default is stored as null, so a caller can save what FramePressHandler returned and hand
    // it back later. The loop then updates the cells that already exist; MakeCell and BuildThumbs
    // cover the later ones.
    framePress_ = handler == ThumbButton ? nullptr : handler;
    for (long p = 0; p < FrameCount(); ++p) {
        CElement *cell = (*frames)[size_t(p)];
        auto *thumb = Live(cell) ? reinterpret_cast<CElement *>(cell->UserData(2)) : nullptr;
        if (Live(thumb)) thumb->SetButtonHandler(FramePressHandler());
    }
}

// ---- scrolling by one cell: thumbnails move between cells, only new slides are drawn

void CNanoFilmstrip::ScrollRepaint(long p)
{
    CElement *cell = (*frames)[size_t(p)];
    if (!Live(cell) || !cell->Shown()) return;
    auto *thumb = reinterpret_cast<CElement *>(cell->UserData(2));
    // Blitting straight to the desktop would draw over the indicator, so a cell beneath it is
    // invalidated instead.
    if (Live(indicator) && Overlap(cell->Location(), indicator->Location())) {
        cell->Invalidated(1);
        return;
    }
    CElement *at = Live(thumb) ? thumb : cell;
    CiRect desk = at->LocalToKelvoDesktop(at->LocalLocation());
    BlitThumb(C2iVector{desk.left, desk.top}, *(*thumbs)[size_t(p)]);
}

long CNanoFilmstrip::ScrollBackOne()
{
    if (firstVisible < 1) return 0;
    --firstVisible;
    // Runs from the end so that each image is copied on before it is overwritten: A B C D becomes
    // A A B C. Cell 0 is then invalidated to draw the slide that came into view.
    for (long p = long(thumbs->Count()) - 1; p >= 1; --p) {
        (*thumbs)[size_t(p)]->CopyIVs(*(*thumbs)[size_t(p - 1)]);
        if (p < FrameCount()) ScrollRepaint(p);
    }
    if (FrameCount() > 0 && Live((*frames)[0])) (*frames)[0]->Invalidated(1);
    return 0;
}

long CNanoFilmstrip::ScrollForwardOne()
{
    if (firstVisible >= MaxFirstVisible()) return 0;
    ++firstVisible;
    // The mirror of ScrollBackOne, so it runs upward: A B C D becomes B C D D, and the last cell
    // is invalidated for its new slide.
    for (long p = 1; p < long(thumbs->Count()); ++p) {
        (*thumbs)[size_t(p - 1)]->CopyIVs(*(*thumbs)[size_t(p)]);
        if (p - 1 < FrameCount()) ScrollRepaint(p - 1);
    }
    if (FrameCount() > 0 && Live((*frames)[size_t(FrameCount() - 1)])) (*frames)[size_t(FrameCount() - 1)]->Invalidated(1);
    return 0;
}

// ---- held arrows

long CNanoFilmstrip::HeldArrowLeft() { return HeldArrow(false); }
long CNanoFilmstrip::HeldArrowRight() { return HeldArrow(true); }

long CNanoFilmstrip::HeldArrow(bool right)
{
    if (DialogMode() == 16) {
        KelvoBeep_();
        return 0;
    }
    // Steps 1 and 2 take 80 ms, 3 and 4 take 40, 5 to 8 take 20, and later ones 10. Time spent
    // drawing is taken off the delay, which keeps the pace even.
    int64_t stepMs = 80;
    int steps = 0;
    // A click scrolls once; holding repeats, faster after the 2nd, 4th and 8th step.
    do {
        const uint64_t noted = CTimer::NowMilliSeconds();
        if (!right)
            ScrollBackOne();
        else if (LastUsedIndex() - firstVisible > CellCount() - 4)
            ScrollForwardOne();
        int64_t spent = int64_t(CTimer::NowMilliSeconds() - noted);
        if (spent < stepMs) CTimer::DelayMilliSeconds(stepMs - spent);
        ++steps;
        if (steps == 2 || steps == 4 || steps == 8) stepMs /= 2;
    } while (CPlatform::ButtonDown());

    CFilmstrip *big = GetFilmstrip();
    if (big && (!right || big->IsValid())) {
        long n = big->FrameCount();
        // x is the scroll position that ends one past the last used slide, and y centres the
        // current one. With 5 big frames, last used index 30 and current slide 12, x = 27 and y =
        // 10, so the big strip scrolls to 10.
        long x = std::max(LastUsedIndex() + 2 - n, 0L);
        long cur = firstVisible + (indicator->Location().left - BaseX()) / std::max(1, cellWidth);
        cur = std::clamp<long>(cur, 0, std::max(0L, SlotCount() - 1));
        long y = std::max(cur - n / 2, 0L);
        big->ScrollTo(std::min(x, y));
        big->RedrawNow();
    }
    CollectSeams::PostPanelRefresh();
    return 0;
}

// ---- insertion mark

long CNanoFilmstrip::GlueHover(long &position, C2iVector point)
{
    // The result is a cell number counted from the first visible slide, not a slide index. It
    // stays -1 when no cell matches, though the mark is still shown.
    position = -1;
    if (!Live(glue)) return 14;
    if (!glue->Visible()) glue->Show(0);
    // Offers the gap before each used slide and the one after the last, as far as there are cells:
    // last used index 17 with firstVisible 0 gives cells 0 to 18.
    long m = std::min<long>(LastUsedIndex() + 2 - firstVisible, CellCount());
    for (long i = 0; i < m; ++i) {
        CElement *cell = (*frames)[size_t(i)];
        if (!Live(cell) || firstVisible + long(cell->UserData(0)) >= SlotCount()) break;
        CiRect r = cell->LocalToKelvoDesktop(cell->LocalLocation());
        // The height is stretched so that in practice only x matters, and the half-width shift
        // centres the zone on the cell's left edge: a cell from 100 to 140 answers to 80 to 120.
        r.top -= 10000;
        r.bottom += 10000;
        r.Offset(-r.Width() / 2, 0);
        // Edges included.
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) {
            CiRect g = glue->Location();
            int32_t w = g.Width();
            g.left = cell->Location().left - 3;
            g.right = g.left + w;
            glue->SetLocation(g, 1);
            position = i;
        }
    }
    return 0;
}

long CNanoFilmstrip::HideGlue()
{
    if (!Live(glue)) return 14;
    glue->Hide(1);
    return 0;
}
