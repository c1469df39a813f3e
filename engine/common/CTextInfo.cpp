/*
 * Stores a text style as a fixed record and restores it, tying the stored face name to a font on
 * this machine. Write fills a zeroed buffer and pushes it; Read pops it, sets the current values,
 * checks the style bytes and, if asked, looks the face up in the font scanner. When the lookup
 * fails, ResolveMissingFont puts the scanner's fallback face in its place and notifies the user.
 * Font indexes are not in the record, so they hold only after such a lookup.
 */
#include "engine/common/CTextInfo.h"

#include "engine/common/CFontScanner.h"
#include "engine/common/GlobalObjects.h"
#include "engine/common/CStack.h"
#include "engine/common/EngineMessages.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr long kStringFontMissing = 138;
constexpr long kStringFontReplacedBy = 139;

} // namespace

CTextInfo::CTextInfo() { valid = 1; }

CTextInfo::CTextInfo(const CTextInfo &other) : CBaseObject(other)
{
    *this = other;
    // Set after the assignment, so the copy counts as valid whatever the assignment brought over.
    valid = 1;
}

void CTextInfo::SetFaceName(const char *name)
{
    // Zeroing the whole field ends the name even when it is cut at 255 characters, and leaves no
    // remains of a longer old name to be written into a record.
    std::memset(faceName, 0, sizeof faceName);
    if (name) std::strncpy(faceName, name, sizeof faceName - 1);
}

long CTextInfo::Write(CStack &stack) const
{
    // Bytes 304 to 367 are not assigned below and go out as zeros.
    uint8_t r[kRecordBytes] = {};
    std::memcpy(r, faceName, kFaceBytes);
    r[kFaceBytes - 1] = 0;
    r[256] = bold;
    r[257] = styleFlag2;
    r[258] = italic;
    r[259] = underline;
    WriteBE32(r + 260, uint32_t(size));
    WriteBE32(r + 264, colour);
    WriteBE32(r + 268, uint32_t(extraInt));
    WriteBE32(r + 272, uint32_t(alignment));
    WriteBEFloat(r + 276, letterSpacing);
    WriteBEFloat(r + 280, lineSpacing);
    WriteBEFloat(r + 284, extraFloat);
    WriteBE32(r + 288, uint32_t(shadowOffsetX));
    WriteBE32(r + 292, uint32_t(shadowOffsetY));
    WriteBE32(r + 296, uint32_t(shadowSoftness));
    WriteBEFloat(r + 300, shadowOpacity);
    return stack.Push(r, sizeof r);
}

long CTextInfo::Read(CStack &stack, uint8_t resolveFonts)
{
    uint8_t r[kRecordBytes];
    if (long code = stack.Pop(r, sizeof r)) return code;
    std::memcpy(faceName, r, kFaceBytes);
    faceName[kFaceBytes - 1] = 0;   // a record from a damaged file need not end its face name
    bold = r[256];
    styleFlag2 = r[257];
    italic = r[258];
    underline = r[259];
    size = int32_t(ReadBE32(r + 260));
    colour = ReadBE32(r + 264);
    extraInt = int32_t(ReadBE32(r + 268));
    alignment = int32_t(ReadBE32(r + 272));
    letterSpacing = ReadBEFloat(r + 276);
    lineSpacing = ReadBEFloat(r + 280);
    extraFloat = ReadBEFloat(r + 284);
    shadowOffsetX = int32_t(ReadBE32(r + 288));
    shadowOffsetY = int32_t(ReadBE32(r + 292));
    shadowSoftness = int32_t(ReadBE32(r + 296));
    shadowOpacity = ReadBEFloat(r + 300);

    if (extraInt == 0) extraInt = 128;
    // The fields are already overwritten here, but the font is not looked up, so fontIndex keeps
    // its old value.
    if (bold >= 2 || styleFlag2 >= 2 || italic >= 2 || underline >= 2) return kErrBadData;
    if (!resolveFonts) return kNoErr;
    CFontScanner *scanner = GetFontScanner();
    const long found = scanner ? scanner->FindFace(faceName) : -1;
    if (found >= 0) {
        prevFontIndex = fontIndex;
        fontIndex = int32_t(found);
    } else {
        // The result is dropped: if no fallback can be reached, Read still succeeds and the stored
        // face name stays with the old fontIndex.
        ResolveMissingFont();
    }
    return kNoErr;
}

long CTextInfo::ResolveMissingFont()
{
    CFontScanner *scanner = GetFontScanner();
    if (!scanner || !scanner->Table()) return kErrNothing;
    // Copied now because SetFaceName overwrites faceName before the message is built.
    const std::string missing = faceName;
    const long index = scanner->FallbackFace();

    CSpoolDynTable<tagLOGFONTA> *table = scanner->Table();
    std::string replacement;
    {
        CHolder hold(table);
        // The cast turns a negative index into a huge one, so this single test refuses both ends
        // of the range.
        if (!hold || size_t(index) >= table->Count()) return kErrNothing;
        const tagLOGFONTA &r = (*table)[size_t(index)];
        // The name is copied out while the table is held, since the entry is not to be used after
        // the hold ends. strnlen covers a name that fills its field without a NUL.
        replacement.assign(r.faceName, strnlen(r.faceName, sizeof r.faceName));
    }
    fontIndex = int32_t(index);
    SetFaceName(replacement.c_str());

    // Each string is its own copy, so the second lookup cannot overwrite the first.
    const std::string before = EngineMessages::AppText(kStringFontMissing);
    const std::string after = EngineMessages::AppText(kStringFontReplacedBy);
    EngineMessages::Notify(before + " " + missing + " " + after + " " + replacement);
    return kNoErr;
}
