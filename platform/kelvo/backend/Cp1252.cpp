/*
 * Converts text both ways between UTF-8 and Windows-1252. Bytes below 0x80 and from 0xA0 up equal
 * their code points, so kHigh is needed just for the 32 between: ToByte searches it by value,
 * Cp1252ToUtf8 indexes it by byte.
 */
#include "kelvo/backend/Cp1252.h"

#include <cstdint>

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int ToByte(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return 0x80 + i;
    // Code points 0x80..0x9F end here too, since kHigh holds none of them.
    return -1;
}

// Three bytes are enough: the callers pass a byte, a kHigh entry or 0xFFFD, all below 0x10000.
void AppendUtf8(std::string &out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf8ToCp1252(const std::string &utf8) {
    std::string out;
    size_t i = 0, n = utf8.size();
    while (i < n) {
        uint8_t c = uint8_t(utf8[i]);
        uint32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { ++i; continue; }
        if (i + len > n) break;
        bool ok = true;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, which ToByte
        // turns into 0x80.
        for (size_t k = 1; k < len; ++k) {
            uint8_t d = uint8_t(utf8[i + k]);
            if ((d & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is skipped, so the byte that broke the sequence is read again: E2 41
        // 42 gives "AB".
        if (!ok) { ++i; continue; }
        i += len;
        int b = ToByte(cp);
        if (b >= 0) out += char(b);
    }
    return out;
}

std::string Cp1252ToUtf8(const std::string &bytes) {
    std::string out;
    for (char ch : bytes) {
        uint8_t c = uint8_t(ch);
        if (c >= 0x80 && c < 0xA0) {
            uint16_t cp = kHigh[c - 0x80];
            // An unassigned byte such as 0x81 becomes U+FFFD, which Utf8ToCp1252 drops, so it does
            // not survive a round trip.
            AppendUtf8(out, cp ? cp : 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}
