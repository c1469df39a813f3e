// CRC-32 (the IEEE polynomial, as zlib and PNG use it) for the formats the layer defines.
#pragma once

#include <cstddef>
#include <cstdint>

// Pass the previous result as crc to continue over several pieces; start with 0.
uint32_t Crc32(const void *data, size_t size, uint32_t crc = 0);
