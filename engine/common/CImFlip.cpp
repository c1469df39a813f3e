/*
 * Turns, mirrors and fits a picture by a 2 x 2 matrix that is first rounded to one of eight cases.
 * An unturned picture is resampled straight into the destination; the others pass through the
 * scratch picture work_, which Render fills and then turns into place. A turn in place copies the
 * source to work_ unscaled, resizes the picture and writes the turned copy back, so no pixel is
 * blended. MakeOrientedImage turns the source directly into a new picture and leaves work_ alone.
 */
#include "engine/common/CImFlip.h"

#include "engine/common/FitPicture.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CSgStSaver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

// Entries far outside the eight cases (or not numbers) classify as no case; any value past 2 does.
int RoundEntry(float x)
{
    // The test is negated so that a NaN, which fails every comparison, returns here instead of
    // reaching the int conversion.
    if (!(std::fabs(x) < 1.0e6f)) return 1000000;
    return int(RoundHalfAway(x));
}

void FillAround(CImage &grid, const CiRect &outer, const CImVector &colour, const CImage *frame)
{
    if (frame)
        FillBorderTiled(&grid, frame, outer);
    else
        FillBorderColour(&grid, colour.Word(), outer);
}

struct Steps {
    int angle;
    bool mirror;
};

// The turn comes first and the mirroring second, and for quarter turns the order matters: rows AB,
// CD turned by 90 become CA, DB and then mirrored AC, BD, while mirroring first would give DB, CA,
// the result of kTurn270Mirror.
Steps StepsOf(EOrientation kind)
{
    switch (kind) {
    case EOrientation::kTurn90: return {90, false};
    case EOrientation::kTurn180: return {180, false};
    case EOrientation::kTurn270: return {270, false};
    case EOrientation::kMirror: return {0, true};
    case EOrientation::kTurn90Mirror: return {90, true};
    case EOrientation::kTurn180Mirror: return {180, true};
    case EOrientation::kTurn270Mirror: return {270, true};
    default: return {0, false};
    }
}

long FitOriented(CiRect *rect, const CiRect &container, const CiRect &picture, const C22Matrix &matrix,
                 bool turned)
{
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        *rect = CiRect();
        return kErrBadData;
    }
    bool quarter = IsQuarterTurned(matrix);
    C2iVector size{container.Width(), container.Height()};
    if (quarter)
        FitAspect(&size, unsigned(picture.Height()), unsigned(picture.Width()));
    else
        FitAspect(&size, unsigned(picture.Width()), unsigned(picture.Height()));
    // Up to here the size is the one seen on screen. A 400 x 300 picture turned in a 1024 x 768
    // container fits as 576 x 768, and the exchange gives 768 x 576, the size to resample to
    // before turning. In a tall container the exchanged rectangle can be wider than the container.
    if (quarter && !turned) std::swap(size.x, size.y);
    // Each half is rounded down by itself: a height of 5 in a container of 8 starts at 4 - 2 = 2,
    // leaving two rows above and one below.
    int32_t top = container.top + container.Height() / 2 - size.y / 2;
    int32_t left = container.left + container.Width() / 2 - size.x / 2;
    *rect = CiRect(top, left, top + size.y, left + size.x);
    return kNoErr;
}

} // namespace

EOrientation ClassifyOrientation(const C22Matrix &matrix)
{
    int a = RoundEntry(matrix.m00), b = RoundEntry(matrix.m01);
    int c = RoundEntry(matrix.m10), d = RoundEntry(matrix.m11);
    auto is = [&](int w, int x, int y, int z) { return a == w && b == x && c == y && d == z; };
    if (is(1, 0, 0, 1) || is(0, 0, 0, 0)) return EOrientation::kUnturned;
    if (is(0, 1, -1, 0)) return EOrientation::kTurn90;
    if (is(-1, 0, 0, -1)) return EOrientation::kTurn180;
    if (is(0, -1, 1, 0)) return EOrientation::kTurn270;
    if (is(-1, 0, 0, 1)) return EOrientation::kMirror;
    if (is(0, 1, 1, 0)) return EOrientation::kTurn90Mirror;
    if (is(1, 0, 0, -1)) return EOrientation::kTurn180Mirror;
    if (is(0, -1, -1, 0)) return EOrientation::kTurn270Mirror;
    return EOrientation::kNone;
}

