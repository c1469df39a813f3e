// Turns a character of a styled text into an 8-bit coverage mask in a picture: the text is drawn white
// on black at four times the size into a 1-bit bitmap, and each 4 x 4 cell becomes one alpha value.
//
// The only place the engine touches font drawing. Fonts come from the font scanner's face records at
// the style's font index; the last font made is kept, since a layout asks for the same one per character.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>
#include <memory>

class CFontScanner;
class CImage;
class CTextInfo;

namespace vornos {
class CMonoBitmap;
class CTextRaster;
} // namespace vornos

class CTextOffscreen : public CBaseObject {
public:
    // With null the renderer makes, scans and owns a scanner of its own.
    explicit CTextOffscreen(CFontScanner *scanner);
    ~CTextOffscreen() override;
    CTextOffscreen(const CTextOffscreen &) = delete;
    CTextOffscreen &operator=(const CTextOffscreen &) = delete;

    // Makes the 1-bit bitmap for the target (four times its size) and remembers the target; the code is
    // also left in err_. No target is kept on failure.
    long SetTarget(CImage *target);
    long MakeDIB(CImage *target);

    // The text's size at 1x in whole pixels: each byte's 4x advance rounded to the nearest pixel, summed;
    // the tallest cell. 9 when no font can be made.
    long MeasureText(int32_t &width, int32_t &height, const char *text, const CTextInfo &style);
    // Draws the text white on black into the bitmap at (4x, 4y) truncated; y is the cell's bottom, or
    // the baseline with alignMode 1. clear zeroes the bitmap first.
    long DrawText(const char *text, float x, float y, const CTextInfo &style, uint8_t alignMode, uint8_t clear);
    // Writes the coverage of every covered pixel into the target's alpha byte, scaled by the opacity;
    // colour bytes and uncovered pixels are left as they are.
    long ResolveAlpha(float opacity);

    CImage *Target() const { return target_; }
    // The 4x bitmap, rows top-down; null until a target is set.
    vornos::CMonoBitmap *Bitmap() { return dib_.get(); }

private:
    long MakeFont(const CTextInfo &style);

    CImage *target_ = nullptr;
    uint8_t borrowedScanner_ = 0;
    std::unique_ptr<vornos::CMonoBitmap> dib_;
    int32_t bitsPerPixel_ = 1;
    CFontScanner *scanner_ = nullptr;
    std::unique_ptr<vornos::CTextRaster> raster_;
    struct FontKey {
        int32_t index = -1, height = 0;
        uint8_t bold = 0, italic = 0, underline = 0;
        bool operator==(const FontKey &) const = default;
    } font_;
};
