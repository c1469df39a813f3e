// The built-in BMP reader: uncompressed 24- and 32-bit and 8-bit paletted bottom-up bitmaps.
#pragma once

#include "pixwell/CImFile.h"

#include <cstdint>
#include <vector>

class CImBmpReader : public CImFile {
public:
    CImBmpReader(const CFileSp &spec, long value);

    long ReadHeader(uint8_t headerOnly) override;
    long ReadLines(char *buffer, int32_t strideBytes) override { return DeliverLines(picture_, buffer, strideBytes); }

    static CImFile *Make(const CFileSp &spec, long value) { return new CImBmpReader(spec, value); }

private:
    long Decode(const std::vector<uint8_t> &file, bool headerOnly);

    CImage picture_;
};
