/*
 * Chooses where a transition draws its frames. Aim asks Place for the page's address inside the
 * screen picture; if it gets one and both source pictures can be had opaque, view_ covers the
 * screen memory itself, otherwise it covers the page. After each step Recheck asks Place again
 * and, if the answer has changed, turns view_ back to the page until the next Aim.
 */
#include "kelvo/ui/CScreenOutput.h"

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CScreen.h"
#include "kelvo/gfx/PixelRows.h"

#include <algorithm>

namespace {

uint64_t g_stepsOnScreen = 0;   // main thread only

}  // namespace

uint64_t CScreenOutput::StepsOnScreen() { return g_stepsOnScreen; }

uint32_t *CScreenOutput::Place(int32_t &stride) const
{
    auto *canvas = static_cast<CCanvas *>(dest_);
    CScreen &screen = CScreen::Get();
    if (!page_ || !canvas || !screen.Contains(canvas) || !canvas->Visible() || canvas->ScreenHeld()) return nullptr;
    const CiRect onCanvas(topLeft_.y, topLeft_.x, topLeft_.y + page_->Height(), topLeft_.x + page_->Width());
    if (onCanvas.IsEmpty() || onCanvas.Intersect(CiRect(0, 0, canvas->Height(), canvas->Width())) != onCanvas)
        return nullptr;
    CiRect onDesk = onCanvas;
    onDesk.Offset(canvas->Destination().left, canvas->Destination().top);
    const auto &order = screen.Canvases();
    // The Contains test above guarantees that find succeeds, so the + 1 stays within the list; the
    // canvases after this one are drawn over it.
    for (auto above = std::find(order.begin(), order.end(), canvas) + 1; above < order.end(); ++above)
        if ((*above)->Visible() && !(*above)->Destination().Intersect(onDesk).IsEmpty()) return nullptr;
    CImage &picture = screen.Picture();
    const CiRect desk = screen.Desktop();
    CiRect onPicture = onDesk;
    onPicture.Offset(-desk.left, -desk.top);
    if (onPicture.Intersect(picture.TotalArea()) != onPicture) return nullptr;
    stride = picture.Stride();
    return &picture.At(onPicture.left, onPicture.top);
}

void CScreenOutput::AimAtPage()
{
    onScreen_ = false;
    first_ = nullptr;
    view_.View(*page_);
}

CImage *CScreenOutput::Opaque(CImage &picture, CImage &copy)
{
    if (picture.IsOpaque()) return &picture;
    // The copy's memory is reused while the size matches. A failed resize gives null, which sends
    // Aim to the page.
    if ((copy.Width() != picture.Width() || copy.Height() != picture.Height()) &&
        copy.Resize(picture.Width(), picture.Height()) != 0)
        return nullptr;
    for (int32_t y = 0; y < picture.Height(); ++y) PixelRows::CopyOpaque(picture.Row(y), copy.Row(y), size_t(picture.Width()));
    copy.ResetActiveArea();
    copy.SetOrigin(0, 0);
    return &copy;
}

void CScreenOutput::Aim(CImage &page, CImage &from, CImage &to, void *dest, C2iVector topLeft, bool allowed)
{
    page_ = &page;
    from_ = &from;
    to_ = &to;
    dest_ = dest;
    topLeft_ = topLeft;
    view_.SetOrigin(0, 0);
    // Each step runs only if the one before gave a result, so a null anywhere ends in AimAtPage
    // with from_ and to_ still the caller's pictures.
    first_ = allowed ? Place(stride_) : nullptr;
    CImage *opaqueFrom = first_ ? Opaque(from, opaqueFrom_) : nullptr;
    CImage *opaqueTo = opaqueFrom ? Opaque(to, opaqueTo_) : nullptr;
    if (!opaqueTo || !view_.View(first_, page.Width(), page.Height(), stride_)) {
        AimAtPage();
        return;
    }
    from_ = opaqueFrom;
    to_ = opaqueTo;
    onScreen_ = true;
}

void CScreenOutput::Recheck(bool allowed)
{
    if (!onScreen_) return;
    ++g_stepsOnScreen;
    int32_t stride = 0;
    // A canvas moved on the desktop gives another address, and a picture of another width can give
    // another stride.
    if (!allowed || Place(stride) != first_ || stride != stride_) AimAtPage();
}
