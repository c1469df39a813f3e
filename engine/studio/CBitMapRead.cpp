/*
 * Reads a packed bitmap, with header, palette and rows in one memory block, and converts it to a
 * 32-bit image. The constructor checks every size against the block and sets valid only at its
 * end. It copies nothing and keeps pointers into the block, which must therefore outlive the
 * object. The conversion relies on those checks and reads the rows without testing bounds again.
 */
#include "engine/studio/CBitMapRead.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"

#include <memory>
#include <new>

CBitMapRead::CBitMapRead(const void *packedDib, size_t size) : base_(static_cast<const uint8_t *>(packedDib))
{
    if (!base_ || size < kHeaderBytes) return;
    const uint32_t headerSize = ReadLE32(base_);
    const int32_t width = int32_t(ReadLE32(base_ + 4));
    const int32_t height = int32_t(ReadLE32(base_ + 8));
    const uint16_t depth = uint16_t(base_[14] | (base_[15] << 8));
    const uint32_t clrUsed = ReadLE32(base_ + 32);
    // Top-down bitmaps (negative height) are refused; nothing this program reads makes them.
    if (headerSize < kHeaderBytes || headerSize > size || width <= 0 || height <= 0) return;
    // The product is formed in 64 bits, so large sides cannot wrap round and slip under the limit.
    if (uint64_t(width) * uint64_t(height) > CImage::kMaxPixels || depth == 0 || depth > 32) return;

    uint64_t entries;
    // Below 8 bits the palette is taken as full whatever clrUsed says, so 4 bits means 16 entries.
    // At 8 bits a zero clrUsed means 256. Above 8 bits the entries are counted only to find where
    // the rows start.
    if (depth < 8) entries = uint64_t(1) << depth;
    else if (depth == 8) entries = clrUsed ? clrUsed : 256;
    else entries = clrUsed;
    const uint64_t paletteBytes = entries * 4;
    const uint64_t rows = uint64_t(Stride(width, depth)) * uint64_t(height);
    // Summed in 64 bits, so a huge clrUsed fails here instead of wrapping to a small total.
    if (uint64_t(headerSize) + paletteBytes + rows > size) return;

    palette_ = base_ + headerSize;
    bits_ = palette_ + paletteBytes;
    paletteEntries_ = uint32_t(entries);
    width_ = width;
    height_ = height;
    depth_ = depth;
    status_ = kNoErr;
    valid = 1;
}

uint32_t CBitMapRead::PaletteColour(uint32_t index) const
{
    // An index past the table is black rather than a read past it.
    if (index >= paletteEntries_) return 0xFF000000u;
    const uint8_t *q = palette_ + size_t(index) * 4;
    // Entries are stored blue, green, red and a fourth byte that is ignored; the result is opaque,
    // so bytes 255, 0, 0 give 0xFF0000FF.
    return 0xFF000000u | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

long CBitMapRead::ToImage(CImage **out) const
{
    if (!out) return KelvoSetError_(kErrBadData);
    *out = nullptr;
    if (!IsValid()) return KelvoSetError_(status_ ? status_ : kErrBadData);
    std::unique_ptr<CImage> picture(new (std::nothrow) CImage(width_, height_));
    // The loops below write width_ pixels to each row, so an image of any other width is refused.
    if (!picture || !picture->IsValid() || picture->Width() != width_) return KelvoSetError_(kErrMemory);
    CHolder hold(picture.get());
    if (!hold) return KelvoSetError_(kErrMemory);

    const size_t stride = Stride(width_, depth_);
    for (int32_t r = 0; r < height_; ++r) {
        const uint8_t *row = bits_ + size_t(r) * stride;
        // Rows are stored bottom up: at height 3, stored rows 0, 1, 2 go to image rows 2, 1, 0.
        uint32_t *dst = &picture->At(0, height_ - 1 - r);
        switch (depth_) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            for (int32_t x = 0; x < width_; ++x) dst[x] = PaletteColour((row[x >> 3] >> (7 - (x & 7))) & 1u);
            break;
        case 4:
            // An even x takes the high half of its byte, an odd x the low half.
            for (int32_t x = 0; x < width_; ++x) dst[x] = PaletteColour((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu);
            break;
        case 8:
            for (int32_t x = 0; x < width_; ++x) dst[x] = PaletteColour(row[x]);
            break;
        case 16:
            for (int32_t x = 0; x < width_; ++x) {
                const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
                // Five bits each of red, green and blue move to the top of their bytes, so a full
                // 31 becomes 248, not 255.
                dst[x] = 0xFF000000u | ((v >> 10) & 0x1F) << 19 | ((v >> 5) & 0x1F) << 11 | (v & 0x1F) << 3;
            }
            break;
        case 24:
        case 32: {
            const int32_t step = depth_ / 8;
            for (int32_t x = 0; x < width_; ++x) {
                const uint8_t *p = row + size_t(x) * size_t(step);
                dst[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
            break;
        }
        default:
            // A break leaves only the switch, so the row loop is ended through r.
            r = height_;   // other depths come out unconverted
            break;
        }
    }
    *out = picture.release();
    return kNoErr;
}
