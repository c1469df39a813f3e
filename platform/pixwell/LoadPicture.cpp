#include "pixwell/LoadPicture.h"

#include "kelvo/core/ResultCodes.h"
#include "pixwell/CPixwell_InternalRW.h"
#include "pixwell/PictureFit.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

long LoadPicture(const std::string &path, CImage &out, int32_t wantW, int32_t wantH)
{
    CFileSp spec;
    if (spec.Set(path) != kNoErr) return KelvoSetError_(kErrBadData);
    const std::string posix = spec.PosixPath();
    if (posix.empty() || access(posix.c_str(), R_OK) != 0) return KelvoSetError_(KelvoWinError_(posix.empty() ? ENOENT : errno));
    std::unique_ptr<CImFile> reader(CPixwell_InternalRW::MakeReader(spec, 0));
    if (!reader) return KelvoSetError_(kErrBadData);
    const bool fit = wantW > 0 || wantH > 0;
    if (fit) reader->SetWantedSize(wantW, wantH);
    CImage decoded;
    long rc = CPixwell_InternalRW::ReadPicture(*reader, decoded);
    if (rc != kNoErr) return rc;
    reader.reset();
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
