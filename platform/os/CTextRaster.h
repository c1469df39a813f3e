// Draws Windows-1252 text with FreeType in mono mode into a 1-bit bitmap, and measures it.
//
// A font is one face at a pixel height (the em, as a negative lfHeight asks for it). Bold and italic that
// the face lacks are synthesised (emboldened outline, slanted outline); the underline comes from the
// face's metrics. Heights are the cell height, ascent plus descent. Every failure gives 9.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "os/CFontList.h"
#include "os/CMonoBitmap.h"

#include <cstdint>
#include <string_view>

namespace vornos {

class CTextRaster : public CBaseObject {
public:
    enum class Align { Baseline, Bottom, Top };

    CTextRaster();
    ~CTextRaster() override;
    CTextRaster(const CTextRaster &) = delete;
    CTextRaster &operator=(const CTextRaster &) = delete;

    long MakeFont(const CFontFace &face, int32_t pixelHeight, bool bold, bool italic, bool underline);
    bool HasFont() const { return face_ != nullptr; }

    int32_t Ascent() const { return ascent_; }
    int32_t Descent() const { return descent_; }
    int32_t CellHeight() const { return ascent_ + descent_; }

    // One byte's advance and the cell height.
    long MeasureByte(uint8_t byte, int32_t &cx, int32_t &cy);
    // The sum of the advances and the cell height; an empty text is 0 x 0.
    long MeasureText(std::string_view text, int32_t &cx, int32_t &cy);
    // Sets the text's bits at pen (x, y): y is the baseline, the cell's bottom (baseline plus descent)
    // or its top, as align says. Clipped to the bitmap.
    long DrawText(CMonoBitmap &bitmap, std::string_view text, int32_t x, int32_t y, Align align);

    // The character a Windows-1252 byte stands for.
    static char32_t Cp1252ToUnicode(uint8_t byte);

private:
    long LoadGlyph(uint8_t byte, bool render);
    void Blit(CMonoBitmap &bitmap, int32_t left, int32_t top);

    void *library_ = nullptr;   // FT_Library
    void *face_ = nullptr;      // FT_Face
    bool emboldenFace_ = false;
    bool slantFace_ = false;
    bool underline_ = false;
    int32_t ascent_ = 0, descent_ = 0;
    int32_t underlinePos_ = 0, underlineThickness_ = 0;   // pixels below the baseline, and thickness
};

} // namespace vornos
