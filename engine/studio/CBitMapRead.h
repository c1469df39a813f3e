// Reads a packed device-independent bitmap (header, palette, bottom-up rows) into a 32-bit picture.
//
// The bitmap is borrowed, not owned, and must outlive the reader. Every read stays inside the size given;
// a bitmap that does not fit it, or one stored top-down, is refused.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/gfx/CImage.h"

#include <cstddef>
#include <cstdint>

class CBitMapRead : public CBaseObject {
public:
    static constexpr uint32_t kHeaderBytes = 40;

    // Valid when the header, palette and rows all lie within size bytes, the height is positive and the
    // picture is not empty; otherwise Status() tells why (2).
    CBitMapRead(const void *packedDib, size_t size);

    // A new picture of the bitmap's size, alpha 255; a depth other than 1, 4, 8, 16, 24 or 32 comes out
    // unconverted. 0; the refusal code when not valid; 9 when the picture cannot be made.
    long ToImage(CImage **out) const;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Depth() const { return depth_; }
    uint32_t PaletteEntries() const { return paletteEntries_; }
    // Where the rows begin, counted from the start of the header.
    size_t BitsOffset() const { return size_t(bits_ - base_); }
    long Status() const { return status_; }

    // Bytes from one row to the next: rows start at multiples of 4.
    static size_t Stride(int32_t width, int32_t depth) { return (size_t(width) * size_t(depth) + 31) / 32 * 4; }

private:
    uint32_t PaletteColour(uint32_t index) const;

    const uint8_t *base_ = nullptr;
    const uint8_t *bits_ = nullptr;
    const uint8_t *palette_ = nullptr;
    uint32_t paletteEntries_ = 0;
    int32_t width_ = 0, height_ = 0, depth_ = 0;
    long status_ = 2;
};
