/*
 * Turns a picture's path into a CImage, with Decode doing the path checks and the reading for both
 * public functions. LoadPictureReduced hands over the size the reader produced, while LoadPicture
 * resamples when that differs from the fit. Both decode into a local image first, so out is
 * untouched when decoding fails.
 */
#include "pixwell/LoadPicture.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CPixwell_InternalRW.h"
#include "pixwell/PictureFit.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

// The file's picture, decoded no larger than a fit inside the box needs (0 x 0: whole).
long Decode(const std::string &path, CImage &decoded, int32_t wantW, int32_t wantH)
{
    CFileSp spec;
    if (spec.Set(path) != kNoErr) return KelvoSetError_(kErrBadData);
    const std::string posix = spec.PosixPath();
    // For an empty path access is not called and errno would be stale, so ENOENT is used instead.
    if (posix.empty() || access(posix.c_str(), R_OK) != 0) return KelvoSetError_(KelvoWinError_(posix.empty() ? ENOENT : errno));
    // A readable directory passes the access test, so the kind of file is checked separately.
    if (!IsRegularFile(posix)) return KelvoSetError_(kErrFileNotFound);
    std::unique_ptr<CImFile> reader(CPixwell_InternalRW::MakeReader(spec, 0));
    if (!reader) return KelvoSetError_(kErrBadData);
    // Has to be set before the picture is read.
    if (wantW > 0 || wantH > 0) reader->SetWantedSize(wantW, wantH);
    return CPixwell_InternalRW::ReadPicture(*reader, decoded);
}

} // namespace

long LoadPictureReduced(const std::string &path, CImage &out, int32_t boxW, int32_t boxH)
{
    CImage decoded;
    if (long rc = Decode(path, decoded, boxW, boxH)) return rc;
    out = std::move(decoded);
    out.ResetActiveArea();
    return kNoErr;
}

long LoadPicture(const std::string &path, CImage &out, int32_t wantW, int32_t wantH)
{
    const bool fit = wantW > 0 || wantH > 0;
    CImage decoded;
    long rc = Decode(path, decoded, wantW, wantH);
    if (rc != kNoErr) return rc;
    // A 1600 x 900 picture in an 800 x 600 box is bound by its width and becomes 800 x 450.
    C2iVector size = fit ? FitInside(decoded.Width(), decoded.Height(), wantW, wantH)
                         : C2iVector{decoded.Width(), decoded.Height()};
    if (size.x == decoded.Width() && size.y == decoded.Height()) {
        out = std::move(decoded);
        out.ResetActiveArea();
        return kNoErr;
    }
    if (out.Resize(size.x, size.y) != kNoErr) return KelvoSetError_(kErrMemory);
    out.usesAlpha = decoded.usesAlpha;
    return out.Resample(decoded, CImage::kFilterSmooth);
}
