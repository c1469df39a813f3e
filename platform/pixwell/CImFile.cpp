/*
 * Keeps the line position that readers share and copies lines out of fully decoded pictures.
 * Reading and skipping both advance currentLine, which stops at the height.
 */
#include "pixwell/CImFile.h"

#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cstring>

CImFile::CImFile(const CFileSp &spec_, long value_) : spec(spec_), value(value_) { valid = 1; }

int32_t CImFile::LinesToRead() const
{
    int32_t left = std::max(height - currentLine, 0);
    // With height 10, currentLine 8 and linesPerRead 4, this gives 2.
    return linesPerRead <= 0 ? left : std::min(linesPerRead, left);
}

long CImFile::SkipLines(int32_t n)
{
    if (!readerValid || headerOnly) return kErrState;
    if (n <= 0) return kNoErr;
    // Past the end, the difference below would be negative and move the position backwards.
    if (currentLine > height) return kErrState;
    currentLine += std::min(n, height - currentLine);
    return kNoErr;
}

long CImFile::DeliverLines(const CImage &picture, char *buffer, int32_t strideBytes)
{
    if (!buffer) return kErrState;
    // Matching sizes keep the copy below inside the picture.
    if (!readerValid || headerOnly || picture.Width() != width || picture.Height() != height) return kErrState;
    const int32_t count = LinesToRead();
    if (count > 0 && strideBytes < width * 4) return kErrBadData;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(buffer + intptr_t(i) * strideBytes, picture.Pixels() + size_t(currentLine + i) * size_t(width),
                    size_t(width) * 4);
    currentLine += count;
    return kNoErr;
}
