/*
 * Paints a caller-owned picture over the canvas's plain background, ignoring the picture's alpha.
 */
#include "kelvo/ui/CImCanvas.h"

#include "kelvo/core/ResultCodes.h"

long CImCanvas::SetImage(CImage *image, int, int, int)
{
    image_ = image;
    Invalidate(nullptr);
    return kNoErr;
}

void CImCanvas::PaintBackground(const CiRect &area)
{
    CCanvas::PaintBackground(area);
    if (!image_) return;
    CImage &back = BackBuffer();
    // Clipping to both pictures keeps At in range when their sizes differ.
    CiRect a = area.Intersect(back.TotalArea()).Intersect(image_->TotalArea());
    for (int32_t y = a.top; y < a.bottom; ++y)
        for (int32_t x = a.left; x < a.right; ++x) back.At(x, y) = image_->At(x, y) | 0xFF000000u;
}
