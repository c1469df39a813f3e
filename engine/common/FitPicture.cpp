/*
 * Fits pictures into target areas with their aspect kept, and paints what is left around them. The
 * public fits share one path: FittedRect works out the rectangle through FitAspect, the picture is
 * resampled into it, and the border fill covers the strips between it and the former active area.
 * An image's active area is both the input and the clip of these steps, so the order in which it
 * is read, changed and restored matters.
 */
#include "engine/common/FitPicture.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CSgStSaver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Splits the word from its highest byte down: 0x11223344 gives 0x11, 0x22, 0x33, 0x44.
CImVector VectorOf(unsigned long word)
{
    return CImVector(uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word));
}

// Calls fill once for each non-empty strip, with the active area set to that strip; the saver puts
// the old area back at the end. For outer 640 x 480 with rows 60 to 420 active at full width, only
// rows 0 to 60 and 420 to 480 are filled.
template <class Fill>
void FillStrips(CImage *grid, const CiRect &outer, Fill fill)
{
    if (!grid) return;
    CSgStSaver saver(grid);
    const CiRect inner = grid->ActiveArea().Intersect(outer);
    auto strip = [&](const CiRect &r) {
        if (r.IsEmpty()) return;
        grid->SetActiveArea(r);
        fill();
    };
    // With no overlap there is nothing to spare, so the whole of outer is filled.
    if (inner.IsEmpty()) {
        strip(outer);
        return;
    }
    strip(CiRect(outer.top, outer.left, inner.top, outer.right));
    strip(CiRect(inner.bottom, outer.left, outer.bottom, outer.right));
    strip(CiRect(inner.top, outer.left, inner.bottom, inner.left));
    strip(CiRect(inner.top, inner.right, inner.bottom, outer.right));
}

enum class Border { kNone, kColour, kTiled };

long Fit(CImage *target, CImage *picture, Border border, unsigned long colour, const CImage *tile,
         CImage::EFilter filter)
{
    if (!target || !picture || !target->IsValid() || !picture->IsValid()) return kErrMemory;
    // Equal sizes need no resampling: the whole picture is copied, whatever its active area, and
    // no border is drawn. The saver restores the picture's own area and origin.
    if (target->Width() == picture->Width() && target->Height() == picture->Height()) {
        CSgStSaver keep(picture);
        picture->ResetActiveArea();
        picture->SetOrigin(0, 0);
        target->CopyIVs(*picture);
        return kNoErr;
    }
    // Taken before the active area is narrowed, since the border fill needs the original area as
    // its outer edge.
    const CiRect box = target->ActiveArea();
    const CiRect pa = picture->ActiveArea();
    CiRect fitted;
    long err = FittedRect(&fitted, box, pa.Width(), pa.Height());
    if (err != kNoErr) return err;
    // The 2-pixel floor can overhang a tiny box; nothing outside the box is touched.
    fitted = fitted.Intersect(box);
    if (fitted.IsEmpty()) return kNoErr;
    target->SetActiveArea(fitted);
    if (target->Resample(*picture, filter) != kNoErr) return kErrMemory;
    if (border == Border::kColour)
        FillBorderColour(target, colour, box);
    else if (border == Border::kTiled)
        FillBorderTiled(target, tile, box);
    return kNoErr;
}

} // namespace

long RoundHalfAway(float x)
{
    if (std::isnan(x)) return 0;
    // The half is added in double: in float, 0.49999997 + 0.5 would round up to 1 and give 1
    // instead of 0.
    const double v = x > 0 ? double(x) + 0.5 : double(x) - 0.5;
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    if (v <= lo) return long(std::numeric_limits<int32_t>::min());
    if (v >= hi) return long(std::numeric_limits<int32_t>::max());
    return long(v);
}

