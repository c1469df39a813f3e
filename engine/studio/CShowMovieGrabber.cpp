/*
 * Presents a movie file as a still picture. The constructor opens the file and marks the reader
 * valid only if that succeeds; ReadHeader then opens its own CMovieGrabber on the same spec for
 * the frame size and, unless only the header is wanted, the picture at position 0.
 */
#include "engine/studio/CShowMovieGrabber.h"

#include "engine/studio/CMovieGrabber.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"

#include <memory>
#include <new>

CShowMovieGrabber::CShowMovieGrabber(const CFileSp &spec_, long value_) : CShowReader(spec_, value_)
{
    file_ = new (std::nothrow) CFile(spec_);
    if (!file_ || file_->Open(1) != kNoErr) return;
    fileType = FourCC("AVI ");
    fileOpen = 1;
    readerValid = 1;
    valid = 1;
}

CShowMovieGrabber::~CShowMovieGrabber()
{
    if (file_ && fileOpen) file_->Close();
    delete file_;
}

long CShowMovieGrabber::ReadHeader(uint8_t headerOnly_)
{
    if (!readerValid || !fileOpen) return kErrState;
    headerOnly = headerOnly_;
    auto grabber = std::unique_ptr<CMovieGrabber>(new (std::nothrow) CMovieGrabber(CFileSp(spec)));
    if (!grabber || !grabber->IsValid()) return kErrBadData;
    CiRect frame;
    if (long code = grabber->FrameRect(frame)) return code;
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    if (headerOnly) {
        pictureReady = 1;
        return kNoErr;
    }
    CImage *grabbed = nullptr;
    if (long code = grabber->GrabFrame(&grabbed, 0.0f)) {
        // A failed grab may still have set the pointer, so it is released here; deleting null does
        // nothing.
        delete grabbed;
        return code;
    }
    if (!grabbed || !grabbed->IsValid()) {
        delete grabbed;
        return kErrMemory;
    }
    grabbed->ResetActiveArea();
    grabbed->SetIVsA(255);
    // The old picture is given up only now, so a failed grab leaves it in place.
    delete picture;
    picture = grabbed;
    pictureReady = 1;
    return kNoErr;
}
