/*
 * Stores, draws and animates the elements of a page. An element keeps a rectangle and the settings
 * of two animations; the animators are made from them on first use by the functions in
 * g_animators, and dropped once marked stale. Records pass through a CStack, which hands back the
 * last push first, so reading pops in the reverse of the writing order. The text element owns its
 * string, and its animators are made with a pointer to that string, so they must go before it
 * does. Stored items use 640 x 480 page units, converted on writing and scaled again on reading.
 */
#include "engine/common/CTxElem.h"

#include "engine/common/CAnimString.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CStack.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/FitPicture.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CRefImage.h"
#include "kelvo/gfx/CSgStSaver.h"
#include "vorn/plugin/CBaseTransition.h"

#include <cstring>
#include <new>

namespace {

constexpr int32_t kPageWidth = 640, kPageHeight = 480;
constexpr size_t kItemPadBytes = 64;

// Shared by all elements. Until SetElemAnimators runs both function pointers are null, so nothing
// can be created and existing animators are not deleted.
SElemAnimators g_animators;

// Keeps at most 63 characters and zeroes the rest, so the result is terminated and a 70-character
// name loses its last 7. The target is cleared before the source is read, so the source must not
// point into it.
void CopyName(char (&to)[SAnimSettings::kNameBytes], const char *from)
{
    std::memset(to, 0, sizeof to);
    if (from) std::strncpy(to, from, sizeof to - 1);
}

// The stored name: never more than 63 characters, whatever the record holds.
void NameFromRecord(char (&to)[SAnimSettings::kNameBytes], const uint8_t *record)
{
    std::memset(to, 0, sizeof to);
    std::memcpy(to, record, sizeof to - 1);
}

// A name field: at most 63 bytes of the name, the rest of the 64 zero.
void PutName(uint8_t *field, const char *name)
{
    std::memset(field, 0, SAnimSettings::kNameBytes);
    std::memcpy(field, name, strnlen(name, SAnimSettings::kNameBytes - 1));
}

// Fills the first 80 bytes of an animation record: the 64-byte name, then four words at 64, 68, 72
// and 76. The caller clears the remaining bytes beforehand.
void PutSettings(uint8_t *p, const char *name, uint8_t fade, uint8_t inFlag, float p1, float p2)
{
    PutName(p, name);
    WriteBE32(p + 64, fade);
    WriteBE32(p + 68, inFlag);
    WriteBEFloat(p + 72, p1);
    WriteBEFloat(p + 76, p2);
}

// The cast cannot overflow because RoundHalfAway already clamps to the 32-bit range; 2.5 gives 3
// and -2.5 gives -3.
int32_t Rounded(float v) { return int32_t(RoundHalfAway(v)); }

bool AnimatorsLoaded() { return g_animators.loaded && g_animators.loaded(); }

long CreateAnimator(CAnimator **out, CElem *element, CAnimString *text, const SAnimSettings &settings, uint8_t last)
{
    if (!g_animators.create) {
        CAppl::SaySeamOnce("SElemAnimators (no animation manager installed)");
        return kErrNothing;
    }
    return g_animators.create(out, element, text, settings, last);
}

// The picture a character is drawn with and where its top-left lands, from the element's corner.
const CImage *CharPicture(const CAnimChar &c, int32_t &x, int32_t &y)
{
    const CImage *picture = c.shadow ? c.shadow : c.glyph;   // the shadow already holds the glyph
    if (!picture) return nullptr;
    // The position is rounded before the picture's whole-pixel origin is added: c.x 10.5 with
    // origin.x -3 gives 11 - 3 = 8.
    x = Rounded(c.x) + picture->origin.x;
    y = Rounded(c.y) + picture->origin.y;
    return picture;
}

int32_t TextGlyphCount(const CAnimString *text) { return text ? int32_t(text->CharCount()) : 0; }

// False for a null argument, an index out of range or a missing character. A character without any
// picture still succeeds, with a null picture at position 0, 0 and its code filled in, so callers
// must check the picture.
bool TextGlyphAt(const CAnimString *text, int32_t i, SAnimGlyph *out)
{
    if (!text || !out || i < 0 || size_t(i) >= text->CharCount() || !text->Char(size_t(i))) return false;
    const CAnimChar &c = *text->Char(size_t(i));
    int32_t x = 0, y = 0;
    out->picture = CharPicture(c, x, y);
    out->x = float(x);
    out->y = float(y);
    out->code = c.code;
    return true;
}

// A null element gives a default rectangle instead of leaving the output untouched.
void ElementRect(const CElem *element, CiRect *out)
{
    if (out) *out = element ? element->rect : CiRect();
}

uint8_t ElementAnimationsOn(const CElem *element) { return element ? element->animationsOn : 1; }

} // namespace

