// Frames of an AVI movie on demand, decoded with FFmpeg: the movie's video stream facts and any frame
// as a picture or as a packed bottom-up 24-bit DIB.
//
// In namespace vornos because the show engine has classes of these names built on top of this service.
// Never shows anything and never logs: failures are codes, so a grabber may run on the render thread.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CImage;

namespace vornos {

// What the video stream says of itself. The rate is frames per second as rateNum / rateDen.
struct CMovieInfo {
    int32_t width = 0;
    int32_t height = 0;
    int64_t frameCount = 0;          // frames 0 .. frameCount - 1, counted from the stream's start
    int32_t rateNum = 0;
    int32_t rateDen = 1;
    uint64_t lengthSixtieths = 0;    // frameCount * 60 / rate; 0 when the rate is 0
    int64_t lengthMicros = 0;        // the same in microseconds
    bool hasAudio = false;
};

class CMovieGrabber : public CBaseObject {
public:
    // Frames above this many pixels are refused with 2 rather than decoded.
    static constexpr int64_t kMaxPixels = int64_t(4096) * 4096;

    CMovieGrabber();
    ~CMovieGrabber() override;
    CMovieGrabber(const CMovieGrabber &) = delete;
    CMovieGrabber &operator=(const CMovieGrabber &) = delete;

    // 0; -43 missing; -54 refused; 2 not a movie, no video stream, no decoder, or frames too large.
    long Open(const std::string &path);
    void Close();
    bool IsOpen() const;
    const CMovieInfo &Info() const { return info_; }

    // Frame n (clamped to the last) into a picture of the movie's size, alpha 255. 9 when it cannot be
    // decoded or the picture cannot be had; 15 when not open.
    long GetFrame(int64_t n, CImage &out);
    // Frame n as a packed DIB: a 40-byte BITMAPINFOHEADER (24 bits, BI_RGB, 2835 pixels per metre),
    // no palette, rows bottom-up, each (width * 24 + 31) / 32 * 4 bytes.
    long GetFrameDib(int64_t n, std::vector<uint8_t> &dib);

    // The frame last decoded, or -1.
    int64_t Position() const { return position_; }

private:
    struct Impl;
    long Decode(int64_t n);

    std::unique_ptr<Impl> impl_;
    CMovieInfo info_;
    int64_t position_ = -1;
};

} // namespace vornos

// The movie library's start and end around a run of the authoring program. FFmpeg needs neither, so they
// only count their calls (tests read the counts).
long AVIFileInit();
void AVIFileExit();
long AVIFileInitCount();
long AVIFileExitCount();
