// The text effects dialog's text elements: a page record with its laid-out string and the element that
// shows it in the page text layer; fitting, laying out again, style properties with their one-step undo,
// effect names, the effect preview and the default style.
#include "effects/CTextFxDlg.h"

#include "effects/TextFxParts.h"
#include "effects/TextFxRoomLinks.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CAnimMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/ResourceHelpers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

using namespace TextFxParts;

namespace {

constexpr long kLayerPriority = 0x2001;


// Both makers of elements, CreateAnimateElement and CreateElementForText, come through here. The
// three hooks are the element's only tie to the dialog's handlers: presses go to DoubleClickCheck,
// drawing to DrawTextElement, and changes of state to CommitText or BeginEditElement.
void InstallCallbacks(CElement *e)
{
    e->SetButtonHandler(ElementButtonHook);
    e->SetRenderHook(ElementRenderHook);
    e->SetStateCallback(ElementStateHook);
}

template <class T>
void Swap(T &a, T &b)
{
    T keep = a;
    a = b;
    b = keep;
}

} // namespace

// The string is laid out first, then the element is made, then the record, and they are linked
// only once all three exist. Each early return therefore takes down just the parts made so far,
// and out stays null unless the whole chain worked. Width and height only set the scale of the
// layout; the element's size comes from the glyphs.
long CTextFxDlg::CreateAnimateElement(CTxElem *&out, const CTextInfo *from, const CMemBlock &text, const char *inName,
                                      const char *outName, int32_t width, int32_t height, uint8_t show)
{
    out = nullptr;
    if (!from || !pageLayer || !page || !projector) return kErrState;
    auto string = std::unique_ptr<CAnimString>(new (std::nothrow) CAnimString(*from, text));
    if (!string || !string->IsValid()) return kErrMemory;
    if (long code = string->Build(PageScale(width, height), 1)) return code;

    CResourceEnv *env = nullptr;
    if (long code = projector->LastSetupResEnv(env)) return code;
    CCoElement *e = CCoElement::CreateFromRes("animate element", env);
    if (!e) return err_ ? err_ : kErrNotFound;
    // Hidden before it joins the layer, so that a caller which still has to place the element, as
    // PreviewEffect does, doesn't show it at offset 0, 0 first.
    if (!show) e->Hide(1);
    CExSysCreation creation;
    if (long code = pageLayer->AddDescendent(e, kLayerPriority, 0, nullptr, &creation)) {
        delete e;
        return code;
    }
    PositionerOf(e).offset = C2Vector{0, 0};
    InstallCallbacks(e);

    CAnimString *laidOut = string.release();
    auto *record = new (std::nothrow) CTxElem(inName, e->Location(), laidOut);
    // A record that was made owns the string, so deleting an invalid record is enough. Only when
    // the allocation itself failed does the string still belong to this method. Deleting both
    // would free the string twice.
    if (!record || !record->IsValid()) {
        if (record) delete record;
        else delete laidOut;
        pageLayer->DestroyDescendent(e, 1, 0);
        return kErrMemory;
    }
    if (long code = page->AppendElement(record)) {
        delete record;
        pageLayer->DestroyDescendent(e, 1, 0);
        return code;
    }
    // The link goes both ways: the element carries the record in its user data and the record
    // points back. FitElementToString does nothing while record->element is null, so this has to
    // come before the fit below.
    e->SetUserData(1, reinterpret_cast<intptr_t>(record));
    record->element = e;
    CopyName(record->inSettings.name, inName);
    record->animatorsStale = 1;
    CopyName(record->outSettings.name, outName);
    FitElementToString(laidOut, record, 1, 0);
    if (show) e->Show(0);
    out = record;
    return kNoErr;
}

// Gives an existing record a new element without laying its string out again: the size is taken
// from the record's rect, the corner from x and y. CiRect takes top and left before bottom and
// right, so a rect 100 wide and 40 high placed at x 20, y 30 becomes (30, 20, 70, 120).
long CTextFxDlg::CreateElementForText(CTxElem *record, int32_t x, int32_t y, int32_t, int32_t)
{
    if (!record || !projector) return kErrState;
    CResourceEnv *env = nullptr;
    if (long code = projector->LastSetupResEnv(env)) return code;
    CCoElement *e = CCoElement::CreateFromRes("animate element", env);
    if (!e) return err_ ? err_ : kErrNotFound;
    CPositioner &p = PositionerOf(e);
    p.offset = C2Vector{float(x), float(y)};
    p.size = C2Vector{float(record->rect.Width()), float(record->rect.Height())};
    e->SetLocation(CiRect(y, x, y + record->rect.Height(), x + record->rect.Width()), 0);
    InstallCallbacks(e);
    e->SetUserData(1, reinterpret_cast<intptr_t>(record));
    record->element = e;
    if (central) central->Invalidated(0);
    return kNoErr;
}

