/*
 * Maps bytes to code points through one 32-entry table, and decodes UTF-8 one sequence at a time,
 * searching the same table for the byte of a character outside Latin-1.
 */
#include "kelvo/ui/Cp1252Text.h"

namespace {

// 0x80 .. 0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

bool FromUnicode(char32_t cp, uint8_t &byte)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = uint8_t(cp);
        return true;
    }
    // The index is the byte's offset from 0x80: 0x2122 sits at index 25 and gives 0x99.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) {
            byte = uint8_t(0x80 + i);
            return true;
        }
    return false;
}

}  // namespace

namespace cp1252 {

char32_t ToUnicode(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t(byte); }

// After false, out holds just the characters converted before the failure.
bool FromUtf8(const std::string &utf8, std::string &out)
{
    out.clear();
    size_t i = 0, n = utf8.size();
    while (i < n) {
        uint8_t c = uint8_t(utf8[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        // The last continuation byte must lie inside the text; a three-byte sequence with two
        // bytes left fails here.
        if (i + size_t(extra) >= n && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            uint8_t d = uint8_t(utf8[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC grows from 0x02 to 0x82 to 0x20AC,
            // which becomes byte 0x80.
            cp = (cp << 6) | (d & 0x3F);
        }
        i += size_t(extra) + 1;
        uint8_t byte;
        if (!FromUnicode(cp, byte)) return false;
        out.push_back(char(byte));
    }
    return true;
}

}  // namespace cp1252
