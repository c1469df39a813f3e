/*
 * Allocates the bits of a one-bit-per-pixel picture and reads, sets and counts single pixels with
 * bounds checks.
 */
#include "os/CMonoBitmap.h"

#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <new>

namespace vornos {

CMonoBitmap::CMonoBitmap(int32_t width, int32_t height)
{
    valid = Resize(width, height) == kNoErr ? 1 : 0;
}

long CMonoBitmap::Resize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return kErrMemory;
    // Rounds up to whole 32-bit words: width 32 takes 4 bytes a row, width 33 takes 8.
    int32_t stride = (width + 31) / 32 * 4;
    try {
        // Built aside and swapped in, so a failed allocation leaves the old bits and sizes
        // matching.
        std::vector<uint8_t> bits(size_t(stride) * size_t(height), 0);
        bits_.swap(bits);
    } catch (const std::bad_alloc &) {
        return kErrMemory;
    }
    width_ = width;
    height_ = height;
    stride_ = stride;
    return kNoErr;
}

void CMonoBitmap::Clear() { std::fill(bits_.begin(), bits_.end(), uint8_t(0)); }

bool CMonoBitmap::Bit(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // For x = 10 this takes byte 1 and shifts by 5, as the leftmost pixel is the top bit.
    return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

void CMonoBitmap::SetBit(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

size_t CMonoBitmap::CountSetBits() const
{
    size_t n = 0;
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) n += Bit(x, y) ? 1 : 0;
    return n;
}

} // namespace vornos