// Sizes the element to its laid-out string. A missing string, record or element is no error, so
// callers need not check first.
long CTextFxDlg::FitElementToString(CAnimString *string, CTxElem *record, uint8_t keepAlignment, uint8_t redraw)
{
    CElement *e = record ? record->element : nullptr;
    if (!string || !e) return kNoErr;
    const CiRect &b = string->glyphBounds;
    // The box takes in the layout's origin as well as the glyphs. Bounds from -3 to 120 give a
    // width of 123, while bounds from 10 to 120 give 120 and not 110, so the gap before the first
    // glyph stays inside the element.
    const int32_t w = std::max(b.right, 0) - std::min(b.left, 0);
    const int32_t h = std::max(b.bottom, 0) - std::min(b.top, 0);
    C2Vector lead, over;
    string->GetLeadingOffset(lead);
    string->GetShadowOverhang(over);
    CPositioner &p = PositionerOf(e);
    p.size = C2Vector{float(w), float(h)};
    p.relSize = C2Vector{0, 0};
    // Moves the offset so that the aligned edge or the middle stays put when the width changes.
    // Growing from 100 to 140 shifts it left by 0 for alignment 0, by 20 for 1 and by 40 for 2. It
    // must run before SetLocation, while Location still gives the old width.
    if (keepAlignment) {
        const int32_t alignment = string->style ? string->style->alignment : 0;
        const float f = alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f;
        p.offset.x -= f * float(w - e->Location().Width());
    }
    // The leading offset and the shadow's overhang widen only the physical rectangle; the location
    // keeps the size of the glyph box. The casts drop fractions toward zero.
    e->SetPhysicalDelta(C2iVector{int32_t(lead.x), int32_t(lead.y)}, C2iVector{int32_t(over.x), int32_t(over.y)});
    // A string without glyphs keeps the element's width unless it is given here.
    const CiRect at = e->Location();
    e->SetLocation(CiRect(at.top, at.left, at.top + h, at.left + w), redraw);
    return kNoErr;
}

// Builds a new string from the old one's style and text, which is how changed style values reach
// the glyphs. The record is touched only after the new string has been built, so a failure leaves
// the old layout in place.
long CTextFxDlg::RelayoutElement(CTxElem *record, uint8_t redraw)
{
    if (!record || !record->text || !record->text->style || !record->text->text || !page) return kErrState;
    CPointerBusy busy;
    auto string = std::unique_ptr<CAnimString>(new (std::nothrow) CAnimString(*record->text->style, *record->text->text));
    if (!string || !string->IsValid()) return kErrMemory;
    if (long code = string->Build(PageScale(page->width, page->height), 1)) return code;
    // The animators point at the old string.
    record->DeleteAnimators();
    // From here on a pointer to the old string is dead. Code that held one across this call has to
    // read record->text again, as CommitText does.
    delete record->text;
    record->text = string.release();
    record->animatorsStale = 1;
    if (record->element) record->UpdateRect(record->element->Location());
    FitElementToString(record->text, record, 1, redraw);
    if (redraw && central) central->Invalidated(1);
    return kNoErr;
}

// Stops at the first failure. Elements before it then have new strings and those after it keep
// their old ones, but each record is still whole.
long CTextFxDlg::RelayoutAll(uint8_t redraw)
{
    CPointerBusy busy;
    for (CElement *e : Elements(pageLayer))
        if (CTxElem *record = RecordOf(e))
            if (long code = RelayoutElement(record, redraw)) return code;
    return kNoErr;
}

long CTextFxDlg::RelayoutSelected(uint8_t redraw)
{
    CPointerBusy busy;
    for (CElement *e : Elements(pageLayer))
        if (CTxElem *record = RecordOf(e); record && e->State0())
            if (long code = RelayoutElement(record, redraw)) return code;
    return kNoErr;
}

