#include "effects/PrintPictureSource.h"

#include "engine/common/CImFlip.h"
#include "engine/studio/CImLinkMgr.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/PrintPage.h"

namespace {

long SlidePicture(CImLink *link, const C22Matrix &matrix, int32_t boxW, int32_t boxH, CImage *&out)
{
    out = nullptr;
    // Decoded to fit the box as it lies before the turn, so that once turned it fits the box.
    const bool quarter = IsQuarterTurned(matrix);
    CImage *picture = nullptr;
    if (long rc = LoadLinkImage(picture, link, 1, quarter ? boxH : boxW, quarter ? boxW : boxH)) return rc;
    if (!picture || !picture->IsValid()) {
        delete picture;
        return kErrBadData;
    }
    CImFlip flip;
    if (flip.IsValid())
        if (long rc = flip.Render(picture, picture, CImVector(255, 255, 255, 255), matrix, nullptr)) {
            delete picture;
            return rc;
        }
    picture->SetIVsA(255);
    out = picture;
    return kNoErr;
}

} // namespace

void InstallPrintPictureSource() { SetPrintPictureProc(SlidePicture); }
void RemovePrintPictureSource() { SetPrintPictureProc(nullptr); }
