#include "engine/studio/CImPage.h"

#include "engine/common/CImFlip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/FitPicture.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <memory>

CImPage::CImPage(CImLink *link_, const char *transitionName_, float speed) : link(link_)
{
    valid = link && link->IsValid();
    if (valid) TakeTransition(transitionName_, speed);
}

long CImPage::Render(CImage *target, float progress, bool in)
{
    (void)progress;
    (void)in;
    if (!target || !target->IsValid()) return kErrMemory;
    if (!link) return kErrFileNotFound;
    target->ResetActiveArea();

    const long m00 = RoundHalfAway(matrix.m00), m01 = RoundHalfAway(matrix.m01);
    const long m10 = RoundHalfAway(matrix.m10), m11 = RoundHalfAway(matrix.m11);
    const bool zero = m00 == 0 && m01 == 0 && m10 == 0 && m11 == 0;
    const bool identity = m00 == 1 && m01 == 0 && m10 == 0 && m11 == 1;

    CImage *loaded = nullptr;
    // Decoded no larger than the page needs; a square box of the longer side covers a turned page too.
    const int32_t side = std::max(target->Width(), target->Height());
    // Off the main thread a moved file is only read, never relinked: the link table is the main thread's.
    long err = LoadLinkImageReduced(loaded, link, CAppl::IsMainThread() ? 1 : 0, side, side);
    std::unique_ptr<CImage> picture(loaded);
    if (err != kNoErr) {
        NoteProblem(kStrPageNotRead, link->FileSpec().LeafName());
        return err;
    }
    if (!picture || !picture->IsValid()) return kErrMemory;

    const CImVector black(255, 0, 0, 0);
    if (!zero && !identity) {
        CImFlip flip;
        return flip.Render(target, picture.get(), black, matrix, nullptr);
    }
    if (unsigned(picture->Width()) < 640u && unsigned(picture->Height()) < 480u) {
        target->SetIVs(0);
        picture->ResetActiveArea();
        picture->SetOrigin((target->Width() - picture->Width()) / 2, (target->Height() - picture->Height()) / 2);
        target->CopyIVs(*picture);
        return kNoErr;
    }
    err = FitPicture(target, picture.get(), true, &black, CImage::kFilterSmooth);
    // The fit leaves the fitted rectangle active; whoever shows the page expects all of it.
    target->ResetActiveArea();
    return err;
}
