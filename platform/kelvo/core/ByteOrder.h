// Byte order of stored words: KelvoByteFlip_ and small readers and writers for record fields.
#pragma once

#include <cstdint>
#include <cstring>

// A stored big-endian word to native order and back.
uint32_t KelvoByteFlip_(uint32_t word);

inline uint32_t ReadBE32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void WriteBE32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline uint32_t ReadLE32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void WriteLE32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline uint16_t ReadBE16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
inline void WriteBE16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }

// Floats travel as the big-endian word of their 32 bits.
inline float ReadBEFloat(const uint8_t *p)
{
    uint32_t w = ReadBE32(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
inline void WriteBEFloat(uint8_t *p, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    WriteBE32(p, w);
}

// The little-endian records (pebble records) store floats as the little-endian word of their bits.
inline float ReadLEFloat(const uint8_t *p)
{
    uint32_t w = ReadLE32(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
inline void WriteLEFloat(uint8_t *p, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    WriteLE32(p, w);
}

// A native value to the big-endian word a record stores, and back.
inline uint32_t ToBE32(uint32_t v) { return KelvoByteFlip_(v); }
inline uint32_t FromBE32(uint32_t v) { return ToBE32(v); }
