/*
 * Paints an element tree into a window-sized back buffer and hands the result to the shared
 * screen. Redraw requests end in Repaint at once or are merged into invalid_, which RepaintInvalid
 * paints later. PresentArea is the step from back buffer to screen: a hidden canvas stops there,
 * and a held screen makes it collect the area in unpresented_ instead. Both pending areas are in
 * canvas co-ordinates, and rect_ moves them to the desktop. The two free functions at the end
 * write into the screen picture directly.
 */
#include "kelvo/ui/CCanvas.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/gfx/PixelRows.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CScreen.h"
#include "kelvo/ui/CUiRouter.h"

#include <algorithm>

CCanvas::CCanvas(const CiRect &desktopRect, int32_t, uint32_t, uint32_t, const CImVector *colour)
    : rect_(desktopRect), back_(std::max(0, desktopRect.Width()), std::max(0, desktopRect.Height()))
{
    if (colour) colour_ = *colour;
    root_ = std::make_unique<CCoElement>(std::string(), CiRect(0, 0, Height(), Width()));
    root_->canvas_ = this;
    CScreen::Get().Add(this);
    CUiRouter::Install();
    // valid stays unset when the back buffer did not get the size asked for. The canvas has been
    // added to the screen by then, and the destructor takes it off again.
    if (back_.Width() != std::max(0, Width()) || back_.Height() != std::max(0, Height())) {
        UiFail(kErrResource);
        return;
    }
    PaintBackground(CiRect(0, 0, Height(), Width()));
    valid = 1;
}

CCanvas::~CCanvas()
{
    bool wasShown = shown_ != 0;
    shown_ = 0;
    // Taken off the screen before composing, so that the area is rebuilt from what lies beneath.
    // The element tree goes last.
    CScreen::Get().Remove(this);
    if (wasShown) CScreen::Get().ComposeAndPresent(rect_);
    root_.reset();
}

long CCanvas::Show(int update)
{
    shown_ = 1;
    CiRect all(0, 0, Height(), Width());
    if (update) Repaint(&all);
    else Invalidate(&all);
    return kNoErr;
}

long CCanvas::Hide(int update)
{
    if (!shown_) return kNoErr;
    shown_ = 0;
    if (update) CScreen::Get().ComposeAndPresent(rect_);
    return kNoErr;
}

void CCanvas::ToFront()
{
    CScreen::Get().ToFront(this);
    if (shown_) CScreen::Get().ComposeAndPresent(rect_);
}

void CCanvas::MoveTo(C2iVector p)
{
    CiRect before = rect_;
    rect_ = CiRect(p.y, p.x, p.y + before.Height(), p.x + before.Width());
    if (!shown_) return;
    // The back buffer is independent of the desktop place, so nothing is repainted. One area
    // spanning the old and new places uncovers what was beneath and shows the canvas where it is
    // now.
    CiRect area = before;
    area.Union(rect_);
    CScreen::Get().ComposeAndPresent(area);
}

long CCanvas::HandleButtonDown(const CPlatformEvent &) { return 0; }

long CCanvas::Repaint(const CiRect *area)
{
    CiRect all(0, 0, Height(), Width());
    CiRect a = area ? area->Intersect(all) : all;
    if (a.IsEmpty()) return 26;
    PaintArea(a);
    // The mark is dropped only when this repaint covered all of it; after a partial one the whole
    // of invalid_ stays marked.
    if (!invalid_.IsEmpty() && a.Intersect(invalid_) == invalid_) invalid_ = CiRect();
    PresentArea(a);
    return 26;
}

void CCanvas::Erase(const CiRect *area)
{
    CiRect all(0, 0, Height(), Width());
    CiRect a = area ? area->Intersect(all) : all;
    if (a.IsEmpty()) return;
    PaintBackground(a);
    PresentArea(a);
}

void CCanvas::Invalidate(const CiRect *area)
{
    CiRect all(0, 0, Height(), Width());
    invalid_.Union(area ? area->Intersect(all) : all);
}

void CCanvas::Redraw(const CiRect &area, int now)
{
    // With the screen held, painting at once is cheap: PresentArea only notes the area. Gathering
    // overrides both reasons to paint now.
    if ((now || ScreenHeld()) && !gathering_) Repaint(&area);
    else Invalidate(&area);
}

void CCanvas::EndGathering()
{
    // Batches may nest, and only the end that brings the count to zero repaints. An end without a
    // beginning is ignored, so the unsigned count cannot wrap.
    if (gathering_ && --gathering_ == 0) RepaintInvalid();
}

CRedrawBatch::CRedrawBatch(CElement *within) : canvas_(within ? within->Canvas() : nullptr)
{
    if (canvas_) canvas_->BeginGathering();
}

CRedrawBatch::~CRedrawBatch()
{
    // The canvas may have gone with its window while the batch ran.
    if (canvas_ && CScreen::Get().Contains(canvas_)) canvas_->EndGathering();
}

