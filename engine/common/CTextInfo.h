// The style of an animated text: face, style flags, size, colour, spacing, alignment and shadow.
//
// Every value is kept twice, the current one and a previous one the text effects dialog swaps back to
// undo a change; only current values are stored, as a 368-byte big-endian record. The field order is
// shared with the text-animation plug-ins, which are handed strings that hold their style.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstddef>
#include <cstdint>

class CStack;

class CTextInfo : public CBaseObject {
public:
    static constexpr size_t kRecordBytes = 368;
    static constexpr size_t kFaceBytes = 256;

    CTextInfo();
    CTextInfo(const CTextInfo &other);
    CTextInfo &operator=(const CTextInfo &other) = default;
    ~CTextInfo() override = default;

    // Pushes the 368-byte record; the push's code.
    long Write(CStack &stack) const;
    // Pops the record and sets every stored value. 2 when a style byte is 2 or more (the values are then
    // set); with resolveFonts the face is looked up, and a face not installed is replaced.
    long Read(CStack &stack, uint8_t resolveFonts);
    // Replaces the face by an installed one ("Helvetica", "Arial", their metric twins, else entry 0) and
    // tells the user. 0, or 6 when no font entry can be reached (nothing then changes).
    long ResolveMissingFont();

    void SetFaceName(const char *name);
    // The colour becomes the previous one and the new one the colour.
    void SetColor(uint32_t newColour)
    {
        prevColour = colour;
        colour = newColour;
    }

    int32_t fontIndex = 0, prevFontIndex = 0;
    char faceName[kFaceBytes] = {};
    char prevFaceName[kFaceBytes] = {};
    uint8_t bold = 0, prevBold = 0;
    uint8_t styleFlag2 = 0, prevStyleFlag2 = 0;   // stored and copied, never drawn
    uint8_t italic = 0, prevItalic = 0;
    uint8_t underline = 0, prevUnderline = 0;
    int32_t size = 0, prevSize = 0;                // pixels on a 640 x 480 page
    uint32_t colour = 0xFF000000u, prevColour = 0;
    int32_t extraInt = 300, prevExtraInt = 0;
    float letterSpacing = 1.0f, prevLetterSpacing = 0;
    float lineSpacing = 1.0f, prevLineSpacing = 0;
    int32_t alignment = 0, prevAlignment = 0;      // 0 left, 1 centre, 2 right
    float extraFloat = 1.0f, prevExtraFloat = 0;
    int32_t shadowOffsetX = 0, shadowOffsetY = 0, prevShadowOffsetX = 0, prevShadowOffsetY = 0;
    int32_t shadowSoftness = 0, prevShadowSoftness = 0;
    float shadowOpacity = 1.0f, prevShadowOpacity = 0;
};