void SetElemAnimators(const SElemAnimators &animators) { g_animators = animators; }

SElemAnimators CurrentElemAnimators() { return g_animators; }

void FillTextAccess(SAnimTextAccess &access)
{
    access.size = sizeof(SAnimTextAccess);
    access.GlyphCount = TextGlyphCount;
    access.GlyphAt = TextGlyphAt;
    access.ElementRect = ElementRect;
    access.AnimationsOn = ElementAnimationsOn;
}

// ---- animation settings

void SAnimSettings::SetName(const char *text) { CopyName(name, text && *text ? text : kNoAnimationName); }

bool SAnimSettings::IsNoAnimation() const { return std::strcmp(name, kNoAnimationName) == 0; }

SAnimSettings CAnimSpec::Settings() const
{
    SAnimSettings s;
    std::memcpy(s.name, name, sizeof name);
    s.fade = fade;
    s.inFlag = inFlag;
    s.parameter1 = parameter1;
    s.parameter2 = parameter2;
    return s;
}

void CAnimSpec::SetSettings(const SAnimSettings &s)
{
    std::memcpy(name, s.name, sizeof name);
    // The source name is copied as raw bytes and may lack a terminator; IsNoAnimation and the
    // record writer depend on one.
    name[sizeof name - 1] = 0;
    fade = s.fade;
    inFlag = s.inFlag;
    parameter1 = s.parameter1;
    parameter2 = s.parameter2;
}

long CAnimSpec::Write(CStack &stack) const
{
    uint8_t record[kRecordBytes] = {};
    PutSettings(record, name, fade, inFlag, parameter1, parameter2);
    return stack.Push(record, sizeof record);
}

long CAnimSpec::Read(CStack &stack)
{
    uint8_t record[kRecordBytes];
    if (long code = stack.Pop(record, sizeof record)) return code;
    NameFromRecord(name, record);
    // Only the low byte of the stored word survives, so 1 reads as 1 but 256 would read as 0.
    fade = uint8_t(ReadBE32(record + 64));
    inFlag = uint8_t(ReadBE32(record + 68));
    parameter1 = ReadBEFloat(record + 72);
    parameter2 = ReadBEFloat(record + 76);
    return kNoErr;
}

// ---- element

CElem::CElem()
{
    inSettings.inFlag = 1;
    outSettings.inFlag = 0;
    valid = outSettings.IsValid();
}

CElem::CElem(const char *inName, const CiRect &rect_) : CElem()
{
    rect = rect_;
    inSettings.SetName(inName);
}

// The two animator pointers are left out on purpose and start null: sharing them would make both
// elements delete the same animators.
CElem::CElem(const CElem &other)
    : CBaseObject(other), rect(other.rect), spareRect(other.spareRect), animationsOn(other.animationsOn),
      noOutRecord(other.noOutRecord), inSettings(other.inSettings), outSettings(other.outSettings),
      animatorsStale(other.animatorsStale), mark(other.mark)
{
    valid = outSettings.IsValid();
}

CElem::~CElem()
{
    DeleteAnimators();
    valid = 0;
}

void CElem::DeleteAnimators()
{
    // An animator's code lives in its library: once that is unloaded it can only be forgotten.
    if (AnimatorsLoaded()) {
        DeleteAndClear(&inAnimator);
        DeleteAndClear(&outAnimator);
    }
    // Runs whether or not the animators were deleted, so a second call, such as the base
    // destructor's after the derived one, finds nothing left to delete.
    inAnimator = outAnimator = nullptr;
}

long CElem::Animate(CImage *, float, CDynTable<CiRect> *, uint8_t) { return kNoErr; }

