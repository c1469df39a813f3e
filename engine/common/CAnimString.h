// The text of a layout page's text element, laid out into one small picture per character so that the
// text-animation plug-ins can move each character on its own.
//
// A string computes its line widths, aligns its lines, keeps the bounds of its glyphs and shadows, draws
// itself, and stores itself in a page archive as five items: the string item {text item id, glyph item
// id}, the text item (header, text, style), the glyph item (character records and the ids of the two
// picture lists) and the glyph and shadow picture lists. The plug-ins are handed the string, so the
// field order of CAnimString and CAnimChar is shared with them.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>

class CImArchive;
class CImage;
class CMemBlock;
class CRefImage;
class CStack;
class CTextInfo;
class CTextOffscreen;

// One laid-out character: its code, where it stands, its advance and its shared pictures.
class CAnimChar : public CBaseObject {
public:
    static constexpr size_t kRecordBytes = 36;

    CAnimChar(CRefImage *glyph, CImage *shadow, uint32_t code, float x, float y, float advance);
    // Gives up this character's share of the pictures; the last user deletes them.
    ~CAnimChar() override;
    CAnimChar(const CAnimChar &) = delete;
    CAnimChar &operator=(const CAnimChar &) = delete;

    virtual long Write(CStack &stack);
    virtual long Read(CStack &stack);

    uint32_t code = 0;            // the byte, or lead + 256 x trail for a double-byte character
    CRefImage *glyph = nullptr;
    CImage *shadow = nullptr;     // holds the glyph blended over the shadow; may be null
    int32_t shadowOffsetX = 0, shadowOffsetY = 0;
    float x = 0, y = 0;           // left edge of the glyph, top of the line
    float advance = 0;
};

class CAnimString : public CBaseObject {
public:
    using CharTable = CDynTable<CAnimChar *>;
    static constexpr int32_t kWorkWidth = 320;
    static constexpr size_t kHeaderBytes = 80;
    static constexpr size_t kMeasuredBytes = 63;

    CAnimString();
    // Copies the style and the text (bytes with their NUL); no layout yet.
    CAnimString(const CTextInfo &style, const CMemBlock &text);
    ~CAnimString() override;
    CAnimString(const CAnimString &) = delete;
    CAnimString &operator=(const CAnimString &) = delete;

    // Full layout with new glyph pictures at the scale (x: page width / 640).
    long Build(const C2Vector &scale, uint8_t blendGlyphIntoShadow);
    // The renderer and work picture kept while the user types.
    long PrepareOffscreen(const C2Vector &scale, const CMemBlock &text);
    // Replaces the text and lays it out again, reusing the previous layout's glyphs. On failure or
    // interruption (24) the string keeps its previous text, characters, line widths and sizes.
    long SetText(const C2Vector &scale, const CMemBlock &text, uint8_t interruptible);
    // Places the existing characters again from their advances and the style's spacings.
    long MeasureLines(const C2Vector &scale);
    long JustifyLines();
    long ComputeBounds(CiRect &glyphRect, CiRect &shadowRect);
    // The glyphs with the string's (0, 0) at `at` in the target.
    long DrawGlyphs(CImage &target, C2iVector at = {});
    long DrawGlyphsTinted(CImage &target, uint32_t colour, C2iVector at = {});
    void GetLeadingOffset(C2Vector &offset) const;
    void GetShadowOverhang(C2Vector &overhang) const;

    long Write(CImArchive &archive, long &id);
    long Read(CImArchive &archive, long id, uint8_t resolveFonts, uint8_t readGlyphs, const C2Vector &scale);

    long PushHeader(CStack &stack);
    long PopHeader(CStack &stack, uint8_t resolveFonts);
    long ReadTextItem(CImArchive &archive, long id, uint8_t resolveFonts);
    long WriteGlyphs(long &id, CImArchive &archive);
    long ReadGlyphs(CImArchive &archive, long id);
    long ReadGlyph(CRefImage *glyph, CImage *shadow, CStack &stack);

    CTextInfo *TextInfo() const { return style; }
    size_t CharCount() const { return chars ? chars->Count() : 0; }
    CAnimChar *Char(size_t i) const { return (*chars)[i]; }

    CMemBlock *text = nullptr;      // bytes ending with a NUL; CR starts a line, LF is ignored
    CTextInfo *style = nullptr;
    int32_t width = 0, height = 0;  // largest pen x and pen y reached (the top of the last line)
    int32_t lineHeight = 0;
    CiRect glyphBounds, shadowBounds;
    int32_t lineCount = 0;
    CDynTable<float> lineWidths;    // pen x at the end of each line
    CharTable *chars = nullptr;
    CTextOffscreen *renderer = nullptr;
    CImage *workPicture = nullptr;

private:
    long MakeGlyph(CTextOffscreen &r, CImage &work, const CTextInfo &scaled, const char *charText,
                   CRefImage *&glyph, int32_t &advancePx);
    long MakeShadowFor(const CRefImage &glyph, const CTextInfo &scaled, uint8_t blend, CImage *&shadow);
    static void DeleteChars(CharTable *&table);
};

// Makes every CR not followed by LF a CR LF pair. 9 when the block cannot grow.
long ExpandLoneCarriageReturns(CMemBlock &text);
