// Picture files the pixwell tests make, and their decodes straight through libjpeg and libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace fixtures {

struct Pixels {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;   // 0xAARRGGBB
};

std::string TempPath(const std::string &leaf);
std::vector<uint8_t> ReadAll(const std::string &path);
void WriteAll(const std::string &path, const std::vector<uint8_t> &bytes);

// A test pattern: gradients with noise, so every DCT block differs.
Pixels Pattern(int32_t w, int32_t h, uint32_t seed);

// Writes a JPEG with libjpeg: components 1 or 3; progressive uses the standard script, or a script of
// manyScans spectral bands when that is set.
void WriteJpeg(const std::string &path, const Pixels &p, int components, int quality, bool progressive,
               bool manyScans = false);
// Decodes with libjpeg at 1/denom, to opaque pixels; an empty result when libjpeg fails.
Pixels DecodeJpeg(const std::string &path, unsigned denom = 1);
// Writes an 8-bit RGB, RGBA or palette PNG with libpng; decodes with libpng's simplified reader.
void WritePng(const std::string &path, const Pixels &p, int colourType);
Pixels DecodePng(const std::string &path);

} // namespace fixtures