// Stale animators are dropped here, not when the settings change, so code that edits the settings
// only has to set animatorsStale. Afterwards the slot for the direction is reused until it is
// marked stale again. The element keeps ownership; the caller borrows the pointer.
long CElem::AnimatorFor(uint8_t in, CAnimString *text, CAnimator *&animator)
{
    if (animatorsStale) {
        DeleteAnimators();
        animatorsStale = 0;
    }
    CAnimator *&slot = in ? inAnimator : outAnimator;
    if (!slot) {
        long code = in ? CreateAnimator(&slot, this, text, inSettings, noOutRecord)
                       : CreateAnimator(&slot, this, text, outSettings.Settings(), 0);
        // Clearing the slot makes the next call try again instead of using whatever a failed
        // creation left behind.
        if (code) {
            slot = nullptr;
            return code;
        }
    }
    animator = slot;
    // A maker that reports success without giving an animator becomes an error here, so Animate
    // can use the pointer whenever the code is 0.
    return animator ? kNoErr : kErrNothing;
}

// The out-animation goes first so that it lies beneath the element record: Read must see the
// marker before it knows whether there is an out record to pop.
long CElem::Write(CStack &stack)
{
    if (long code = outSettings.Write(stack)) return code;
    uint8_t record[kRecordBytes] = {};
    PutName(record, inSettings.name);
    WriteBE32(record + 64, uint32_t(rect.top));
    WriteBE32(record + 68, uint32_t(rect.left));
    WriteBE32(record + 72, uint32_t(rect.bottom));
    WriteBE32(record + 76, uint32_t(rect.right));
    WriteBE32(record + 80, inSettings.fade);
    WriteBE32(record + 84, inSettings.inFlag);
    WriteBEFloat(record + 88, inSettings.parameter1);
    WriteBEFloat(record + 92, inSettings.parameter2);
    WriteBE32(record + 96, kOutRecordMarker);
    return stack.Push(record, sizeof record);
}

long CElem::Read(CStack &stack)
{
    uint8_t record[kRecordBytes];
    if (long code = stack.Pop(record, sizeof record)) return code;
    NameFromRecord(inSettings.name, record);
    rect = CiRect(int32_t(ReadBE32(record + 64)), int32_t(ReadBE32(record + 68)), int32_t(ReadBE32(record + 72)),
                  int32_t(ReadBE32(record + 76)));
    inSettings.fade = uint8_t(ReadBE32(record + 80));
    inSettings.inFlag = uint8_t(ReadBE32(record + 84));
    inSettings.parameter1 = ReadBEFloat(record + 88);
    inSettings.parameter2 = ReadBEFloat(record + 92);
    // Existing animators were made from the old settings, so the next AnimatorFor has to replace
    // them.
    animatorsStale = 1;
    // Without the marker nothing more is popped and outSettings keeps its earlier values;
    // noOutRecord then stops the text element from animating out.
    if (ReadBE32(record + 96) != kOutRecordMarker) {
        noOutRecord = 1;
        return kNoErr;
    }
    noOutRecord = 0;
    return outSettings.Read(stack);
}

// ---- text element

CTxElem::CTxElem() = default;

CTxElem::CTxElem(const char *inName, const CiRect &rect_, CAnimString *text_) : CElem(inName, rect_), text(text_) {}

CTxElem::CTxElem(const CTxElem &other) : CElem(other) {}

CTxElem::~CTxElem()
{
    // The animators point at the text: they go first.
    DeleteAnimators();
    delete text;
    text = nullptr;
}

long CTxElem::Draw(CImage *output)
{
    if (!output || !text) return kNoErr;
    // With an output origin of (-20, -30) the element's corner lies at (20, 30), and a glyph at x
    // 8 is blended at 28.
    const int32_t cornerX = -output->origin.x, cornerY = -output->origin.y;
    for (size_t i = 0; i < text->CharCount(); ++i) {
        const CAnimChar *c = text->Char(i);
        int32_t x = 0, y = 0;
        const CImage *picture = c ? CharPicture(*c, x, y) : nullptr;
        if (!picture) continue;
        // Blending places a picture by its own origin: move it there for the one blend.
        CImage *moved = const_cast<CImage *>(picture);
        CSgStSaver keep(moved);
        // x and y already include the picture's own origin, so it is replaced here, not added to.
        moved->origin = {cornerX + x, cornerY + y};
        output->BlendIVs(*moved);
    }
    return kNoErr;
}