// Copies one value from the dialog's style into the record's and keeps the replaced one as the
// previous value. History is one step deep: size 40, then 48, then 56 leaves prevSize at 48. Only
// the style changes here; the glyphs keep their look until the element is laid out again.
long CTextFxDlg::SetProperty(CTxElem *record, long code)
{
    CTextInfo *to = record && record->text ? record->text->style : nullptr;
    if (to && style) {
        CTextInfo &from = *style;
        auto take = [](auto &value, auto &previous, const auto &now) {
            previous = value;
            value = now;
        };
        switch (code) {
        case kPropSize: take(to->size, to->prevSize, from.size); break;
        case kPropColour: to->SetColor(from.colour); break;
        case kPropShadow: take(to->shadowOpacity, to->prevShadowOpacity, from.shadowOpacity); break;
        case kPropAlignment: take(to->alignment, to->prevAlignment, from.alignment); break;
        case kPropLetterSpacing: take(to->letterSpacing, to->prevLetterSpacing, from.letterSpacing); break;
        case kPropLineSpacing: take(to->lineSpacing, to->prevLineSpacing, from.lineSpacing); break;
        case kPropFactor: take(to->extraFloat, to->prevExtraFloat, from.extraFloat); break;
        case kPropFont:
            // Index and face name describe the same font and have to change together. The old name
            // must be saved before the new one is copied over it.
            take(to->fontIndex, to->prevFontIndex, from.fontIndex);
            std::memcpy(to->prevFaceName, to->faceName, CTextInfo::kFaceBytes);
            std::memcpy(to->faceName, from.faceName, CTextInfo::kFaceBytes);
            break;
        case kPropStyle1: take(to->bold, to->prevBold, from.bold); break;
        case kPropStyle2: take(to->styleFlag2, to->prevStyleFlag2, from.styleFlag2); break;
        case kPropStyle3: take(to->italic, to->prevItalic, from.italic); break;
        case kPropStyle4: take(to->underline, to->prevUnderline, from.underline); break;
        default: break;
        }
    }
    // The page no longer equals a stored favourite, whatever the code.
    TextFxRoom::UnmarkDots(textDots);
    return kNoErr;
}

long CTextFxDlg::SetPropertyOnSelected(long code)
{
    for (CElement *e : Elements(pageLayer))
        if (CTxElem *record = RecordOf(e); record && e->State0())
            if (long err = SetProperty(record, code)) return err;
    return kNoErr;
}

// Exchanges the current and the previous value instead of just restoring it, so a second call with
// the same code acts as redo. With size 48 and prevSize 40 the first call gives 40 and the next
// gives 48 again. As in SetProperty, the string is not laid out again here.
long CTextFxDlg::UndoProperty(CTxElem *record, long code)
{
    CTextInfo *s = record && record->text ? record->text->style : nullptr;
    if (!s) return kNoErr;
    switch (code) {
    case kPropSize: Swap(s->size, s->prevSize); break;
    case kPropColour: Swap(s->colour, s->prevColour); break;
    case kPropShadow: Swap(s->shadowOpacity, s->prevShadowOpacity); break;
    case kPropAlignment: Swap(s->alignment, s->prevAlignment); break;
    case kPropLetterSpacing: Swap(s->letterSpacing, s->prevLetterSpacing); break;
    case kPropLineSpacing: Swap(s->lineSpacing, s->prevLineSpacing); break;
    case kPropFactor: Swap(s->extraFloat, s->prevExtraFloat); break;
    case kPropFont: {
        Swap(s->fontIndex, s->prevFontIndex);
        // Arrays cannot go through Swap, so the name makes the same exchange by way of a local
        // buffer.
        char face[CTextInfo::kFaceBytes];
        std::memcpy(face, s->faceName, sizeof face);
        std::memcpy(s->faceName, s->prevFaceName, sizeof face);
        std::memcpy(s->prevFaceName, face, sizeof face);
        break;
    }
    case kPropStyle1: Swap(s->bold, s->prevBold); break;
    case kPropStyle2: Swap(s->styleFlag2, s->prevStyleFlag2); break;
    case kPropStyle3: Swap(s->italic, s->prevItalic); break;
    case kPropStyle4: Swap(s->underline, s->prevUnderline); break;
    default: break;
    }
    return kNoErr;
}

long CTextFxDlg::UndoPropertyOnSelected(long code)
{
    for (CElement *e : Elements(pageLayer))
        if (CTxElem *record = RecordOf(e); record && e->State0())
            if (long err = UndoProperty(record, code)) return err;
    return kNoErr;
}

