/*
 * Resolves a face name to a font file, measures text and blends glyphs into straight-alpha
 * pictures through FreeType. SetFace settles the path and validity that Bounds and Draw then rely
 * on. The library handle and the face cache are shared by every style, so those three methods hold
 * gFontLock throughout, and the helpers that touch FreeType expect it held. A cached face carries
 * one pixel size at a time, which is why Bounds and Draw set the size again on each call.
 */
#include "kelvo/ui/CFoStyle.h"

#include "kelvo/core/CIntlSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

constexpr const char *kDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::mutex gFontLock;
FT_Library gLibrary = nullptr;
std::map<std::string, FT_Face> gFaces;

// The cache keeps ownership of the faces, so callers must not free them. A file that fails to load
// is remembered as null and not opened again, while a failed library start returns before the
// cache and is tried again next time.
FT_Face FaceFor(const std::string &path)
{
    if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) return nullptr;
    auto it = gFaces.find(path);
    if (it != gFaces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(gLibrary, path.c_str(), 0, &face) != 0) face = nullptr;
    // FT_Load_Char is later given Unicode code points, so the matching character map has to be
    // selected.
    if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    gFaces[path] = face;
    return face;
}

// An empty leaf accepts any .ttf file; otherwise the file name must match exactly, including case.
// Returns an empty string when nothing matches.
std::string FindUnderFonts(const std::string &leaf)
{
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it("/usr/share/fonts", ec), end;
    std::string best;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        bool ttf = name.size() > 4 && (name.ends_with(".ttf") || name.ends_with(".TTF"));
        if (leaf.empty() ? ttf : name == leaf) {
            // Sorted choice, so the fallback is the same on every run.
            std::string p = it->path().string();
            if (best.empty() || p < best) best = p;
        }
    }
    return best;
}

// A path is used as given only if it contains a slash and exists. Otherwise its last component is
// searched for, so a missing "/a/b/Foo.ttf" still finds an installed "Foo.ttf".
std::string Resolve(const std::string &face)
{
    std::error_code ec;
    if (!face.empty() && face.find('/') != std::string::npos && std::filesystem::is_regular_file(face, ec))
        return face;
    if (!face.empty()) {
        std::string found = FindUnderFonts(std::filesystem::path(face).filename().string());
        if (!found.empty()) return found;
    }
    if (std::filesystem::is_regular_file(kDefaultFace, ec)) return kDefaultFace;
    return FindUnderFonts(std::string());
}

bool SetPixelSize(FT_Face face, const C22Matrix &m)
{
    // The lower limit matters because FreeType reads a zero dimension as "same as the other one".
    auto px = [](float v) { return FT_UInt(std::clamp(std::lround(v), 1L, 2000L)); };
    return FT_Set_Pixel_Sizes(face, px(m.m00), px(m.m11)) == 0;
}

// Rounded product of two values on the 0 to 255 scale: 255 leaves the other value unchanged, and
// 128 with 128 gives 64.
uint8_t Mul(uint32_t a, uint32_t b) { return uint8_t((a * b + 127) / 255); }

}  // namespace

CFoStyle::CFoStyle(const std::string &face, float size, const CImVector &c) : colour(c)
{
    SetSize(size);
    SetFace(face);
}

void CFoStyle::SetFace(const std::string &face)
{
    std::lock_guard<std::mutex> lock(gFontLock);
    path_ = Resolve(face);
    valid = !path_.empty() && FaceFor(path_) ? 1 : 0;
}

CiRect CFoStyle::Bounds(const char *text) const
{
    std::lock_guard<std::mutex> lock(gFontLock);
    FT_Face face = valid ? FaceFor(path_) : nullptr;
    if (!face || !text || !SetPixelSize(face, matrix)) return CiRect();
    // FreeType metrics are in 1/64 pixel, hence the shift by 6. The descender is negative below
    // the baseline and is negated into a distance.
    int32_t ascent = int32_t(face->size->metrics.ascender >> 6);
    int32_t descent = int32_t(-(face->size->metrics.descender >> 6));
    long pen = 0;
    for (const char *p = text; *p; ++p)
        if (FT_Load_Char(face, CIntlSupport::SysToCodePoint(uint8_t(*p)), FT_LOAD_DEFAULT) == 0) pen += face->glyph->advance.x;
    // Rounds a partial pixel up: an advance sum of 641 gives 11, while 640 gives 10.
    int32_t w = int32_t((pen + 63) >> 6);
    if (w == 0) return CiRect();
    return CiRect(-ascent, 0, descent, w);
}

void CFoStyle::Draw(CImage &image, const char *text, C2iVector point) const
{
    std::lock_guard<std::mutex> lock(gFontLock);
    FT_Face face = valid ? FaceFor(path_) : nullptr;
    if (!face || !text || !SetPixelSize(face, matrix) || colour.a == 0) return;
    const CiRect clip = image.ActiveArea();
    // The pen stays in 1/64 pixel so that fractions of the advances add up across the text instead
    // of being lost at each glyph.
    long pen = long(point.x) << 6;
    for (const char *p = text; *p; ++p) {
        if (FT_Load_Char(face, CIntlSupport::SysToCodePoint(uint8_t(*p)), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap &bm = g->bitmap;
        int32_t x0 = int32_t(pen >> 6) + g->bitmap_left;
        int32_t y0 = point.y - g->bitmap_top;
        for (uint32_t row = 0; row < bm.rows; ++row) {
            int32_t y = y0 + int32_t(row);
            if (y < clip.top || y >= clip.bottom) continue;
            // Rows are stepped by pitch, not width, because bitmap rows may be padded.
            const unsigned char *src = bm.buffer + long(row) * bm.pitch;
            for (uint32_t col = 0; col < bm.width; ++col) {
                int32_t x = x0 + int32_t(col);
                if (x < clip.left || x >= clip.right) continue;
                // Monochrome bitmaps pack eight pixels to a byte, leftmost in the highest bit;
                // each bit becomes 0 or 255.
                uint32_t cover = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                                                      : src[col];
                uint32_t sa = Mul(cover, colour.a);
                if (sa == 0) continue;
                uint32_t &d = image.At(x, y);
                uint32_t da = d >> 24;
                // "Over" for straight alpha; an opaque destination stays opaque.
                uint32_t oa = sa + Mul(da, 255 - sa);
                // Dividing by the resulting alpha keeps the stored colour unmultiplied. A channel
                // of 255 at sa 128 over opaque black gives 128 with alpha 255; over a fully
                // transparent pixel it stays 255 with alpha 128.
                auto ch = [&](uint32_t sc, uint32_t dc) {
                    return oa ? (sc * sa + dc * Mul(da, 255 - sa) + oa / 2) / oa : 0;
                };
                uint32_t r = ch(colour.r, (d >> 16) & 255), gg = ch(colour.g, (d >> 8) & 255), b = ch(colour.b, d & 255);
                d = (oa << 24) | (r << 16) | (gg << 8) | b;
            }
        }
        pen += g->advance.x;
    }
}