long CTxElem::Animate(CImage *output, float t, CDynTable<CiRect> *dirty, uint8_t in)
{
    // Leaves before AnimatorFor, so no out-animator is made for an element stored without an out
    // record.
    if (noOutRecord && !in) return kNoErr;
    CAnimator *animator = nullptr;
    if (long code = AnimatorFor(in, text, animator)) return code;
    return animator->Animate(output, t, dirty);
}

long CTxElem::MakePageString(CAnimString *&pageText, CiRect &pageRect, int32_t pageWidth, int32_t pageHeight)
{
    // Null on every failure, so the caller owns a string only when the result is 0.
    pageText = nullptr;
    if (pageWidth <= 0 || pageHeight <= 0) return kErrBadData;
    if (!text || !text->style || !text->text) return kErrMemory;
    auto *copy = new (std::nothrow) CAnimString(*text->style, *text->text);
    if (!copy || !copy->IsValid()) {
        delete copy;
        return kErrMemory;
    }
    if (long code = copy->Build(C2Vector{1.0f, 1.0f}, 1)) {
        delete copy;
        return code;
    }
    // Horizontal and vertical edges scale separately: on a 1280 x 960 page, left 100 becomes 100 /
    // 1280 * 640 = 50 and top 300 becomes 150.
    auto toPage = [](int32_t v, int32_t size, int32_t reference) {
        return Rounded(float(v) / float(size) * float(reference));
    };
    pageRect = CiRect(toPage(rect.top, pageHeight, kPageHeight), toPage(rect.left, pageWidth, kPageWidth),
                      toPage(rect.bottom, pageHeight, kPageHeight), toPage(rect.right, pageWidth, kPageWidth));
    pageText = copy;
    return kNoErr;
}

long CTxElem::WriteItem(long &id, CImArchive &archive, int32_t pageWidth, int32_t pageHeight)
{
    // Stays 0 if a step before AddStackItem fails.
    id = 0;
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    CAnimString *pageText = nullptr;
    CiRect pageRect;
    if (long code = MakePageString(pageText, pageRect, pageWidth, pageHeight)) return code;
    // Deletes the page copy on every way out below, including the early error returns.
    struct Owner {
        CAnimString *p;
        ~Owner() { delete p; }
    } owner{pageText};

    const uint8_t pad[kItemPadBytes] = {};
    if (long code = stack.Push(pad, sizeof pad)) return code;
    // CElem::Write stores the member rectangle, so the page version is swapped in for that one
    // call. The element's own is put back before the code is checked, so a failed write leaves it
    // unchanged.
    const CiRect own = rect;
    rect = pageRect;
    long code = CElem::Write(stack);
    rect = own;
    if (code) return code;
    long stringId = 0;
    // The string has to be in the archive first, because its id is the last word pushed onto the
    // item's stack.
    if ((code = pageText->Write(archive, stringId))) return code;
    if ((code = stack.PushWord(uint32_t(stringId)))) return code;
    return archive.AddStackItem(stack, id);
}

long CTxElem::ReadItem(CImArchive &archive, long id, uint8_t resolveFonts, uint8_t readGlyphs, float sx, float sy)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    if (long code = archive.ReadStackItem(stack, id, CImArchive::kKindData)) return code;
    uint32_t stringId = 0;
    // Pops run from the top down: string id, element record, out record when marked, then the
    // padding.
    if (long code = stack.PopWord(stringId)) return code;
    if (long code = CElem::Read(stack)) return code;
    uint8_t pad[kItemPadBytes];
    if (long code = stack.Pop(pad, sizeof pad)) return code;
    // Undoes the page conversion: with sx 2 a stored left of 50 becomes 100.
    rect = CiRect(Rounded(float(rect.top) * sy), Rounded(float(rect.left) * sx), Rounded(float(rect.bottom) * sy),
                  Rounded(float(rect.right) * sx));

    // The animators were given the old string, so they are deleted before it is.
    DeleteAnimators();
    delete text;
    text = new (std::nothrow) CAnimString();
    if (!text || !text->IsValid()) return kErrMemory;
    // The id was stored as a 32-bit word; going through int32_t restores the sign, so 0xFFFFFFFB
    // comes back as -5.
    return text->Read(archive, long(int32_t(stringId)), resolveFonts, readGlyphs, C2Vector{sx, sy});
}