long CTextFxDlg::SetEffectOnSelected(const char *name, uint8_t in)
{
    for (CElement *e : Elements(pageLayer)) {
        CTxElem *record = RecordOf(e);
        if (!record || !e->State0()) continue;
        CopyName(in ? record->inSettings.name : record->outSettings.name, name);
        // Either name: the page player must make its animators again.
        record->animatorsStale = 1;
        TextFxRoom::UnmarkDots(textDots);
    }
    return kNoErr;
}

// Every failure gives the same code, because the caller only needs to know that there is no quote
// and then uses the effect's own sample text.
long CTextFxDlg::EffectQuote(CMemBlock &text, long n)
{
    CResourceEnv *env = nullptr;
    const long code = OpenResourceEnv("ornaos\\data\\", "anTranString.dat", env);
    // Takes ownership before the code is looked at, so an environment handed back along with an
    // error is freed too.
    std::unique_ptr<CResourceEnv> owner(env);
    if (code) return kErrNothing;
    CIxText quotes(env, "quotes");
    if (!quotes.IsValid() || quotes.Count() <= 0 || n < 0) return kErrNothing;
    // Effects beyond the last quote start again from the first: with 5 quotes, effect 12 gets
    // quote 2.
    const char *quote = quotes.Text(int32_t(n % quotes.Count()));
    const size_t length = std::strlen(quote);
    if (text.Resize(length + 1, false)) return kErrNothing;
    std::memcpy(text.Data(), quote, length + 1);
    return kNoErr;
}

// Makes an animator only to read its defaults and deletes it again. The place is given as
// fractions of the page. If there is no manager or the animator cannot be made, the caller's
// values stay as they were.
long CTextFxDlg::DefaultEffectPlacement(CMemBlock &text, const char *name, float &x, float &y, int32_t &size,
                                        float &letterSpacing, float &lineSpacing)
{
    CAnimMgr *manager = GetAnimMgr();
    if (!manager) return kErrNothing;
    CAnimator *animator = nullptr;
    if (long code = manager->CreateAnimator(&animator, nullptr, nullptr, name, 1, 0, 1.0f, 0.0f, 0)) return code;
    x = animator->placeX;
    y = animator->placeY;
    size = int32_t(animator->size);
    letterSpacing = animator->letterSpacing;
    lineSpacing = animator->lineSpacing;
    const long index = long(manager->IndexFromName(name));
    if (index < 0 || EffectQuote(text, index)) {
        // The sample text may fill its whole array without a NUL, so the length is bounded by the
        // array and the NUL is written separately.
        const size_t length = strnlen(animator->sampleText, sizeof animator->sampleText);
        if (text.Resize(length + 1, false) == kNoErr) {
            std::memcpy(text.Data(), animator->sampleText, length);
            text.Data()[length] = 0;
        }
    }
    DeleteAndClear(&animator);
    return ExpandLoneCarriageReturns(text);
}

long CTextFxDlg::PreviewEffect(CElement **out, const char *name, uint8_t in, uint8_t show)
{
    if (out) *out = nullptr;
    if (!page || !style) return kErrState;
    CMemBlock text(CMemPool::Data(), 256);
    if (!text.IsValid()) return kErrMemory;
    // Removes the sample left by an earlier preview, so that samples don't pile up on the page. A
    // sample the user has begun to edit is kept, because BeginEditElement clears its mark.
    for (CElement *e : Elements(pageLayer))
        if (CTxElem *record = RecordOf(e); record && record->sample) DeleteTextElement(record);
    float x = 0.5f, y = 0.5f;
    if (!name || !*name || std::strcmp(name, kNoAnimationName) == 0) {
        std::memcpy(text.Data(), "abcdefg", 8);
    } else {
        int32_t size = style->size;
        float letter = style->letterSpacing, line = style->lineSpacing;
        if (long code = DefaultEffectPlacement(text, name, x, y, size, letter, line)) return code;
        // The effect's defaults go into the dialog's own style and stay there after the preview.
        // The replaced values are kept as the previous ones.
        style->prevSize = style->size;
        style->size = size;
        style->prevLetterSpacing = style->letterSpacing;
        style->letterSpacing = letter;
        style->prevLineSpacing = style->lineSpacing;
        style->lineSpacing = line;
    }
    CTxElem *record = nullptr;
    if (long code = CreateAnimateElement(record, style, text, in ? name : "", in ? "" : name, page->width,
                                         page->height, 0))
        return code;
    record->sample = 1;
    CElement *e = record->element;
    const CiRect at = e->Location();
    // Centres the element on the effect's place. On a page 800 wide with x 0.5, an element 200
    // wide gets left 400 - 100 = 300.
    const int32_t left = int32_t(float(page->width) * x - float(at.Width() / 2));
    const int32_t top = int32_t(float(page->height) * y - float(at.Height() / 2));
    PositionerOf(e).offset = C2Vector{float(left), float(top)};
    e->SetLocation(C2iVector{left, top}, 0);
    for (CElement *other : Elements(pageLayer))
        if (CTxElem *r = RecordOf(other)) r->UpdateRect(other->Location());
    PreviewElementEffect(e, in ? 1 : 0, in ? 0 : 1, 1);
    if (show) e->Show(1);
    if (out) *out = e;
    return kNoErr;
}

