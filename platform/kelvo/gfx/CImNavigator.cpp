/*
 * Holds a picture for the navigator's lifetime and finds the first pixel of the clipped area. The
 * destructor gives back only a hold that was obtained.
 */
#include "kelvo/gfx/CImNavigator.h"

#include "kelvo/core/ResultCodes.h"

CImNavigator::CImNavigator(CImage *picture, const CiRect *area, int, int, ErrorProc onError) : picture_(picture)
{
    if (!picture_ || !picture_->IsValid() || !(held_ = picture_->Hold())) {
        error_ = KelvoSetError_(kErrMemory);
        if (onError) onError(error_, nullptr);
        return;
    }
    CiRect r = area ? area->Intersect(picture_->TotalArea()) : picture_->TotalArea();
    rowBytes_ = picture_->StrideBytes();
    // An empty area is no error: size stays 0 and FirstPixel() null.
    if (r.IsEmpty()) return;
    width_ = r.Width();
    height_ = r.Height();
    first_ = &picture_->At(r.left, r.top);
}

CImNavigator::~CImNavigator()
{
    if (held_) picture_->Release();
}
