/*
 * Keeps an ordered list of canvases and paints them, later ones over earlier ones, into one
 * desktop-sized picture. Composing and presenting both run Fit first, which rebuilds the picture
 * when the desktop has changed, then clip the wanted area and hand it to the back end if there is
 * one. The picture is the back end's kept frame or, lacking that, a member, and Target chooses
 * between them anew on every call. The canvas pointers are borrowed, so a canvas has to be removed
 * before it dies.
 */
#include "kelvo/ui/CScreen.h"

#include "kelvo/backend/CBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/gfx/PixelRows.h"

#include <algorithm>

namespace {

// CiRect takes top, left, bottom, right, so this is 1024 wide and 768 high.
CiRect gFallback(0, 0, 768, 1024);

}  // namespace

CScreen &CScreen::Get()
{
    static CScreen screen;
    return screen;
}

CiRect CScreen::Desktop() const
{
    CBackend *b = CBackend::Get();
    return b ? b->Desktop() : gFallback;
}

void CScreen::SetFallbackDesktop(const CiRect &rect) { gFallback = rect; }

void CScreen::Add(CCanvas *canvas)
{
    if (!Contains(canvas)) canvases_.push_back(canvas);
}

void CScreen::Remove(CCanvas *canvas) { canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end()); }

void CScreen::ToFront(CCanvas *canvas)
{
    // Remove ignores a pointer it does not find, so a canvas not listed yet is simply added.
    Remove(canvas);
    canvases_.push_back(canvas);
}

bool CScreen::Contains(const CCanvas *canvas) const
{
    return std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end();
}

CImage &CScreen::Target()
{
    CBackend *b = CBackend::Get();
    CImage *kept = b ? b->KeptFrame() : nullptr;
    return kept ? *kept : picture_;
}

void CScreen::Fit()
{
    CiRect desk = Desktop();
    CImage &pic = Target();
    // The origin counts as well as the size: pixel (0, 0) stands for the desktop's corner, so a
    // moved desktop needs a fresh picture too.
    if (desk == pictureDesk_ && pic.Width() == desk.Width() && pic.Height() == desk.Height()) return;
    pictureDesk_ = desk;
    pic = CImage(std::max(0, desk.Width()), std::max(0, desk.Height()));
    std::fill(pic.Pixels(), pic.Pixels() + size_t(pic.Width()) * size_t(pic.Height()), 0xFF000000u);
}

CImage &CScreen::Picture()
{
    Fit();
    return Target();
}

void CScreen::ComposeAndPresent(const CiRect &desktopArea)
{
    Fit();
    CImage &pic = Target();
    CiRect area = desktopArea.Intersect(pictureDesk_);
    if (area.IsEmpty()) return;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t *row = &pic.At(area.left - pictureDesk_.left, y - pictureDesk_.top);
        std::fill(row, row + area.Width(), 0xFF000000u);
    }
    for (CCanvas *c : canvases_) {
        if (!c->Visible()) continue;
        CiRect part = area.Intersect(c->Destination());
        if (part.IsEmpty()) continue;
        const CImage &back = c->BackBuffer();
        // Only where the back buffer has pixels; its alpha is not shown.
        CiRect onBack = part;
        // From desktop to back-buffer co-ordinates: with the canvas at left 100, desktop column
        // 130 is back-buffer column 30.
        onBack.Offset(-c->Destination().left, -c->Destination().top);
        onBack = onBack.Intersect(back.TotalArea());
        if (onBack.IsEmpty()) continue;
        for (int32_t by = onBack.top; by < onBack.bottom; ++by) {
            const int32_t x = onBack.left + c->Destination().left - pictureDesk_.left;
            const int32_t y = by + c->Destination().top - pictureDesk_.top;
            PixelRows::CopyOpaque(back.Row(by) + onBack.left, &pic.At(x, y), size_t(onBack.Width()));
        }
    }
    PresentOnly(area);
}

void CScreen::PresentOnly(const CiRect &desktopArea)
{
    Fit();
    const CImage &pic = Target();
    CiRect area = desktopArea.Intersect(pictureDesk_);
    if (area.IsEmpty()) return;
    // Counted even when no back end takes the picture.
    ++presents_;
    if (CBackend *b = CBackend::Get()) {
        area.Offset(-pictureDesk_.left, -pictureDesk_.top);
        b->Present(pic.Pixels(), pic.Width(), pic.Height(), pic.Stride(), area);
    }
}
