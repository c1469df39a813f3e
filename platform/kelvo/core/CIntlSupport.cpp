/*
 * Converts text between UTF-8 and a one-byte encoding by way of code points. Incoming UTF-8 goes
 * through DecodeUtf8 and then SysByteOf; outgoing bytes take the reverse path through
 * SysToCodePoint and AppendUtf8. Both directions share the kHigh table, which covers just the
 * bytes where the encoding departs from Latin-1. The conversions keep no state between calls, and
 * the in-place ones leave the text untouched.
 */
#include "kelvo/core/CIntlSupport.h"

int CIntlSupport::language = 0;

namespace {
// 0x80..0x9F; the five bytes Windows-1252 leaves undefined map to the C1 controls of the same value.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte for a code point, or -1.
int SysByteOf(uint32_t cp)
{
    // Outside 0x80..0x9F the byte equals the code point; inside, the table decides. U+20AC gives
    // 0x80, while U+0080 has no entry and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at text[i]; -1 for a malformed one (i then moves past one byte).
int32_t DecodeUtf8(std::string_view text, size_t &i)
{
    uint8_t b = uint8_t(text[i]);
    int extra;
    uint32_t cp;
    if (b < 0x80) { ++i; return b; }
    if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; }
    else { ++i; return -1; }
    // The sequence's last byte is at i + extra, so that index must lie inside the text before the
    // loop reads it.
    if (i + size_t(extra) >= text.size()) { ++i; return -1; }
    for (int k = 1; k <= extra; ++k) {
        uint8_t c = uint8_t(text[i + k]);
        // Skipping just the lead byte lets a valid character right after a broken sequence still
        // be decoded.
        if ((c & 0xC0) != 0x80) { ++i; return -1; }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point for each count of continuation bytes. C0 80 decodes to 0, below 0x80, so
    // the overlong form is rejected.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return -1; }
    i += size_t(extra) + 1;
    return int32_t(cp);
}

void AppendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        // Three bytes suffice for the table's largest value, 0x2122, which becomes E2 84 A2.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
}

void CIntlSupport::Initialize() {}
void CIntlSupport::Terminate() {}

int CIntlSupport::CharByteType(const void *, int) { return 100; }

void CIntlSupport::ConvertFromSys(CMemBlock &) {}
void CIntlSupport::ConvertFromSys(char *, size_t) {}
void CIntlSupport::ConvertToSys(CMemBlock &) {}
void CIntlSupport::ConvertToSys(char *, size_t) {}

std::string CIntlSupport::Utf8ToSys(std::string_view utf8, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        int32_t cp = DecodeUtf8(utf8, i);
        int byte = cp < 0 ? -1 : SysByteOf(uint32_t(cp));
        if (byte >= 0) out += char(byte);
        else if (replacement) out += replacement;
    }
    return out;
}

bool CIntlSupport::Utf8ToSysStrict(std::string_view utf8, std::string &out)
{
    std::string result;
    for (size_t i = 0; i < utf8.size();) {
        int32_t cp = DecodeUtf8(utf8, i);
        int byte = cp < 0 ? -1 : SysByteOf(uint32_t(cp));
        if (byte < 0) return false;
        result += char(byte);
    }
    // Assigned only once the whole text has converted, so a failure leaves the caller's string as
    // it was.
    out = std::move(result);
    return true;
}

uint32_t CIntlSupport::SysToCodePoint(uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

std::string CIntlSupport::SysToUtf8(std::string_view sys)
{
    std::string out;
    out.reserve(sys.size() * 2);
    for (char c : sys) AppendUtf8(out, SysToCodePoint(uint8_t(c)));
    return out;
}

void CIntlSupport::SetImeShowStatus(uint8_t) {}
void CIntlSupport::ResolveIme() {}
