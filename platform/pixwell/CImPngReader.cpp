/*
 * Reads a PNG either for its size alone, from the first 24 bytes, or whole into picture_, from
 * which ReadLines delivers. ReadLines therefore needs an earlier ReadHeader call with headerOnly
 * 0.
 */
#include "pixwell/CImPngReader.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

CImPngReader::CImPngReader(const CFileSp &spec_, long value_) : CImFile(spec_, value_)
{
    fileType = FourCC("PNGf");
    readerValid = 1;
}

long CImPngReader::ReadHeader(uint8_t headerOnly_)
{
    if (!readerValid) return KelvoSetError_(kErrState);
    headerOnly = headerOnly_;
    const std::string path = spec.PosixPath();
    if (headerOnly) {
        // Signature, then the IHDR chunk: length 13, "IHDR", width, height (big-endian).
        long opened = kNoErr;
        FILE *f = OpenRegularStream(path, &opened);
        if (!f) return KelvoSetError_(opened);
        uint8_t h[24];
        size_t got = fread(h, 1, sizeof h, f);
        fclose(f);
        static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
        // A file shorter than 24 bytes fails on the count before its bytes are compared.
        if (got != sizeof h || std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
            return KelvoSetError_(kErrBadData);
        auto be = [&](int at) {
            return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3];
        };
        uint32_t w = be(16), hh = be(20);
        // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
        // limit.
        if (w == 0 || hh == 0 || w > 0x7fffffffu || hh > 0x7fffffffu || uint64_t(w) * hh > kReaderMaxPixels)
            return KelvoSetError_(kErrBadData);
        width = int32_t(w);
        height = int32_t(hh);
    } else {
        long rc = LoadPng(path, picture_);
        if (rc != kNoErr) {
            // A failed decode is final, and later calls return kErrState. A failed header-only
            // read leaves the reader usable.
            readerValid = 0;
            return rc;
        }
        hasAlpha = picture_.usesAlpha ? 1 : 0;
        width = picture_.Width();
        height = picture_.Height();
    }
    // A count the caller has already set is kept; otherwise one read covers the whole height.
    if (linesPerRead <= 0) linesPerRead = height;
    return kNoErr;
}