// A matrix of no known case can count too: (0, 2, 1, 0) classifies as kNone, yet its rounded m00
// is 0.
bool IsQuarterTurned(const C22Matrix &matrix)
{
    // Taken literally, the m00 rule would make the all-zero matrix, which draws as unturned, give a
    // picture of exchanged sides with the copy cut off.
    return RoundEntry(matrix.m00) == 0 && ClassifyOrientation(matrix) != EOrientation::kUnturned;
}

long OrientedRect(CiRect *rect, const CiRect &container, const CiRect &picture, const C22Matrix &matrix)
{
    return FitOriented(rect, container, picture, matrix, false);
}

long TurnedOrientedRect(CiRect *rect, const CiRect &container, const CiRect &picture, const C22Matrix &matrix)
{
    return FitOriented(rect, container, picture, matrix, true);
}

CImFlip::CImFlip() { valid = 1; }

CImFlip::~CImFlip() { delete work_; }

long CImFlip::MakeWorkImage(int32_t width, int32_t height, bool exact)
{
    // work_ stays null until a valid picture exists, so a failure below leaves no stale pointer
    // for the destructor to delete again.
    delete work_;
    work_ = nullptr;
    // A square of the larger side has room for the fitted picture both before and after a quarter
    // turn: a 1024 x 768 destination gets 1024 x 1024.
    if (!exact) width = height = std::max(width, height);
    CImage *work = nullptr;
    try {
        work = new CImage(width, height);
    } catch (const std::bad_alloc &) {
        return kErrMemory;
    }
    if (!work->IsValid()) {
        delete work;
        return kErrMemory;
    }
    work_ = work;
    return kNoErr;
}

void CImFlip::Rotate(CImage *destination, const CImage &source, int angle)
{
    const CiRect sa = source.ActiveArea();
    const CiRect da = destination->ActiveArea();
    const int32_t sw = sa.Width(), sh = sa.Height();
    const bool quarter = angle == 90 || angle == 270;
    const int32_t tw = quarter ? sh : sw, th = quarter ? sw : sh;
    // A turned source of 1024 x 1024 on a 1024 x 768 destination gives oy = 128, so its rows 128
    // to 895 are copied. The offsets go negative when the destination is larger, and the margin is
    // then skipped and keeps its old pixels.
    const int32_t ox = (tw - da.Width()) / 2, oy = (th - da.Height()) / 2;
    for (int32_t dy = 0; dy < da.Height(); ++dy) {
        int32_t ty = dy + oy;
        if (ty < 0 || ty >= th) continue;
        for (int32_t dx = 0; dx < da.Width(); ++dx) {
            int32_t tx = dx + ox;
            if (tx < 0 || tx >= tw) continue;
            int32_t x, y;
            switch (angle) {
            // With a source 3 wide and 2 high, the turned picture's top left pixel reads x = 0, y
            // = 1, the source's bottom left, which makes the turn clockwise.
            case 90: x = ty; y = sh - 1 - tx; break;
            case 180: x = sw - 1 - tx; y = sh - 1 - ty; break;
            case 270: x = sw - 1 - ty; y = tx; break;
            default: x = tx; y = ty; break;
            }
            destination->At(da.left + dx, da.top + dy) = source.At(sa.left + x, sa.top + y);
        }
    }
}

void CImFlip::Flip(CImage *picture)
{
    const CiRect a = picture->ActiveArea();
    if (a.IsEmpty()) return;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        uint32_t *row = &picture->At(0, y);
        std::reverse(row + a.left, row + a.right);
    }
}

long CImFlip::ResampleCentred(CImage *destination, const CImage &source, const CImVector &colour,
                              const CImage *frame)
{
    const CiRect box = destination->ActiveArea();
    const CiRect sa = source.ActiveArea();
    if (sa.Width() <= 0 || sa.Height() <= 0) return kErrBadData;
    C2iVector size{box.Width(), box.Height()};
    FitAspect(&size, unsigned(sa.Width()), unsigned(sa.Height()));
    CiRect fitted(box.top, box.left, box.top + size.y, box.left + size.x);
    fitted.CenterV(box);
    fitted.CenterH(box);
    // The 2-pixel floor may overhang a tiny box; what lies outside the active area stays untouched.
    fitted = fitted.Intersect(box);

    CSgStSaver saver(destination);
    destination->SetActiveArea(fitted);
    if (destination->Resample(source, CImage::kFilterSmooth) != kNoErr) return kErrMemory;
    FillAround(*destination, box, colour, frame);
    return kNoErr;
}

