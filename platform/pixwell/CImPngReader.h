// The built-in PNG reader: the header from the file's first chunk, the picture decoded whole by libpng.
#pragma once

#include "pixwell/CImFile.h"

class CImPngReader : public CImFile {
public:
    CImPngReader(const CFileSp &spec, long value);

    long ReadHeader(uint8_t headerOnly) override;
    long ReadLines(char *buffer, int32_t strideBytes) override { return DeliverLines(picture_, buffer, strideBytes); }

    static CImFile *Make(const CFileSp &spec, long value) { return new CImPngReader(spec, value); }

private:
    CImage picture_;
};
