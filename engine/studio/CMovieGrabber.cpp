/*
 * Opens an AVI movie and turns single frames into pictures. The constructor resolves the spec and
 * calls Open, which records the size, last frame and duration that the other methods rely on, so
 * validity must be checked first. GrabFrame makes a picture of the movie's size and has
 * DecodeFrameInto fill it; DecodeFrameInto also serves targets of other sizes.
 */
#include "engine/studio/CMovieGrabber.h"

#include "engine/studio/CBitMapRead.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

std::string NameWithoutFolderAndExtension(const CFileSp &spec)
{
    std::string leaf = spec.LeafName();
    // Cuts at the last dot only, so "clip.part.avi" gives "clip.part".
    size_t dot = leaf.find_last_of('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

} // namespace

CMovieGrabber::CMovieGrabber(const CFileSp &spec) : spec_(new (std::nothrow) CFileSp(spec))
{
    if (!spec_) return;
    if (CSavedFile *show = GetSavedFile()) {
        CFileSp resolved;
        // When the reference cannot be resolved, the spec as given is still tried.
        if (show->ResolveReference(resolved, spec) == kNoErr) *spec_ = resolved;
    }
    if (Open(spec_->Text()) == kNoErr) valid = 1;
}

CMovieGrabber::~CMovieGrabber() { frames_.Close(); }

long CMovieGrabber::Open(const char *path)
{
    messageNumber_ = 0;
    messageDetail_.clear();
    CFileSp spec;
    // A null path or one the spec refuses is treated like a missing file and gets the same
    // message.
    const long opened = path && spec.Set(path) == kNoErr ? frames_.Open(spec.PosixPath()) : kErrFileNotFound;
    if (opened == kErrFileNotFound || opened == kErrAccess) {
        messageNumber_ = 18;
        return KelvoSetError_(kErrBadData);
    }
    if (opened != kNoErr) {
        // The service does not tell a missing video stream from a missing decoder: both refuse the frames.
        messageNumber_ = 20;
        messageDetail_ = NameWithoutFolderAndExtension(spec);
        return KelvoSetError_(kErrBadData);
    }
    const vornos::CMovieInfo &info = frames_.Info();
    if (info.width <= 0 || info.height <= 0) {
        messageNumber_ = 19;
        frames_.Close();
        return KelvoSetError_(kErrBadData);
    }
    width_ = info.width;
    height_ = info.height;
    depth_ = 24;
    start_ = 0;
    position_ = start_;
    // A stream without frames gives -1, which DecodeFrameInto refuses.
    lastFrame_ = info.frameCount - 1;
    // From the video stream alone, in 64 bits; a rate of 0 gives 0.
    duration_ = info.lengthSixtieths;
    return kNoErr;
}

long CMovieGrabber::FrameRect(CiRect &rect) const
{
    rect = CiRect(0, 0, height_, width_);
    return kNoErr;
}

long CMovieGrabber::GrabFrame(CImage **out, float fraction)
{
    if (!out) return KelvoSetError_(kErrBadData);
    *out = nullptr;
    auto *picture = new (std::nothrow) CImage(width_, height_);
    if (!picture || !picture->IsValid()) {
        delete picture;
        return KelvoSetError_(kErrMemory);
    }
    if (long rc = DecodeFrameInto(fraction, picture)) {
        delete picture;
        return rc;
    }
    *out = picture;
    return kNoErr;
}

long CMovieGrabber::DecodeFrameInto(float fraction, CImage *target)
{
    if (!target || !frames_.IsOpen() || lastFrame_ < 0) return KelvoSetError_(kErrMemory);
    // Counted from the stream's start, and never outside it whatever fraction comes in.
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(double(fraction), 0.0, 1.0);
    // The product is cut to a whole frame: with lastFrame_ at 100, 0.5 gives frame 50, 0.999 gives
    // 99, and the last frame needs 1.
    position_ = start_ + int64_t(double(lastFrame_) * f);
    std::vector<uint8_t> dib;
    if (frames_.GetFrameDib(position_ - start_, dib) != kNoErr || dib.empty()) return KelvoSetError_(kErrMemory);
    CBitMapRead reader(dib.data(), dib.size());
    if (!reader.IsValid()) return KelvoSetError_(kErrMemory);
    CImage *frame = nullptr;
    if (long rc = reader.ToImage(&frame)) return rc;
    // A 320 by 240 frame in a 640 by 480 target lands at left 160, top 120. The rest of the target
    // is not cleared here, so a caller that needs a plain border must fill it first.
    CiRect r = frame->TotalArea();
    const CiRect against(0, 0, target->Height(), target->Width());
    r.CenterV(against);
    r.CenterH(against);
    frame->SetOrigin(r.left, r.top);
    if (frame->IsValid()) target->CopyIVs(*frame);
    delete frame;
    return kNoErr;
}
