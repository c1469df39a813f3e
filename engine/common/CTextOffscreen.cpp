/*
 * Draws text into a one-bit bitmap four times the target's size and turns the covered samples into
 * alpha. SetTarget has to succeed first, then DrawText puts characters into the bitmap, and
 * ResolveAlpha carries their coverage over to the target. Measuring and drawing share MakeFont,
 * which keeps the last font in the raster and its key in font_; measuring needs no target.
 */
#include "engine/common/CTextOffscreen.h"

#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImNavigator.h"
#include "kelvo/gfx/CImage.h"
#include "os/CMonoBitmap.h"
#include "os/CTextRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Bit counts of 0 .. 15: the coverage a nibble of a 4-pixel-wide cell row adds.
constexpr uint8_t kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

} // namespace

CTextOffscreen::CTextOffscreen(CFontScanner *scanner)
{
    if (scanner) {
        scanner_ = scanner;
        borrowedScanner_ = 1;
    } else {
        scanner_ = new CFontScanner();
        scanner_->ScanFonts();
        borrowedScanner_ = 0;
    }
    raster_ = std::make_unique<vornos::CTextRaster>();
    if (scanner_->IsValid() && raster_->IsValid()) valid = 1;
}

CTextOffscreen::~CTextOffscreen()
{
    // The raster goes before the scanner, whose face records its font was made from.
    raster_.reset();
    dib_.reset();
    if (!borrowedScanner_) delete scanner_;
}

long CTextOffscreen::MakeDIB(CImage *target)
{
    if (!target || target->Width() <= 0 || target->Height() <= 0) return kErrMemory;
    // Widened to 64 bits before multiplying, so a huge picture is refused by the side limit
    // instead of overflowing.
    const int64_t w = int64_t(target->Width()) * 4, h = int64_t(target->Height()) * 4;
    if (w > vornos::CMonoBitmap::kMaxSide || h > vornos::CMonoBitmap::kMaxSide) return kErrMemory;
    auto dib = std::make_unique<vornos::CMonoBitmap>(int32_t(w), int32_t(h));
    if (!dib->IsValid()) return kErrMemory;
    dib_ = std::move(dib);
    return kNoErr;
}

long CTextOffscreen::SetTarget(CImage *target)
{
    // Bitmap and target are dropped first, so after a failure drawing and resolving return an
    // error instead of using the earlier picture.
    dib_.reset();
    target_ = nullptr;
    long code = MakeDIB(target);
    err_ = code;
    if (code == kNoErr) target_ = target;
    return code;
}

long CTextOffscreen::MakeFont(const CTextInfo &style)
{
    FontKey key;
    key.index = style.fontIndex;
    // A size of 20 gives a height of 80. Sizes outside 1 to 1048575 give 0, which is refused below
    // and keeps the product within range.
    key.height = style.size > 0 && style.size < (1 << 20) ? 4 * style.size : 0;
    key.bold = style.bold != 0;
    key.italic = style.italic != 0;
    key.underline = style.underline != 0;
    if (raster_->HasFont() && key == font_) return kNoErr;
    // Cleared before the attempt, so that if it fails the earlier style no longer matches and its
    // font is made again.
    font_ = FontKey();
    const vornos::CFontFace *face = scanner_->FaceFor(key.index, key.bold, key.italic);
    if (!face || key.height <= 0) return kErrMemory;
    if (raster_->MakeFont(*face, key.height, key.bold, key.italic, key.underline)) return kErrMemory;
    font_ = key;
    return kNoErr;
}

long CTextOffscreen::MeasureText(int32_t &width, int32_t &height, const char *text, const CTextInfo &style)
{
    width = height = 0;
    if (long code = MakeFont(style)) return code;
    for (const char *p = text ? text : ""; *p; ++p) {
        int32_t cx = 0, cy = 0;
        if (raster_->MeasureByte(uint8_t(*p), cx, cy)) return kErrMemory;
        // Rounding is done per byte, before summing: two advances of 5 give 1 + 1 = 2, though 10
        // at once would give 3. A layout placing characters one by one gets the same total.
        width += (cx + 2) / 4;
        height = std::max(height, (cy + 2) / 4);
    }
    return kNoErr;
}

