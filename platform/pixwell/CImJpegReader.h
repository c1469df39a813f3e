// The built-in JPEG reader (libjpeg-turbo), streaming lines, with DCT scaling to a wanted size.
#pragma once

#include "pixwell/CImFile.h"

#include <cstdio>
#include <memory>

class CImJpegReader : public CImFile {
public:
    CImJpegReader(const CFileSp &spec, long value);
    ~CImJpegReader() override;

    long ReadHeader(uint8_t headerOnly) override;
    long SkipLines(int32_t n) override;
    long ReadLines(char *buffer, int32_t strideBytes) override;
    bool ReaderMakesItsOwnScaledImage() const override { return true; }
    void SetWantedSize(int32_t w, int32_t h) override { wantW_ = w, wantH_ = h; }

    // The size of the original picture, before scaling.
    int32_t OriginalWidth() const { return origW_; }
    int32_t OriginalHeight() const { return origH_; }
    // 1, 2, 4 or 8: the DCT scaling chosen by ReadHeader.
    int32_t ScaleDenominator() const { return denom_; }

    static CImFile *Make(const CFileSp &spec, long value) { return new CImJpegReader(spec, value); }

private:
    struct Decoder;
    long Fail(long code);

    FILE *file_ = nullptr;
    std::unique_ptr<Decoder> dec_;
    int32_t wantW_ = 0, wantH_ = 0, origW_ = 0, origH_ = 0, denom_ = 1;
};
