/*
 * Orders names without regard to ASCII case, and shortens texts to a byte count or a drawn width.
 * FitTextToWidth tries ever smaller counts through TruncateAtBlank and measures each result with
 * DrawnWidth until one fits.
 */
#include "shell/kit/NameText.h"

#include "kelvo/ui/CFoStyle.h"
#include "kelvo/ui/CTxElement.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kCompareBytes = 256;
constexpr long kMaxCut = 511;

void LowerCopy(char (&out)[kCompareBytes], const char *text)
{
    size_t n = text ? strnlen(text, kCompareBytes - 1) : 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        out[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    out[n] = 0;
}

long DrawnWidth(CTxElement *textTemplate, const char *text)
{
    // Without a template or style the width counts as 0, so only the buffer size limits the text.
    CFoStyle *style = textTemplate ? textTemplate->TxStyle() : nullptr;
    if (!style) return 0;
    CiRect r = style->Bounds(text);
    return long(r.right - r.left) + long(textTemplate->TxOrigin().x);
}

} // namespace

long CompareNoCase(const char *a, const char *b)
{
    // Local buffers: callers sort with this from inside other comparisons.
    char la[kCompareBytes], lb[kCompareBytes];
    LowerCopy(la, a);
    LowerCopy(lb, b);
    size_t na = std::strlen(la), nb = std::strlen(lb);
    for (size_t i = 0; i < std::min(na, nb); ++i) {
        // Signed, so bytes from 0x80 up order before the ASCII characters.
        auto ca = static_cast<signed char>(la[i]), cb = static_cast<signed char>(lb[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (na == nb) return 0;
    return na > nb ? 1 : -1;
}

void TruncateAtBlank(char *destination, const char *text, long n)
{
    if (!destination) return;
    n = std::clamp(n, 0L, kMaxCut);
    std::memset(destination, 0, size_t(n) + 1);
    if (!text || n == 0) return;
    // Looks one byte past n, enough to tell a longer text from one of exactly n.
    size_t length = strnlen(text, size_t(n) + 1);
    size_t keep = std::min(length, size_t(n));
    // For "red green blue", n = 7 falls inside "green" and keeps "red"; n = 10 ends on a blank and
    // keeps "red green " with that blank. With no blank among the first n, all n bytes stay.
    if (length > size_t(n) && text[n - 1] != ' ') {
        for (size_t i = keep; i > 0; --i) {
            if (text[i - 1] == ' ') {
                keep = i - 1;
                break;
            }
        }
    }
    std::memcpy(destination, text, keep);
    destination[keep] = 0;
}

long FitTextToWidth(CTxElement *textTemplate, char *destination, const char *text, long maxWidth,
                    size_t destinationSize)
{
    if (!destination || destinationSize == 0) return 0;
    destination[0] = 0;
    if (!text) return 0;
    size_t room = std::min(destinationSize - 1, size_t(kMaxCut));
    long length = long(strnlen(text, room + 1));
    if (length <= long(room) && DrawnWidth(textTemplate, text) <= maxWidth) {
        std::memcpy(destination, text, size_t(length) + 1);
        return length;
    }
    char cut[kMaxCut + 1] = {};
    // An empty text starts at -1, so the loop is skipped and the cut stays empty.
    for (long n = std::min(length - 1, long(room)); n >= 0; --n) {
        TruncateAtBlank(cut, text, n);
        if (n == 0 || DrawnWidth(textTemplate, cut) <= maxWidth) break;
    }
    long kept = long(std::strlen(cut));
    std::memcpy(destination, cut, size_t(kept) + 1);
    return kept;
}
