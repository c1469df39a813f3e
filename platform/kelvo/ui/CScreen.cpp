#include "kelvo/ui/CScreen.h"

#include "kelvo/backend/CBackend.h"
#include "kelvo/ui/CCanvas.h"

#include <algorithm>

namespace {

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
    Remove(canvas);
    canvases_.push_back(canvas);
}

bool CScreen::Contains(const CCanvas *canvas) const
{
    return std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end();
}

void CScreen::Fit()
{
    CiRect desk = Desktop();
    if (desk == pictureDesk_ && picture_.Width() == desk.Width() && picture_.Height() == desk.Height()) return;
    pictureDesk_ = desk;
    picture_ = CImage(std::max(0, desk.Width()), std::max(0, desk.Height()));
    std::fill(picture_.Pixels(), picture_.Pixels() + size_t(picture_.Width()) * size_t(picture_.Height()), 0xFF000000u);
}

CImage &CScreen::Picture()
{
    Fit();
    return picture_;
}

void CScreen::ComposeAndPresent(const CiRect &desktopArea)
{
    Fit();
    CiRect area = desktopArea.Intersect(pictureDesk_);
    if (area.IsEmpty()) return;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t *row = &picture_.At(area.left - pictureDesk_.left, y - pictureDesk_.top);
        std::fill(row, row + area.Width(), 0xFF000000u);
    }
    for (CCanvas *c : canvases_) {
        if (!c->Visible()) continue;
        CiRect part = area.Intersect(c->Destination());
        if (part.IsEmpty()) continue;
        const CImage &back = c->BackBuffer();
        for (int32_t y = part.top; y < part.bottom; ++y) {
            int32_t by = y - c->Destination().top;
            if (by < 0 || by >= back.Height()) continue;
            for (int32_t x = part.left; x < part.right; ++x) {
                int32_t bx = x - c->Destination().left;
                if (bx < 0 || bx >= back.Width()) continue;
                // The back buffer's alpha is not shown.
                picture_.At(x - pictureDesk_.left, y - pictureDesk_.top) = back.At(bx, by) | 0xFF000000u;
            }
        }
    }
    PresentOnly(area);
}

void CScreen::PresentOnly(const CiRect &desktopArea)
{
    Fit();
    CiRect area = desktopArea.Intersect(pictureDesk_);
    if (area.IsEmpty()) return;
    ++presents_;
    if (CBackend *b = CBackend::Get()) {
        area.Offset(-pictureDesk_.left, -pictureDesk_.top);
        b->Present(picture_.Pixels(), picture_.Width(), picture_.Height(), picture_.Width(), area);
    }
}