// Compares the width the aspect needs at full height with the width there is. For 640 x 480 and
// 1600 : 900 it needs about 853, so the height shrinks to 360; for 3 : 4 it needs 360, so the
// width shrinks to that.
long FitAspect(C2iVector *size, unsigned aw, unsigned ah)
{
    if (!size || aw == 0 || ah == 0) return kErrBadData;
    // Stored as a 32-bit float before the comparison, as the fit has always done.
    const float widthForHeight = float(aw) / float(ah) * float(size->y);
    if (widthForHeight >= float(size->x))
        size->y = int32_t(RoundHalfAway(float(size->x) * float(ah) / float(aw)));
    else
        size->x = int32_t(RoundHalfAway(widthForHeight));
    size->x = std::max(size->x, 2);
    size->y = std::max(size->y, 2);
    return kNoErr;
}

long FittedRect(CiRect *rect, const CiRect &box, int32_t pw, int32_t ph)
{
    if (!rect) return kErrBadData;
    *rect = CiRect();
    if (pw <= 0 || ph <= 0) return kErrBadData;
    C2iVector size{box.Width(), box.Height()};
    long err = FitAspect(&size, unsigned(pw), unsigned(ph));
    if (err != kNoErr) return err;
    // Both heights are halved separately, which decides odd cases: box height 8 and picture height
    // 5 give 4 - 2 = 2, not (8 - 5) / 2 = 1.
    const int32_t top = box.top + box.Height() / 2 - size.y / 2;
    CiRect r(top, box.left, top + size.y, box.left + size.x);
    r.CenterH(box);
    *rect = r;
    return kNoErr;
}

void FillBorderColour(CImage *grid, unsigned long colour)
{
    if (grid) FillBorderColour(grid, colour, grid->TotalArea());
}

void FillBorderColour(CImage *grid, unsigned long colour, const CiRect &outer)
{
    const CImVector v = VectorOf(colour);
    FillStrips(grid, outer, [&] { grid->SetIVs(v); });
}

void FillBorderTiled(CImage *grid, CImage *tile)
{
    if (grid) FillBorderTiled(grid, tile, grid->TotalArea());
}

void FillBorderTiled(CImage *grid, const CImage *tile, const CiRect &outer)
{
    if (!tile) return;
    FillStrips(grid, outer, [&] { grid->BlendTiledIVs(*tile, 255); });
}

// A null colour with fillBorder set fills with the word 0; it does not turn the border off.
long FitPicture(CImage *target, CImage *picture, bool fillBorder, const CImVector *colour,
                CImage::EFilter filter)
{
    return Fit(target, picture, fillBorder ? Border::kColour : Border::kNone, colour ? colour->Word() : 0,
               nullptr, filter);
}

// A null tile means no border at all.
long FitPictureTiled(CImage *target, CImage *picture, CImage *tile, CImage::EFilter filter)
{
    return Fit(target, picture, tile ? Border::kTiled : Border::kNone, 0, tile, filter);
}

long ScaleAndCentre(CImage *target, CImage *picture, const CImVector *colour, float scale)
{
    if (!target || !picture || !target->IsValid() || !picture->IsValid()) return kErrMemory;
    CSgStSaver keep(target);
    target->ResetActiveArea();
    // Filling comes before the check for an empty picture, so even that failure leaves the target
    // coloured.
    target->SetIVs(colour ? *colour : CImVector());
    const CiRect pa = picture->ActiveArea();
    if (pa.IsEmpty()) return kErrBadData;
    auto side = [&](int32_t n) {
        const double v = double(n) * double(scale);
        // Written as a negated test so that NaN ends as 0 along with zero and negative sizes; 301
        // at scale 0.5 is cut to 150.
        if (!(v > 0)) return int32_t(0);
        return int32_t(std::min(v, double(std::numeric_limits<int32_t>::max() / 2)));
    };
    CiRect r(0, 0, side(pa.Height()), side(pa.Width()));
    const CiRect whole = target->TotalArea();
    r.CenterH(whole);
    r.CenterV(whole);
    r = r.Intersect(whole);
    if (r.IsEmpty()) return kNoErr;
    target->SetActiveArea(r);
    return target->Resample(*picture, CImage::kFilterSmooth) == kNoErr ? kNoErr : kErrMemory;
}
