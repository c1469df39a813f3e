/*
 * Swaps a word's four bytes on little-endian hosts: 0x11223344 becomes 0x44332211.
 */
#include "kelvo/core/ByteOrder.h"

#include <bit>

uint32_t KelvoByteFlip_(uint32_t word)
{
    if constexpr (std::endian::native == std::endian::big) return word;
    return __builtin_bswap32(word);
}
