// The image library's readers for the system's own files: a show page read as the 640 x 480 picture of
// its still state, and (CShowMovieGrabber) a movie as the picture of its first frame.
//
// Both make the whole picture when the header is read and hand it out line by line. They never show a
// message: they also run on the playback render thread, and the image library reports their codes.
#pragma once

#include "pixwell/CImFile.h"

#include <cstdint>

// What the two readers share: the picture, made in ReadHeader, and its delivery.
class CShowReader : public CImFile {
public:
    CShowReader(const CFileSp &spec, long value) : CImFile(spec, value) {}
    ~CShowReader() override;
    CShowReader(const CShowReader &) = delete;
    CShowReader &operator=(const CShowReader &) = delete;

    long SkipLines(int32_t n) override;
    long ReadLines(char *buffer, int32_t strideBytes) override;

    uint8_t pictureReady = 0;
    CImage *picture = nullptr;

protected:
    // The movie reader's extra condition for delivering lines.
    virtual bool Deliverable() const { return true; }
};

class CShowPageReader : public CShowReader {
public:
    CShowPageReader(const CFileSp &spec, long value);
    // 15 when not valid; 9; the page's load or drawing code.
    long ReadHeader(uint8_t headerOnly) override;
};