// Fills a fresh style and puts it in place of the old one only at the end, so a failure leaves the
// dialog's style alone. The previous values come from the new object's initial state, not from the
// style being replaced.
long CTextFxDlg::ResetStyle()
{
    auto *made = new (std::nothrow) CTextInfo();
    if (!made || !made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    std::unique_ptr<CTextInfo> fresh(made);
    CTextInfo &s = *fresh;
    auto set = [](auto &value, auto &previous, auto now) {
        previous = value;
        value = now;
    };
    CFontScanner *scanner = GetFontScanner();
    const long index = scanner ? scanner->FallbackFace() : 0;
    set(s.fontIndex, s.prevFontIndex, int32_t(index));
    std::memcpy(s.prevFaceName, s.faceName, CTextInfo::kFaceBytes);
    if (scanner && scanner->Count() > 0) {
        const tagLOGFONTA *record = scanner->FaceRecord(index);
        if (!record) return kErrNothing;
        // The face name in the font record may fill its field without a NUL; the bounded copy
        // supplies one.
        s.SetFaceName(std::string(record->faceName, strnlen(record->faceName, sizeof record->faceName)).c_str());
    } else {
        // No fonts at all is a state the program runs in: the face stays empty.
        s.SetFaceName("");
    }
    set(s.shadowOffsetX, s.prevShadowOffsetX, 4);
    set(s.shadowOffsetY, s.prevShadowOffsetY, 4);
    set(s.shadowSoftness, s.prevShadowSoftness, 5);
    set(s.shadowOpacity, s.prevShadowOpacity, 0.6f);
    set(s.extraFloat, s.prevExtraFloat, 1.0f);
    set(s.bold, s.prevBold, uint8_t(0));
    set(s.styleFlag2, s.prevStyleFlag2, uint8_t(0));
    set(s.italic, s.prevItalic, uint8_t(0));
    set(s.underline, s.prevUnderline, uint8_t(0));
    set(s.alignment, s.prevAlignment, 1);
    set(s.size, s.prevSize, 40);
    s.SetColor(0xFFFFFFFFu);
    set(s.extraInt, s.prevExtraInt, 256);
    set(s.letterSpacing, s.prevLetterSpacing, 1.0f);
    set(s.lineSpacing, s.prevLineSpacing, 1.2f);
    delete style;
    style = fresh.release();
    return kNoErr;
}

// ---- the callbacks every text element carries

long ElementButtonHook(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // The hooks ask for the dialog on each call and keep no pointer to it, so an element that is
    // called while there is no dialog simply reports success.
    CTextFxDlg *d = TextFxDialog();
    return d ? d->DoubleClickCheck(element, taken) : kNoErr;
}

long ElementRenderHook(CElement *element, long phase, CImage &image)
{
    CTextFxDlg *d = TextFxDialog();
    return d ? d->DrawTextElement(element, phase, image) : kNoErr;
}

long ElementStateHook(CElement *element, uint8_t oldState)
{
    CTextFxDlg *d = TextFxDialog();
    if (!d || !element) return kNoErr;
    const uint8_t now = element->State0();
    if (now == oldState) return kNoErr;
    // Only crossing zero counts: a change between two nonzero states does nothing. Deselecting the
    // element in the editor commits its text, and selecting one opens it, unless another is being
    // edited, which BeginEditElement checks.
    if (oldState != 0 && now == 0 && TextFx().edited == element) return d->CommitText();
    if (oldState == 0 && now != 0) return d->BeginEditElement(element);
    return kNoErr;
}