void CCanvas::PaintBackground(const CiRect &area)
{
    uint32_t word = 0xFF000000u | (colour_.Word() & 0xFFFFFF);
    CiRect a = area.Intersect(back_.TotalArea());
    for (int32_t y = a.top; y < a.bottom; ++y)
        std::fill(&back_.At(a.left, y), &back_.At(a.left, y) + a.Width(), word);
}

void CCanvas::PaintArea(const CiRect &area)
{
    CiRect a = area.Intersect(back_.TotalArea());
    if (a.IsEmpty()) return;
    PaintBackground(a);
    root_->DrawTree(back_, a, C2iVector{0, 0});
}

void CCanvas::PresentArea(const CiRect &area)
{
    if (!shown_) return;
    if (ScreenHeld()) {
        unpresented_.Union(area);
        return;
    }
    if (!unpresented_.IsEmpty() && area.Intersect(unpresented_) == unpresented_) unpresented_ = CiRect();
    CiRect desk = area;
    desk.Offset(rect_.left, rect_.top);
    CScreen::Get().ComposeAndPresent(desk);
}

void CCanvas::RepaintInvalid()
{
    if (!invalid_.IsEmpty()) {
        // Copied and cleared first, because Repaint may be overridden and need not clear the mark
        // itself. Below, PresentArea takes its area by reference and may empty unpresented_, so
        // that one is copied too.
        CiRect a = invalid_;
        invalid_ = CiRect();
        Repaint(&a);
    }
    if (!unpresented_.IsEmpty() && !ScreenHeld()) {
        CiRect a = unpresented_;
        unpresented_ = CiRect();
        PresentArea(a);
    }
}

namespace {

CCanvas *ShownCanvas(void *dest)
{
    auto *canvas = static_cast<CCanvas *>(dest);
    // The screen is asked about the pointer before the canvas is touched, so one whose canvas has
    // been destroyed gives null.
    return canvas && CScreen::Get().Contains(canvas) && canvas->Visible() ? canvas : nullptr;
}

}  // namespace

void BlitToScreen(void *dest, const CImage &image, const CiRect &srcRect, const CiRect &dstRect)
{
    CCanvas *canvas = ShownCanvas(dest);
    if (!canvas) return;
    CiRect src = srcRect, dst = dstRect;
    src.right = src.left + std::min(src.Width(), dst.Width());
    src.bottom = src.top + std::min(src.Height(), dst.Height());
    // Clip the source to the picture and the destination to the canvas, keeping them aligned.
    CiRect s = src.Intersect(image.TotalArea());
    if (s.IsEmpty()) return;
    // What clipping cut from the source's left and top shifts the destination equally. With
    // src.left -10 and dst.left 50, s.left becomes 0 and d.left 60.
    CiRect d(dst.top + s.top - src.top, dst.left + s.left - src.left, 0, 0);
    d.bottom = d.top + s.Height();
    d.right = d.left + s.Width();
    CiRect dc = d.Intersect(CiRect(0, 0, canvas->Height(), canvas->Width()));
    if (dc.IsEmpty()) return;
    CScreen &screen = CScreen::Get();
    CImage &pic = screen.Picture();
    CiRect desk = screen.Desktop();
    CiRect on = dc;
    on.Offset(canvas->Destination().left - desk.left, canvas->Destination().top - desk.top);
    CiRect onc = on.Intersect(pic.TotalArea());
    if (onc.IsEmpty()) return;
    // Added to a screen picture position, these give the source pixel. With s.left 5, d.left 20
    // and the canvas 100 pixels into the picture, on.left is 120 and dx is -115, so column 120
    // reads column 5.
    int32_t dx = s.left - d.left + dc.left - on.left, dy = s.top - d.top + dc.top - on.top;
    const size_t n = size_t(onc.Width());
    // A view over this very place of the screen picture (a transition drawn there) is shown as it stands.
    const bool inPlace = image.Row(onc.top + dy) + onc.left + dx == &pic.At(onc.left, onc.top) && image.Stride() == pic.Stride();
    if (!inPlace)
        for (int32_t y = onc.top; y < onc.bottom; ++y)
            PixelRows::CopyOpaque(image.Row(y + dy) + onc.left + dx, &pic.At(onc.left, y), n);
    onc.Offset(desk.left, desk.top);
    screen.PresentOnly(onc);
}

void FillToScreen(void *dest, const CiRect &rect, uint32_t rgb)
{
    CCanvas *canvas = ShownCanvas(dest);
    if (!canvas) return;
    CiRect r = rect.Intersect(CiRect(0, 0, canvas->Height(), canvas->Width()));
    CScreen &screen = CScreen::Get();
    CImage &pic = screen.Picture();
    CiRect desk = screen.Desktop();
    r.Offset(canvas->Destination().left - desk.left, canvas->Destination().top - desk.top);
    r = r.Intersect(pic.TotalArea());
    if (r.IsEmpty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::fill(&pic.At(r.left, y), &pic.At(r.left, y) + r.Width(), 0xFF000000u | (rgb & 0xFFFFFF));
    r.Offset(desk.left, desk.top);
    screen.PresentOnly(r);
}
