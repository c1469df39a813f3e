/*
 * Reads a whole BMP file into memory, checks its header against the file size and converts the
 * pixels to opaque 32-bit 0xAARRGGBB. ReadHeader loads the bytes and Decode does the checking and
 * converting, leaving a top-down picture from which the base class later hands out lines. The
 * checks come before any pixel is touched, so the conversion loops need no bounds tests of their
 * own. A header-only call still loads the whole file but stops before the pixels.
 */
#include "pixwell/CImBmpReader.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint64_t kMaxFileBytes = 1ull << 30;

// Reads four bytes, lowest first: 36 00 00 00 in hex gives 54. The caller must have checked that
// at + 3 lies inside the buffer.
uint32_t U32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t> &b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};

} // namespace

CImBmpReader::CImBmpReader(const CFileSp &spec_, long value_) : CImFile(spec_, value_)
{
    fileType = FourCC("BMP ");
    readerValid = 1;
}

long CImBmpReader::ReadHeader(uint8_t headerOnly_)
{
    if (!readerValid) return KelvoSetError_(kErrState);
    headerOnly = headerOnly_;
    const std::string path = spec.PosixPath();
    long opened = kNoErr;
    std::unique_ptr<FILE, FileCloser> f(OpenRegularStream(path, &opened));
    if (!f) return KelvoSetError_(opened);
    if (fseek(f.get(), 0, SEEK_END) != 0) return KelvoSetError_(kErrRead);
    long size = ftell(f.get());
    // ftell reports failure as a negative size; the upper limit of 1 GiB holds before memory is
    // requested.
    if (size < 0 || uint64_t(size) > kMaxFileBytes) return KelvoSetError_(kErrBadData);
    rewind(f.get());
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc &) {
        return KelvoSetError_(kErrMemory);
    }
    if (fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return KelvoSetError_(kErrRead);
    long rc = Decode(bytes, headerOnly != 0);
    if (rc != kNoErr) {
        // A file that failed to decode makes the reader unusable: another ReadHeader returns
        // kErrState.
        readerValid = 0;
        return KelvoSetError_(rc);
    }
    if (linesPerRead <= 0) linesPerRead = height;
    return kNoErr;
}

long CImBmpReader::Decode(const std::vector<uint8_t> &b, bool onlyHeader)
{
    const uint64_t fileSize = b.size();
    // 54 bytes, the file header plus the smallest info header, cover the fixed fields read below,
    // the last of which ends at byte 50.
    if (fileSize < kFileHeader + 40 || b[0] != 'B' || b[1] != 'M') return kErrBadData;
    const uint64_t bitsAt = U32(b, 10);
    const uint64_t infoSize = U32(b, 14);
    if (infoSize < 40 || kFileHeader + infoSize > fileSize) return kErrBadData;
    const int32_t w = int32_t(U32(b, 18)), h = int32_t(U32(b, 22));
    const uint16_t planes = U16(b, 26), bpp = U16(b, 28);
    const uint32_t compression = U32(b, 30);
    uint64_t colours = U32(b, 46);
    // Top-down bitmaps (negative height) are not read.
    if (w <= 0 || h <= 0 || planes != 1 || uint64_t(w) * uint64_t(h) > kReaderMaxPixels) return kErrBadData;
    if (bpp != 8 && bpp != 24 && bpp != 32) return kErrBadData;
    if (compression == 3) {
        // Bit fields are read only in their plain form, 32-bit 0x00RRGGBB.
        if (bpp != 32 || kFileHeader + 52 > fileSize || U32(b, 54) != 0x00ff0000u || U32(b, 58) != 0x0000ff00u ||
            U32(b, 62) != 0x000000ffu)
            return kErrBadData;
    } else if (compression != 0) {
        return kErrBadData;
    }
    const uint64_t paletteAt = kFileHeader + infoSize + (compression == 3 && infoSize == 40 ? 12 : 0);
    if (bpp == 8) {
        // A count of 0 stands for the full 256 entries of 4 bytes, so the table then takes 1024
        // bytes.
        if (colours == 0) colours = 256;
        if (colours > 256 || paletteAt + colours * 4 > fileSize) return kErrBadData;
    }
    // Rows are padded to a multiple of 4 bytes. Three pixels at 24 bits: (72 + 31) / 32 = 3, times
    // 4 gives 12 bytes, 9 of them pixels.
    const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (bitsAt > fileSize || stride * uint64_t(h) > fileSize - bitsAt) return kErrBadData;
    if (bpp == 8 && bitsAt < paletteAt + colours * 4) return kErrBadData;
    width = w;
    height = h;
    if (onlyHeader) return kNoErr;

    if (picture_.Resize(w, h) != kNoErr) return kErrMemory;
    uint32_t palette[256];
    for (uint64_t i = 0; i < 256; ++i)
        palette[i] = i < colours && bpp == 8
                         ? 0xff000000u | (uint32_t(b[paletteAt + 4 * i + 2]) << 16) |
                               (uint32_t(b[paletteAt + 4 * i + 1]) << 8) | b[paletteAt + 4 * i]
                         : 0xff000000u;   // indexes past the table are black
    for (int32_t y = 0; y < h; ++y) {
        // The file stores the bottom row first, so output row 0 comes from stored row h - 1.
        const uint8_t *row = b.data() + bitsAt + stride * uint64_t(h - 1 - y);
        uint32_t *out = &picture_.At(0, y);
        for (int32_t x = 0; x < w; ++x) {
            switch (bpp) {
            case 8: out[x] = palette[row[x]]; break;
            // Bytes are stored blue, green, red: 10 20 30 in hex becomes 0xff302010. Alpha is
            // forced to opaque, and the fourth byte of 32-bit pixels is ignored.
            case 24: out[x] = 0xff000000u | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
            default: out[x] = 0xff000000u | (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 1]) << 8) | row[4 * x]; break;
            }
        }
    }
    return kNoErr;
}
