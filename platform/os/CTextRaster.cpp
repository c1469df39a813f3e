/*
 * Turns bytes of text into set bits in a mono bitmap, one FreeType glyph at a time. MakeFont picks
 * the face and works out the cell and underline metrics; measuring and drawing then both load
 * their glyphs through LoadGlyph, so the widths reported match the pen steps drawn. FreeType keeps
 * one current glyph slot per face and each load overwrites it, so a glyph has to be read or
 * blitted before the next is loaded.
 */
#include "os/CTextRaster.h"
#include "kelvo/core/CIntlSupport.h"

#include "kelvo/core/ResultCodes.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace vornos {

namespace {

constexpr int32_t kMaxPixelHeight = 4096;
// The slant given to a face that has no italic of its own, as a 16.16 shear (about 12 degrees).
constexpr FT_Fixed kSlant = 0x3800;

FT_Library Lib(void *p) { return static_cast<FT_Library>(p); }
FT_Face Face(void *p) { return static_cast<FT_Face>(p); }

// Rounds to the nearest pixel: 1854 units at 16 pixels in a 2048-unit em are 14.48, so 14. The
// fallback em keeps a face that reports none from dividing by zero.
int32_t Scaled(long fontUnits, int32_t pixels, int upem)
{
    return int32_t(std::lround(double(fontUnits) * pixels / (upem > 0 ? upem : 2048)));
}

} // namespace

char32_t CTextRaster::Cp1252ToUnicode(uint8_t byte)
{
    return char32_t(CIntlSupport::SysToCodePoint(byte));
}

CTextRaster::CTextRaster()
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) {
        library_ = lib;
        valid = 1;
    }
}

CTextRaster::~CTextRaster()
{
    // The face goes first, because closing the library also frees the faces it still owns.
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(Lib(library_));
}

long CTextRaster::MakeFont(const CFontFace &faceInfo, int32_t pixelHeight, bool bold, bool italic, bool underline)
{
    // The old face is dropped before anything is checked, so a failed call leaves no font and
    // later measuring or drawing returns an error.
    if (face_) FT_Done_Face(Face(face_));
    face_ = nullptr;
    ascent_ = descent_ = 0;
    if (!library_ || pixelHeight <= 0 || pixelHeight > kMaxPixelHeight) return kErrMemory;
    FT_Face face = nullptr;
    if (FT_New_Face(Lib(library_), faceInfo.file.c_str(), faceInfo.index, &face) != 0) return kErrMemory;
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)) != 0) {
        FT_Done_Face(face);
        return kErrMemory;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    face_ = face;
    emboldenFace_ = bold && faceInfo.weight < 600;
    slantFace_ = italic && !faceInfo.italic;
    underline_ = underline;

    // The cell the way the system measured it: the face's Windows ascent and descent where it has them.
    const int upem = face->units_per_EM;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent_ = Scaled(os2->usWinAscent, pixelHeight, upem);
        descent_ = Scaled(os2->usWinDescent, pixelHeight, upem);
    } else {
        // These metrics are in 26.6 fixed point, 64 to the pixel, so adding 32 before the shift
        // rounds; the descender is negative below the baseline and is turned positive.
        ascent_ = int32_t((face->size->metrics.ascender + 32) >> 6);
        descent_ = int32_t((-face->size->metrics.descender + 32) >> 6);
    }
    underlineThickness_ = std::max(1, Scaled(face->underline_thickness, pixelHeight, upem));
    // Font units count upwards, so the sign is flipped to give pixels below the baseline.
    underlinePos_ = face->underline_position ? Scaled(-face->underline_position, pixelHeight, upem)
                                             : std::max(1, descent_ / 2);
    return kNoErr;
}

long CTextRaster::LoadGlyph(uint8_t byte, bool render)
{
    FT_Face face = Face(face_);
    if (FT_Load_Char(face, Cp1252ToUnicode(byte), FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return kErrMemory;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (slantFace_) {
            FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (emboldenFace_) {
            // The added weight is a 24th of the em: at 48 pixels 3072 / 24 = 128, two pixels. The
            // advance grows by that amount rounded to whole pixels, so at 11 pixels (29) it does
            // not grow.
            FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
            FT_Outline_EmboldenXY(&slot->outline, strength, 0);
            slot->advance.x += (strength + 32) & ~63;
        }
    }
    if (render && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return kErrMemory;
    return kNoErr;
}

long CTextRaster::MeasureByte(uint8_t byte, int32_t &cx, int32_t &cy)
{
    cx = cy = 0;
    if (!face_) return kErrMemory;
    if (long code = LoadGlyph(byte, false)) return code;
    cx = int32_t((Face(face_)->glyph->advance.x + 32) >> 6);
    cy = CellHeight();
    return kNoErr;
}

long CTextRaster::MeasureText(std::string_view text, int32_t &cx, int32_t &cy)
{
    cx = cy = 0;
    if (!face_) return kErrMemory;
    for (char c : text) {
        int32_t w = 0, h = 0;
        if (long code = MeasureByte(uint8_t(c), w, h)) return code;
        cx += w;
        cy = h;
    }
    return kNoErr;
}

void CTextRaster::Blit(CMonoBitmap &bitmap, int32_t left, int32_t top)
{
    const FT_Bitmap &b = Face(face_)->glyph->bitmap;
    const int pitch = b.pitch < 0 ? -b.pitch : b.pitch;
    for (unsigned r = 0; r < b.rows; ++r) {
        int32_t y = top + int32_t(r);
        if (y < 0 || y >= bitmap.Height()) continue;
        const unsigned char *row = b.buffer + size_t(b.pitch >= 0 ? r : b.rows - 1 - r) * size_t(pitch);
        for (unsigned c = 0; c < b.width; ++c) {
            // Mono rows hold eight pixels a byte, leftmost in the high bit: column 10 is bit 5 of
            // byte 1.
            bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1 : row[c] >= 128;
            if (on) bitmap.SetBit(left + int32_t(c), y);
        }
    }
}

long CTextRaster::DrawText(CMonoBitmap &bitmap, std::string_view text, int32_t x, int32_t y, Align align)
{
    if (!face_) return kErrMemory;
    const int32_t baseline = align == Align::Baseline ? y : align == Align::Bottom ? y - descent_ : y + ascent_;
    int64_t pen = x;
    for (char c : text) {
        if (long code = LoadGlyph(uint8_t(c), true)) return code;
        FT_GlyphSlot slot = Face(face_)->glyph;
        // A glyph far outside the bitmap is skipped, but the pen still moves on, in 64 bits so
        // that a long text does not overflow it.
        if (pen > -kMaxPixelHeight * 4 && pen < bitmap.Width() + int64_t(kMaxPixelHeight))
            Blit(bitmap, int32_t(pen) + slot->bitmap_left, baseline - slot->bitmap_top);
        pen += (slot->advance.x + 32) >> 6;
    }
    if (underline_ && pen > x) {
        int32_t top = baseline + underlinePos_ - underlineThickness_ / 2;
        int64_t from = std::max<int64_t>(x, 0), to = std::min<int64_t>(pen, bitmap.Width());
        for (int32_t row = top; row < top + underlineThickness_; ++row)
            for (int64_t col = from; col < to; ++col) bitmap.SetBit(int32_t(col), row);
    }
    return kNoErr;
}

} // namespace vornos