long CImFlip::ResampleOriented(const CImage &destination, const CImage &source, const C22Matrix &matrix,
                               const CImVector &colour, const CImage *frame)
{
    CiRect fitted;
    // Only the size of this rectangle matters: its position belongs to the destination, so it is
    // centred anew in the work square.
    long err = OrientedRect(&fitted, destination.ActiveArea(), source.ActiveArea(), matrix);
    if (err != kNoErr) return err;
    const CiRect whole = work_->TotalArea();
    fitted.CenterH(whole);
    fitted.CenterV(whole);
    fitted = fitted.Intersect(whole);

    // Rotate reads the work picture through its active area, so the narrowing below must end with
    // this call; if it lasted, the border would not be copied.
    CSgStSaver saver(work_);
    work_->SetActiveArea(fitted);
    if (work_->Resample(source, CImage::kFilterSmooth) != kNoErr) return kErrMemory;
    // The border is filled before the turn, so a tiled frame is turned and mirrored together with
    // the picture.
    FillAround(*work_, whole, colour, frame);
    return kNoErr;
}

long CImFlip::Render(CImage *destination, CImage *source, const CImVector &colour, const C22Matrix &matrix,
                     CImage *frame)
{
    if (!destination || !source || !destination->IsValid() || !source->IsValid()) return kErrMemory;
    const EOrientation kind = ClassifyOrientation(matrix);
    if (kind == EOrientation::kNone) return kNoErr;
    const bool inPlace = destination == source;

    if (kind == EOrientation::kUnturned) {
        // Fitting a picture into its own active area changes nothing.
        if (inPlace) return kNoErr;
        if (source->ActiveArea().IsEmpty()) return kErrBadData;
        if (destination->ActiveArea().IsEmpty()) return kNoErr;
        return ResampleCentred(destination, *source, colour, frame);
    }

    const Steps steps = StepsOf(kind);
    if (inPlace) {
        const CiRect sa = source->ActiveArea();
        long err = MakeWorkImage(sa.Width(), sa.Height(), true);
        if (err != kNoErr) return err;
        // Same size, so a straight copy: a resample would smooth, and turns in place must be lossless.
        Rotate(work_, *source, 0);
        const bool quarter = steps.angle == 90 || steps.angle == 270;
        // The source has to be in work_ by now, because this resizes that same picture. A 400 x
        // 300 active area turned by 90 makes it 300 x 400, and whatever lay outside the area is
        // dropped.
        if (destination->Resize(quarter ? sa.Height() : sa.Width(), quarter ? sa.Width() : sa.Height()) != kNoErr)
            return kErrMemory;
        destination->ResetActiveArea();
        destination->SetOrigin(0, 0);
    } else {
        const CiRect da = destination->ActiveArea();
        if (source->ActiveArea().IsEmpty()) return kErrBadData;
        if (da.IsEmpty()) return kNoErr;
        long err = MakeWorkImage(da.Width(), da.Height(), false);
        if (err != kNoErr) return err;
        err = ResampleOriented(*destination, *source, matrix, colour, frame);
        if (err != kNoErr) return err;
    }
    Rotate(destination, *work_, steps.angle);
    if (steps.mirror) Flip(destination);
    return kNoErr;
}

long CImFlip::MakeOrientedImage(CImage **picture, const CImage *source, const C22Matrix &matrix)
{
    if (!picture) return kErrMemory;
    *picture = nullptr;
    if (!source || !source->IsValid()) return kErrMemory;
    const CiRect sa = source->ActiveArea();
    const bool quarter = IsQuarterTurned(matrix);
    CImage *made = nullptr;
    try {
        made = new CImage(quarter ? sa.Height() : sa.Width(), quarter ? sa.Width() : sa.Height());
    } catch (const std::bad_alloc &) {
        return kErrMemory;
    }
    if (!made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    const EOrientation kind = ClassifyOrientation(matrix);
    // For kNone the new picture is handed over with nothing copied into it, and the call still
    // succeeds. kUnturned goes through with an angle of 0, a plain copy of the active area.
    if (kind != EOrientation::kNone) {
        const Steps steps = StepsOf(kind);
        Rotate(made, *source, steps.angle);
        if (steps.mirror) Flip(made);
    }
    *picture = made;
    return kNoErr;
}
