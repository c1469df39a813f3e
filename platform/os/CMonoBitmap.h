// 1-bit pictures: text is drawn into them and the mask surface is one. Rows run top-down, each a whole
// number of 32-bit words, the most significant bit of a byte leftmost; bit 1 is set (white on black).
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornos {

class CMonoBitmap : public CBaseObject {
public:
    // Sides above this are refused, so a damaged size cannot ask for gigabytes.
    static constexpr int32_t kMaxSide = 32768;

    CMonoBitmap() { valid = 1; }
    // Not valid when the bits cannot be had.
    CMonoBitmap(int32_t width, int32_t height);

    // New size, all bits clear. 9 when the bits cannot be had (the old bitmap is then kept).
    long Resize(int32_t width, int32_t height);
    void Clear();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Stride() const { return stride_; }   // bytes per row
    uint8_t *Row(int32_t y) { return bits_.data() + size_t(y) * size_t(stride_); }
    const uint8_t *Row(int32_t y) const { return bits_.data() + size_t(y) * size_t(stride_); }
    uint8_t *Bits() { return bits_.data(); }
    const uint8_t *Bits() const { return bits_.data(); }
    size_t ByteSize() const { return bits_.size(); }

    // Outside the bitmap reads 0 and writes nothing.
    bool Bit(int32_t x, int32_t y) const;
    void SetBit(int32_t x, int32_t y);
    size_t CountSetBits() const;

private:
    int32_t width_ = 0, height_ = 0, stride_ = 0;
    std::vector<uint8_t> bits_;
};

// The screen-sized mask made at start-up: 2560 x 1920, zeroed. Not valid when it cannot be had.
class CMonoSurface : public CMonoBitmap {
public:
    static constexpr int32_t kWidth = 2560, kHeight = 1920;
    CMonoSurface() : CMonoBitmap(kWidth, kHeight) {}
};

} // namespace vornos
