// The player's picture reader base: a file with a picture's size, resolution and reading position.
//
// Readers fill ReadHeader, SkipLines and ReadLines; a caller reads the header, then the rows in strips,
// and deletes the reader.
#pragma once

#include "kelvo/io/CFile.h"

#include <cstddef>
#include <cstdint>

namespace player {

class CImFile : public CFile {
public:
    static constexpr uint32_t kUnknownType = 0x3F3F3F3F;   // "????"

    // A negative rowsPerRead leaves the reading fields unset.
    CImFile(const CFileSp &spec, long rowsPerRead);
    ~CImFile() override = default;

    // Seeks from the file start and reads; -36 on a failed seek or a short read.
    virtual long SetFilePosAndRead(int64_t position, void *buffer, size_t length, size_t &read);
    // The same without the seek when position is where the last read ended.
    virtual long SetFilePosIfNecessaryAndRead(int64_t position, void *buffer, size_t length, size_t &read);

    virtual bool IsParsed() const { return parsed_ != 0; }
    virtual bool IsConverted() const { return converted_ != 0; }
    virtual bool IsDone() const { return done_ != 0; }
    virtual long NumRows() const { return rowsPerRead_; }
    virtual uint32_t FileType() const { return fileType_; }
    virtual long NextScanLine() const { return nextRow_; }
    virtual long Width() const { return width_; }
    virtual long Height() const { return height_; }
    virtual float GetHDPI() const { return hdpi_; }
    virtual float GetVDPI() const { return vdpi_; }
    virtual float GetOriginalImageBitdepth() const { return bitsPerPixel_; }

    virtual long ReadHeader(uint8_t headerOnly) = 0;
    virtual long SkipLines(long rows) = 0;
    // rowStride is in bytes and at least Width() x 4.
    virtual long ReadLines(uint8_t *buffer, long rowStride) = 0;

protected:
    uint8_t headerOnly_ = 0;
    int32_t rowsPerRead_ = 0;
    uint32_t fileType_ = kUnknownType;
    int32_t width_ = 0, height_ = 0;
    float hdpi_ = 0, vdpi_ = 0;
    float bitsPerPixel_ = 0;
    int32_t nextRow_ = 0;
    int64_t lastReadEnd_ = -1;
    uint8_t parsed_ = 0;
    uint8_t converted_ = 0;
    uint8_t done_ = 0;
};

}  // namespace player
