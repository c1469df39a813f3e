// The image library's reader of AVI movies: the movie's first frame as a picture.
#pragma once

#include "engine/studio/CShowPageReader.h"

class CFile;

class CShowMovieGrabber : public CShowReader {
public:
    // Valid only when the file opens for reading.
    CShowMovieGrabber(const CFileSp &spec, long value);
    ~CShowMovieGrabber() override;

    // 15 when not valid or the file is not open; 2 when the movie cannot be opened; 9; the grab's code.
    long ReadHeader(uint8_t headerOnly) override;

protected:
    bool Deliverable() const override { return fileOpen != 0; }

private:
    CFile *file_ = nullptr;
};