long CTextOffscreen::DrawText(const char *text, float x, float y, const CTextInfo &style, uint8_t alignMode,
                              uint8_t clear)
{
    if (!dib_) return kErrMemory;
    if (long code = MakeFont(style)) return code;
    if (clear) dib_->Clear();
    const float px = 4.0f * x, py = 4.0f * y;
    // Written as a negated "less than" so that NaN is caught as well. The limit keeps the casts to
    // int32_t below in range. The bitmap has already been cleared if that was asked for.
    if (!(std::fabs(px) < 1e9f) || !(std::fabs(py) < 1e9f)) return kNoErr;   // nowhere on the bitmap
    const auto align = alignMode == 1 ? vornos::CTextRaster::Align::Baseline : vornos::CTextRaster::Align::Bottom;
    if (raster_->DrawText(*dib_, std::string_view(text ? text : ""), int32_t(px), int32_t(py), align))
        return kErrMemory;
    return kNoErr;
}

long CTextOffscreen::ResolveAlpha(float opacity)
{
    if (!target_ || !dib_) return kErrMemory;
    // 65280 is 255 * 256, so 16 covered samples at full opacity give (16 * 65280) >> 12 = 255, and
    // 8 give 127. NaN fails the self-comparison and counts as 0.
    const uint32_t factor = opacity == opacity ? uint32_t(std::clamp(opacity, 0.0f, 1.0f) * 65280.0f) : 0;
    CImNavigator nav(target_, nullptr, 1, 0, nullptr);
    if (!nav.IsValid()) return kErrMemory;
    const int32_t W = nav.Width(), H = nav.Height();
    // The bitmap's rows run top-down, so bitmap rows 4k .. 4k + 3 make target row k.
    for (int32_t k = 0; k < H && 4 * k + 3 < dib_->Height(); ++k) {
        const uint8_t *rows[4] = {dib_->Row(4 * k), dib_->Row(4 * k + 1), dib_->Row(4 * k + 2), dib_->Row(4 * k + 3)};
        uint32_t *out = nav.Row(k);
        const int32_t pairs = (W + 1) / 2;
        // One bitmap byte holds eight samples across, which is two target pixels: the high nibble
        // is the left one, the low nibble the right. The stride test keeps the reads inside the
        // bitmap row.
        for (int32_t j = 0; j < pairs && j < dib_->Stride(); ++j) {
            const uint8_t b0 = rows[0][j], b1 = rows[1][j], b2 = rows[2][j], b3 = rows[3][j];
            // Skipping empty cells keeps the alpha already in the target, so several draw and
            // resolve rounds can add to one picture.
            if ((b0 | b1 | b2 | b3) == 0) continue;
            const uint32_t high = kNibbleBits[b0 >> 4] + kNibbleBits[b1 >> 4] + kNibbleBits[b2 >> 4] + kNibbleBits[b3 >> 4];
            const uint32_t low = kNibbleBits[b0 & 15] + kNibbleBits[b1 & 15] + kNibbleBits[b2 & 15] + kNibbleBits[b3 & 15];
            if (high) out[2 * j] = (out[2 * j] & 0x00ffffffu) | ((((high * factor) >> 12) & 0xffu) << 24);
            // With an odd width the last byte's low nibble has no pixel: for W = 5, j = 2 would
            // write pixel 5, past the row's end.
            if (low && 2 * j + 1 < W)
                out[2 * j + 1] = (out[2 * j + 1] & 0x00ffffffu) | ((((low * factor) >> 12) & 0xffu) << 24);
        }
    }
    return kNoErr;
}
