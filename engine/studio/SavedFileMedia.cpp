/*
 * Puts a picture or a linked file into a show's media folder and gives back a link to the copy.
 * Both ways get a name from the show first, write the file next and come to LinkToCopy last, so a
 * failure at any step leaves the caller's link unchanged.
 */
#include "engine/studio/SavedFileMedia.h"

#include "engine/common/CSavedFile.h"

#include "engine/studio/CImLinkMgr.h"
#include "engine/common/FitPicture.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <memory>
#include <new>

namespace {

// The new file becomes a link of the global table, handed to the caller.
long LinkToCopy(CImLink *&link, const CFileSp &copy)
{
    CImLinkMgr *manager = GetImLinkMgr();
    if (!manager) return kErrMemory;
    // The link is acquired into a local, so the caller's pointer changes only on success.
    CImLink *made = nullptr;
    if (long rc = manager->AcquireOne(made, copy)) return rc;
    link = made;
    return kNoErr;
}

} // namespace

long SavePictureToMedia(CSavedFile &show, CImLink *&link, CImLink *picture)
{
    if (!picture) return kErrBadData;
    CFileSp spec;
    if (long rc = show.MakeMediaName(spec, picture->FileSpec(), 1)) return rc;
    // The target's size comes from the header; the picture is then decoded no larger than the target needs.
    int32_t w = 0, h = 0;
    const C2iVector declared = picture->ImageSize();
    // A declared size such as 0 x 600 leaves sized false; the picture is then loaded whole and
    // measured after decoding.
    const bool sized =
        declared.x > 0 && declared.y > 0 && CSavedFile::MediaPictureSize(declared.x, declared.y, w, h) == kNoErr;
    CImage *loaded = nullptr;
    if (long rc = sized ? LoadLinkImageReduced(loaded, picture, 1, w, h) : LoadLinkImage(loaded, picture)) return rc;
    // The loaded picture is ours from here and is freed on each return below.
    std::unique_ptr<CImage> source(loaded);
    if (!source || !source->IsValid()) return kErrMemory;
    if (!sized)
        if (long rc = CSavedFile::MediaPictureSize(source->Width(), source->Height(), w, h)) return rc;
    std::unique_ptr<CImage> target(new (std::nothrow) CImage(w, h));
    if (!target || !target->IsValid()) return kErrMemory;
    const CImVector black{};
    if (long rc = FitPicture(target.get(), source.get(), true, &black, CImage::kFilterSmooth)) return rc;
    target->ResetActiveArea();

    CPixwell_SaveImageParams params;
    CPixwell_SaveImage::Construct_SaveImageParams(params, 0);
    params.image = target.get();
    params.spec = spec;
    params.bitDepth = 32;
    params.hdpi = params.vdpi = 72.0f;
    params.fileType = FourCC("JPEG");
    params.option = 3;
    if (long rc = CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(params)) return rc;
    // The link is made only after the save has reported success.
    return LinkToCopy(link, spec);
}

long CopyLinkToMedia(CSavedFile &show, CImLink *&link, CImLink *source)
{
    if (!source) return kErrBadData;
    CFileSp spec;
    if (long rc = show.MakeMediaName(spec, source->FileSpec(), 0)) return rc;
    // The target comes first and the source second.
    if (long rc = ::CopyFile(spec, source->FileSpec())) return rc;
    return LinkToCopy(link, spec);
}
