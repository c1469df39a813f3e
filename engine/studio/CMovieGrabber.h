// Still frames of an AVI movie as pictures: the poster frame of a movie page and the movie reader's picture.
//
// Quiet: it shows nothing, because it also runs on the render thread. When opening fails, MessageNumber()
// and MessageText() say what the main thread should tell the user (application strings 18, 19, 20).
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"
#include "os/CMovieGrabber.h"

#include <cstdint>
#include <memory>
#include <string>

class CMovieGrabber : public CBaseObject {
public:
    // The spec is resolved through the open show's media folder when a show is open.
    explicit CMovieGrabber(const CFileSp &spec);
    ~CMovieGrabber() override;
    CMovieGrabber(const CMovieGrabber &) = delete;
    CMovieGrabber &operator=(const CMovieGrabber &) = delete;

    // 0, or 2 when the movie cannot be opened, has no video stream or no decoder for it.
    long Open(const char *path);

    // (0, 0, height, width) as top, left, bottom, right. 0.
    long FrameRect(CiRect &rect) const;
    // A new picture of the movie's size holding the frame at the fraction (0 first, 1 last); the caller
    // owns it. 9 when it cannot be made or the frame cannot be decoded.
    long GrabFrame(CImage **out, float fraction);
    // The frame at the fraction, centred in the target.
    long DecodeFrameInto(float fraction, CImage *target);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Depth() const { return depth_; }
    // The video stream's length in sixtieths of a second; 0 for a rate of 0.
    uint64_t Duration() const { return duration_; }
    int64_t Position() const { return position_; }
    int64_t LastFrame() const { return lastFrame_; }
    int64_t Start() const { return start_; }
    const CFileSp &Spec() const { return *spec_; }

    // The application string to show for the last failed opening (0: none), and what follows it after
    // ": " (the file name without folder and extension, for string 20; "" otherwise).
    long MessageNumber() const { return messageNumber_; }
    const std::string &MessageDetail() const { return messageDetail_; }

private:
    std::unique_ptr<CFileSp> spec_;
    vornos::CMovieGrabber frames_;
    int32_t width_ = 0, height_ = 0, depth_ = 0;
    uint64_t duration_ = 0;
    int64_t position_ = 0;
    int64_t lastFrame_ = -1;
    int64_t start_ = 0;
    long messageNumber_ = 0;
    std::string messageDetail_;
};
