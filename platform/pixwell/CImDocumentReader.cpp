/*
 * Supplies one fixed drawn picture for each file it is given, after checking only that the file
 * exists. ReadHeader sets the size and, unless only the header is wanted, draws the picture that
 * ReadLines then copies out.
 */
#include "pixwell/CImDocumentReader.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"

CImDocumentReader::CImDocumentReader(const CFileSp &spec_, long value_) : CImFile(spec_, value_)
{
    fileType = FourCC("DOC ");
    readerValid = 1;
}

void CImDocumentReader::Draw(CImage &out)
{
    if (out.Resize(kWidth, kHeight) != kNoErr) return;
    // A white slide with a slate edge, an amber title bar and three grey lines of text.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t c = 0xFFF4F4F0u;
            if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) c = 0xFF222834u;
            else if (y >= 8 && y < 18 && x >= 10 && x < kWidth - 10) c = 0xFFECAA46u;
            else if ((y - 30) % 12 < 3 && y >= 30 && y < 60 && x >= 10 && x < kWidth - 10 - (y % 24)) c = 0xFF969EB2u;
            out.At(x, y) = c;
        }
}

long CImDocumentReader::ReadHeader(uint8_t headerOnly_)
{
    if (!readerValid) return KelvoSetError_(kErrState);
    headerOnly = headerOnly_;
    if (CFile::Exists(spec) != kNoErr) return KelvoSetError_(kErrFileNotFound);
    width = kWidth;
    height = kHeight;
    if (!headerOnly) Draw(picture_);
    if (linesPerRead <= 0) linesPerRead = height;
    return kNoErr;
}
