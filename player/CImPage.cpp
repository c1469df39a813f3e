#include "player/CImPage.h"

#include "engine/common/CImFlip.h"
#include "engine/common/FitPicture.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CImLink.h"
#include "player/JpegPictures.h"

#include <algorithm>
#include <memory>

namespace player {

CImPage::CImPage(const CImLink *link, const CFilePath &show, const C22Matrix &matrix_, const char *transitionName_,
                 float speed)
    : showSpec(show), matrix(matrix_)
{
    valid = link && link->IsValid();
    if (!valid) return;
    fileSpec = link->Path();
    TakeTransition(transitionName_, speed);
}

long CImPage::LoadImage(CImage *&picture, int32_t boxW, int32_t boxH)
{
    const CFileSp file = fileSpec, show = showSpec;
    return LoadJpegImage(picture, file, showSpec.IsEmpty() ? nullptr : &show, boxW, boxH);
}

long CImPage::Render(CImage *target, float progress, bool in)
{
    (void)progress;
    (void)in;
    if (!target || !target->IsValid()) return kErrMemory;
    target->ResetActiveArea();
    CImage *loaded = nullptr;
    // Decoded no larger than the page needs; a square box of the longer side covers a turned page too.
    const int32_t side = std::max(target->Width(), target->Height());
    long err = LoadImage(loaded, side, side);
    std::unique_ptr<CImage> picture(loaded);
    if (err != kNoErr) return err;
    if (!picture || !picture->IsValid()) return kErrMemory;
    picture->ResetActiveArea();

    const CImVector black(255, 0, 0, 0);
    if (ClassifyOrientation(matrix) != EOrientation::kUnturned) {
        // The turned fit fills its border with the colour: the player has no tiled frame.
        target->SetIVs(black);
        CImFlip flip;
        err = flip.Render(target, picture.get(), black, matrix, nullptr);
    } else {
        err = FitPicture(target, picture.get(), true, &black, CImage::kFilterSmooth);
    }
    // The fit leaves the fitted rectangle active; whoever shows the page expects all of it.
    target->ResetActiveArea();
    return err;
}

}  // namespace player
