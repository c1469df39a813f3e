// PNG files to and from 32-bit pictures: resource images, offscreen dumps, test fixtures.
#pragma once

#include "kelvo/gfx/CImage.h"

#include <cstdint>
#include <string>

// Pictures larger than this many pixels are refused before any pixel is decoded.
inline constexpr uint64_t kPngMaxPixels = 100'000'000;

// Reads a PNG of any colour type into 0xAARRGGBB pixels (opaque when the file has no alpha; usesAlpha is set
// when it has). −43 and other file codes when it cannot be opened, 2 for a damaged or oversized file, 9 when
// the picture cannot be had.
long LoadPng(const std::string &path, CImage &out);

// Writes 8-bit RGBA through a temporary file renamed into place. 2 for bad arguments; file codes otherwise.
long SavePng(const std::string &path, const uint32_t *pixels, int32_t w, int32_t h, int32_t strideBytes);
