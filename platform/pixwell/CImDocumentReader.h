// Presentation documents (".ppt"): the library links them but reads none of their pictures; every such
// file shows one fixed document picture of ours.
#pragma once

#include "pixwell/CImFile.h"

class CImDocumentReader : public CImFile {
public:
    static constexpr int32_t kWidth = 96;
    static constexpr int32_t kHeight = 72;

    CImDocumentReader(const CFileSp &spec, long value);

    // The file must exist; its bytes are never looked at.
    long ReadHeader(uint8_t headerOnly) override;
    long ReadLines(char *buffer, int32_t strideBytes) override { return DeliverLines(picture_, buffer, strideBytes); }

    static CImFile *Make(const CFileSp &spec, long value) { return new CImDocumentReader(spec, value); }
    // The document picture itself.
    static void Draw(CImage &out);

private:
    CImage picture_;
};
