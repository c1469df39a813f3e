/*
 * Lays out a string as separate characters, each with a glyph picture, a shadow picture and a
 * position, and draws, measures, stores and reloads them. Build makes the pictures afresh from
 * text and style; SetText, after PrepareOffscreen, reuses those of the previous characters by
 * reference count. Both walk the text with TextWalker, gather one width per line and finish a text
 * that is not empty in JustifyLines, which shifts the lines and refreshes the bounds. Write and
 * Read pass text and glyphs through stacks, so what is pushed last is popped first.
 */
#include "engine/common/CAnimString.h"

#include "engine/common/ArchivePictures.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/GlobalObjects.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CStack.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTextOffscreen.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CRefImage.h"
#include "kelvo/gfx/CSgStSaver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint8_t kCR = 13, kLF = 10;

// Positions come from stored records and style values, which may be anything; kept within this many
// pixels of the page (far outside any page), every conversion to an integer is defined.
constexpr double kPositionLimit = double(1 << 24);

// v == v is false only for NaN, which becomes 0; std::clamp would not remove it, and converting a
// NaN to an integer is undefined.
double Bounded(double v) { return v == v ? std::clamp(v, -kPositionLimit, kPositionLimit) : 0.0; }
int32_t Trunc(float v) { return int32_t(Bounded(v)); }
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where Trunc gives 2 and -2.
int32_t NearestInt(float v)
{
    const double b = Bounded(v);
    return b > 0 ? int32_t(b + 0.5) : int32_t(b - 0.5);
}
float Nearest(float v) { return float(NearestInt(v)); }
// Takes 64-bit arguments so that adding two 32-bit positions cannot overflow before the limit is
// applied.
int32_t Sum(int64_t a, int64_t b) { return int32_t(Bounded(double(a + b))); }

// One step of the text: a line break, an ignored LF, or a character with its own NUL-ended bytes.
struct TextStep {
    enum Kind { kLineBreak, kSkip, kChar } kind = kSkip;
    uint32_t code = 0;
    char bytes[3] = {};
};

// Walks the text up to its NUL, never past the block.
class TextWalker {
public:
    explicit TextWalker(const CMemBlock *text)
        : p_(text ? text->Data() : nullptr), end_(text ? text->Data() + text->Size() : nullptr) {}
    // Each call consumes one step, so callers that pair steps with characters must count only
    // kChar. A CR LF pair gives one line break and one skip, while an LF by itself breaks nothing.
    bool Next(TextStep &step)
    {
        if (!p_ || p_ >= end_ || *p_ == 0) return false;
        step = TextStep();
        const uint8_t b = *p_++;
        if (b == kCR) { step.kind = TextStep::kLineBreak; return true; }
        if (b == kLF) { step.kind = TextStep::kSkip; return true; }
        step.kind = TextStep::kChar;
        step.bytes[0] = char(b);
        step.code = b;
        // A second byte is joined only if it lies inside the block and is not NUL, so a cut-off
        // pair stays a single byte. The bytes 0x82 0xA0 would give the code 0xA082. p_ has already
        // moved past b, hence p_ - 1.
        if (CIntlSupport::language == 1 && CIntlSupport::CharByteType(p_ - 1, 0) != 100 && p_ < end_ && *p_) {
            step.bytes[1] = char(*p_);
            step.code = b + 256u * uint32_t(*p_++);
        }
        return true;
    }

private:
    const uint8_t *p_, *end_;
};

bool TextIsEmpty(const CMemBlock *text) { return !text || text->Size() == 0 || text->Data()[0] == 0; }

// The first bytes of the text (up to its NUL), as the line height is measured on them.
std::string Head(const CMemBlock &text, size_t most)
{
    const char *p = reinterpret_cast<const char *>(text.Data());
    return std::string(p, strnlen(p, std::min(most, text.Size())));
}

// Both values follow scale.x alone: size 12 at 1.5 becomes 18. The caller owns the copy and has to
// check IsValid, which is not done here.
CTextInfo *ScaledCopy(const CTextInfo &style, const C2Vector &scale)
{
    auto *copy = new CTextInfo(style);
    copy->size = NearestInt(float(style.size) * scale.x);
    copy->shadowSoftness = NearestInt(float(style.shadowSoftness) * scale.x);
    return copy;
}

CAnimString::CharTable *NewCharTable()
{
    auto *t = new CAnimString::CharTable(CMemPool::Objects(), 8, 8, 1.0f);
    if (!t->IsValid()) {
        delete t;
        return nullptr;
    }
    return t;
}

// A text block that surely ends with a NUL inside it.
void EnsureTerminated(CMemBlock &text)
{
    const size_t n = text.Size();
    if (n && std::memchr(text.Data(), 0, n)) return;
    // If the block cannot grow it stays without a NUL; TextWalker and Head also stop at the end of
    // the block, so they do not depend on it.
    if (text.Resize(n + 1, true) == kNoErr) text.Data()[n] = 0;
}

} // namespace

// CAnimChar

CAnimChar::CAnimChar(CRefImage *glyph_, CImage *shadow_, uint32_t code_, float x_, float y_, float advance_)
    : code(code_), glyph(glyph_), shadow(shadow_), x(x_), y(y_), advance(advance_)
{
    valid = 1;
}

// refCount counts the holders beyond the first and stands for the shadow too, since SetText shares
// both pictures together. With three characters on one glyph it is 2: two destructors only count
// down, the third deletes glyph and shadow.
CAnimChar::~CAnimChar()
{
    if (glyph && glyph->refCount > 0) {
        --glyph->refCount;
        return;
    }
    delete glyph;
    delete shadow;
}

// One fixed-size record: code at 0, x at 4, y at 8, and the shadow's origin at 12 and 16, which
// stay 0 without a shadow. Read takes the same offsets, so the two must change together.
long CAnimChar::Write(CStack &stack)
{
    uint8_t r[kRecordBytes] = {};
    WriteBE32(r, code);
    WriteBEFloat(r + 4, x);
    WriteBEFloat(r + 8, y);
    if (shadow) {
        WriteBE32(r + 12, uint32_t(shadow->origin.x));
        WriteBE32(r + 16, uint32_t(shadow->origin.y));
    }
    return stack.Push(r, sizeof r);
}

long CAnimChar::Read(CStack &stack)
{
    uint8_t r[kRecordBytes];
    if (long code_ = stack.Pop(r, sizeof r)) return code_;
    code = ReadBE32(r);
    x = ReadBEFloat(r + 4);
    y = ReadBEFloat(r + 8);
    // Only kept here; ReadGlyph applies the offsets to the shadow picture afterwards.
    shadowOffsetX = int32_t(ReadBE32(r + 12));
    shadowOffsetY = int32_t(ReadBE32(r + 16));
    return kNoErr;
}

// CAnimString

CAnimString::CAnimString() : lineWidths(CMemPool::Objects(), 0, 32, 1.0f)
{
    chars = NewCharTable();
    valid = chars && lineWidths.IsValid();
}

CAnimString::CAnimString(const CTextInfo &style_, const CMemBlock &text_) : CAnimString()
{
    style = new CTextInfo(style_);
    text = new CMemBlock(text_);
    // The sizes are compared too, so that a text copied only in part does not pass as valid.
    valid = valid && style->IsValid() && text->IsValid() && text->Size() == text_.Size();
}

CAnimString::~CAnimString()
{
    delete style;
    delete text;
    delete renderer;
    delete workPicture;
    DeleteChars(chars);
}

// Deleting a character gives up only its share of the pictures, so one table can go while another
// still uses the same glyphs.
void CAnimString::DeleteChars(CharTable *&table)
{
    if (!table) return;
    for (size_t i = 0; i < table->Count(); ++i) delete (*table)[i];
    delete table;
    table = nullptr;
}

// Draws one character into work and copies out its alpha. The colour is one flat RGB value, so
// only the alpha carries the shape. r must already draw into work and lineHeight must be set. On
// failure glyph stays null.
long CAnimString::MakeGlyph(CTextOffscreen &r, CImage &work, const CTextInfo &scaled, const char *charText,
                            CRefImage *&glyph, int32_t &advancePx)
{
    glyph = nullptr;
    int32_t a = 0, h = 0;
    if (long code = r.MeasureText(a, h, charText, scaled)) return code;
    // work serves one character after another, so the previous one has to be wiped first.
    work.ResetActiveArea();
    work.SetIVs(0);
    if (long code = r.DrawText(charText, 0.0f, float(lineHeight), scaled, 0, 1)) return code;
    if (long code = r.ResolveAlpha(1.0f)) return code;
    // The picture is wider than the advance by a third of the height: advance 20 and height 30
    // give 30. It is never narrower than 4, so advance 1 and height 6 give 4 and not 3.
    auto g = std::make_unique<CRefImage>(std::max(a + h / 3, 4), h);
    if (!g->IsValid()) return kErrMemory;
    g->CopyIVsA(work);
    g->SetIVsRGB(scaled.colour & 0x00ffffffu);
    g->usesAlpha = true;
    glyph = g.release();
    advancePx = a;
    return kNoErr;
}

// The shadow picture has the glyph's own size. With blend the glyph is blended into it, so that
// DrawGlyphs can show both with one picture. The glyph is only read here and remains the caller's
// to free on failure.
long CAnimString::MakeShadowFor(const CRefImage &glyph, const CTextInfo &scaled, uint8_t blend, CImage *&shadow)
{
    shadow = nullptr;
    auto s = std::make_unique<CImage>(glyph.Width(), glyph.Height());
    if (!s->IsValid()) return kErrMemory;
    CShadowData data;
    // A stored offset beyond the picture only empties the shadow; bounded, it cannot overflow.
    data.offsetX = std::clamp(scaled.shadowOffsetX, -kWorkWidth, kWorkWidth);
    data.offsetY = std::clamp(scaled.shadowOffsetY, -kWorkWidth, kWorkWidth);
    data.softness = scaled.shadowSoftness;
    data.opacity = scaled.shadowOpacity;
    if (long code = s->MakeShadow(glyph, data)) return code;
    if (blend) s->BlendIVsRGB(glyph);
    s->usesAlpha = true;
    shadow = s.release();
    return kNoErr;
}

// Once the new table is allocated the old characters are gone, so a later failure leaves the
// string with the characters made so far. SetText, in contrast, puts the former state back.
long CAnimString::Build(const C2Vector &scale, uint8_t blendGlyphIntoShadow)
{
    CharTable *table = NewCharTable();
    if (!table) return err_ = kErrMemory;
    DeleteChars(chars);
    chars = table;
    lineWidths.Clear();
    if (TextIsEmpty(text) || !style) {
        width = height = 0;
        glyphBounds = shadowBounds = CiRect();
        // An empty text still gets one width, of 0, although lineCount is 0.
        lineWidths.Append(0.0f);
        lineCount = 0;
        return err_ = kNoErr;
    }
    std::unique_ptr<CTextInfo> scaled(ScaledCopy(*style, scale));
    if (!scaled->IsValid()) return err_ = kErrMemory;
    CTextOffscreen r(GetFontScanner());
    if (!r.IsValid()) return err_ = kErrMemory;
    int32_t measuredWidth = 0, measuredHeight = 0;
    // One measurement of the first bytes sets the height for every line. MakeGlyph draws with it,
    // so it has to be known before the loop.
    if (long code = r.MeasureText(measuredWidth, measuredHeight, Head(*text, kMeasuredBytes).c_str(), *scaled))
        return err_ = code;
    lineHeight = measuredHeight;
    const float lineAdvance = float(lineHeight) * scaled->lineSpacing;
    // Letter spacing 1 adds nothing; 1.5 at a line height of 40 adds 0.5 * 40 * 0.8 = 16 pixels
    // after each character, and a value below 1 pulls the characters together.
    const float extra = (scaled->letterSpacing - 1.0f) * float(lineHeight) * 0.8f;
    CImage work(kWorkWidth, lineHeight);
    if (!work.IsValid()) return err_ = kErrMemory;
    if (long code = r.SetTarget(&work)) return err_ = code;

    width = height = 0;
    float penX = 0, penY = 0;
    TextWalker walk(text);
    for (TextStep step; walk.Next(step);) {
        if (step.kind == TextStep::kSkip) continue;
        if (step.kind == TextStep::kLineBreak) {
            if (!lineWidths.Append(penX)) return err_ = kErrMemory;
            penY += lineAdvance;
            penX = 0;
            continue;
        }
        CRefImage *glyph = nullptr;
        CImage *shadow = nullptr;
        int32_t a = 0;
        if (long code = MakeGlyph(r, work, *scaled, step.bytes, glyph, a)) return err_ = code;
        if (long code = MakeShadowFor(*glyph, *scaled, blendGlyphIntoShadow, shadow)) {
            // No CAnimChar holds the glyph yet, so it has to be freed by hand.
            delete glyph;
            return err_ = code;
        }
        // Only the stored x is rounded; penX keeps its fraction, so rounding errors do not add up
        // along the line.
        auto ch = std::make_unique<CAnimChar>(glyph, shadow, step.code, Nearest(penX), penY, float(a));
        if (!ch->IsValid() || !chars->Append(ch.get())) return err_ = kErrMemory;   // ch frees the pictures
        ch.release();
        penX += float(a) + extra;
        if (float(width) < penX) width = Trunc(penX);
        if (float(height) < penY) height = Trunc(penY);
    }
    // The last line has no break after it, so its width is added here. The text A, B, CR, C gives
    // two widths.
    if (!lineWidths.Append(penX)) return err_ = kErrMemory;
    lineCount = int32_t(lineWidths.Count());
    return err_ = JustifyLines();
}

// Adds to each x, so it must run just once after a fresh layout; a second run would shift the text
// again. Alignment 1 moves a line by half its gap to the widest line and 2 by the whole gap: with
// widths 100 and 61 the second line moves by 19.5 or 39. Other values leave x alone, but the
// bounds are still refreshed.
long CAnimString::JustifyLines()
{
    float widest = -1.0f;
    for (size_t i = 0; i < lineWidths.Count(); ++i)
        if (lineWidths[i] >= widest) widest = lineWidths[i];
    const int32_t align = style ? style->alignment : 0;
    auto shiftFor = [&](size_t line) -> float {
        if (lineWidths.Count() == 0 || (align != 1 && align != 2)) return 0.0f;
        // The text may hold more breaks than there are widths; extra lines use the last width.
        line = std::min(line, lineWidths.Count() - 1);
        const float gap = Nearest(widest - lineWidths[line]);
        return align == 1 ? gap * 0.5f : gap;
    };
    // Lines are counted from the text's own breaks, so a fractional line advance cannot make a character
    // pick its neighbour's width.
    size_t k = 0, line = 0;
    TextWalker walk(text);
    for (TextStep step; k < CharCount() && walk.Next(step);) {
        if (step.kind == TextStep::kLineBreak) ++line;
        if (step.kind != TextStep::kChar) continue;
        Char(k++)->x += shiftFor(line);
    }
    // Characters beyond the end of the text take the shift of the last line reached.
    for (; k < CharCount(); ++k) Char(k)->x += shiftFor(line);
    ComputeBounds(glyphBounds, shadowBounds);
    return kNoErr;
}

long CAnimString::ComputeBounds(CiRect &G, CiRect &S)
{
    if (CharCount() == 0) {
        G = S = CiRect();
        return kNoErr;
    }
    // Top and left of G start at 0, so a first glyph at x = 12 still gives left = 0. S starts
    // inside out, so that its first shadow sets the edges as long as they lie within 10000.
    G = CiRect(0, 0, -10000, -10000);
    S = CiRect(10000, 10000, -10000, -10000);
    auto take = [](CiRect &into, const CiRect &r) {
        into.top = std::min(into.top, r.top);
        into.left = std::min(into.left, r.left);
        into.bottom = std::max(into.bottom, r.bottom);
        into.right = std::max(into.right, r.right);
    };
    for (size_t i = 0; i < CharCount(); ++i) {
        const CAnimChar *c = Char(i);
        if (!c->glyph) continue;
        const int32_t px = Trunc(c->x), py = Trunc(c->y);
        CiRect g = c->glyph->TotalArea();
        g.Offset(px, py);
        if (c->shadow) {
            CiRect s = c->shadow->TotalArea();
            s.Offset(Sum(c->shadow->origin.x, px), Sum(c->shadow->origin.y, py));
            take(G, g);
            take(S, s);
        } else {
            G.Union(g);
            S = G;
        }
    }
    return kNoErr;
}

long CAnimString::DrawGlyphs(CImage &target, C2iVector at)
{
    for (size_t i = 0; i < CharCount(); ++i) {
        CAnimChar *c = Char(i);
        const int32_t px = Sum(NearestInt(c->x), at.x), py = Sum(NearestInt(c->y), at.y);
        CImage *picture = c->shadow ? c->shadow : c->glyph;   // the shadow already holds the glyph
        if (!picture) continue;
        // Repeated letters can share one picture, so the changed origin must not last beyond this
        // turn; the next character adds its own position to the same origin.
        CSgStSaver keep(picture);
        picture->origin.x = Sum(picture->origin.x, px);
        picture->origin.y = Sum(picture->origin.y, py);
        target.BlendIVs(*picture);
    }
    return kNoErr;
}

// A shadow picture may already hold the glyph in its old colour. It is therefore turned black
// altogether, and the glyph is laid over it in the new colour, which is why the shadow has to go
// first.
long CAnimString::DrawGlyphsTinted(CImage &target, uint32_t colour, C2iVector at)
{
    for (size_t i = 0; i < CharCount(); ++i) {
        CAnimChar *c = Char(i);
        const int32_t px = Sum(NearestInt(c->x), at.x), py = Sum(NearestInt(c->y), at.y);
        if (c->shadow) {
            CSgStSaver keep(c->shadow);
            c->shadow->SetIVsRGB(0);
            c->shadow->origin.x = Sum(c->shadow->origin.x, px);
            c->shadow->origin.y = Sum(c->shadow->origin.y, py);
            target.BlendIVs(*c->shadow);
        }
        if (c->glyph) {
            CSgStSaver keep(c->glyph);
            c->glyph->SetIVsRGB(colour & 0x00ffffffu);
            c->glyph->origin.x = Sum(c->glyph->origin.x, px);
            c->glyph->origin.y = Sum(c->glyph->origin.y, py);
            target.BlendIVs(*c->glyph);
        }
    }
    return kNoErr;
}

// The result is zero or negative: a shadow that begins at left = -5 gives x = -5, one that begins
// at 3 gives 0.
void CAnimString::GetLeadingOffset(C2Vector &offset) const
{
    offset.x = shadowBounds.left < 0 ? float(shadowBounds.left) : 0.0f;
    offset.y = shadowBounds.top < 0 ? float(shadowBounds.top) : 0.0f;
}

// How far the shadow reaches past the glyphs at the right and bottom: right edges of 110 and 104
// give 6, while a shadow that ends inside the glyphs gives 0.
void CAnimString::GetShadowOverhang(C2Vector &overhang) const
{
    const int32_t dx = shadowBounds.right - glyphBounds.right, dy = shadowBounds.bottom - glyphBounds.bottom;
    overhang.x = dx > 0 ? float(dx) : 0.0f;
    overhang.y = dy > 0 ? float(dy) : 0.0f;
}

// Has to succeed before SetText can lay anything out. The line height comes from the sample and
// not from the string's own text, which may be empty.
long CAnimString::PrepareOffscreen(const C2Vector &scale, const CMemBlock &sample)
{
    delete renderer;
    renderer = nullptr;
    delete workPicture;
    workPicture = nullptr;
    if (!style) return err_ = kErrMemory;
    renderer = new CTextOffscreen(GetFontScanner());
    if (!renderer->IsValid()) return err_ = kErrMemory;
    std::unique_ptr<CTextInfo> scaled(ScaledCopy(*style, scale));
    if (!scaled->IsValid()) return err_ = kErrMemory;
    int32_t w = 0, h = 0;
    if (long code = renderer->MeasureText(w, h, Head(sample, kMeasuredBytes).c_str(), *scaled)) return err_ = code;
    // A sample that measures 0 would give a work picture without rows, so 32 takes its place.
    lineHeight = h ? h : 32;
    workPicture = new CImage(kWorkWidth, lineHeight);
    if (!workPicture->IsValid()) return err_ = kErrMemory;
    return err_ = renderer->SetTarget(workPicture);
}

// The old characters stay in chars until the new table is complete: they are the source of
// reusable pictures and what remains after a failure. Without a renderer and work picture the call
// changes nothing and still returns kNoErr. An interrupted pass returns kErrCancelled with the
// former text, widths and sizes back in place.
long CAnimString::SetText(const C2Vector &scale, const CMemBlock &newText, uint8_t interruptible)
{
    if (!renderer || !workPicture || !style) return err_ = kNoErr;

    // What a failed or interrupted pass puts back.
    std::unique_ptr<CMemBlock> oldText(text);
    std::vector<float> oldWidths(lineWidths.Elements(), lineWidths.Elements() + lineWidths.Count());
    const int32_t oldWidth = width, oldHeight = height, oldLineCount = lineCount;
    CharTable *table = nullptr;
    auto fail = [&](long code) {
        // Deleting the unfinished table also gives back the shares it took, so the old characters
        // hold their pictures as before.
        DeleteChars(table);
        delete text;
        text = oldText.release();
        lineWidths.Clear();
        lineWidths.AppendRange(oldWidths.data(), oldWidths.size());
        width = oldWidth;
        height = oldHeight;
        lineCount = oldLineCount;
        return err_ = code;
    };

    text = new CMemBlock(newText);
    if (!text->IsValid() || text->Size() != newText.Size()) return fail(kErrMemory);
    EnsureTerminated(*text);
    table = NewCharTable();
    if (!table) return fail(kErrMemory);
    std::unique_ptr<CTextInfo> scaled(ScaledCopy(*style, scale));
    if (!scaled->IsValid()) return fail(kErrMemory);
    lineWidths.Clear();
    width = height = 0;

    if (TextIsEmpty(text)) {
        glyphBounds = shadowBounds = CiRect();
        lineWidths.Append(0.0f);
        lineCount = 0;
        DeleteChars(chars);
        chars = table;
        return err_ = kNoErr;
    }
    const float lineAdvance = float(lineHeight) * scaled->lineSpacing;
    const float extra = (scaled->letterSpacing - 1.0f) * float(lineHeight) * 0.8f;
    float penX = 0, penY = 0;
    TextWalker walk(text);
    for (TextStep step; walk.Next(step);) {
        // Asked at each step before a picture is made for it, so a long text can be given up
        // midway.
        if (interruptible && CPlatform::InterruptionInQueue()) return fail(kErrCancelled);
        if (step.kind == TextStep::kSkip) continue;
        if (step.kind == TextStep::kLineBreak) {
            if (!lineWidths.Append(penX)) return fail(kErrMemory);
            penY += lineAdvance;
            penX = 0;
            continue;
        }
        const CAnimChar *match = nullptr;
        // Only the code is compared, so the old pictures must have been made with the same style
        // and scale. The search covers the old characters alone: a letter new to the string that
        // occurs twice is drawn twice.
        for (size_t i = 0; !match && i < CharCount(); ++i)
            if (Char(i)->code == step.code && Char(i)->glyph) match = Char(i);
        std::unique_ptr<CAnimChar> ch;
        float a = 0;
        if (match) {
            ch = std::make_unique<CAnimChar>(match->glyph, match->shadow, step.code, Nearest(penX), penY,
                                             match->advance);
            // The share that the destructor of ch gives back, also when Append fails below.
            ++match->glyph->refCount;
            a = match->advance;
        } else {
            CRefImage *glyph = nullptr;
            CImage *shadow = nullptr;
            int32_t advancePx = 0;
            if (long code = MakeGlyph(*renderer, *workPicture, *scaled, step.bytes, glyph, advancePx))
                return fail(code);
            // With the Option key down a character is typed without its shadow.
            if (!CPlatform::OptionDown())
                if (long code = MakeShadowFor(*glyph, *scaled, 1, shadow)) {
                    delete glyph;
                    return fail(code);
                }
            ch = std::make_unique<CAnimChar>(glyph, shadow, step.code, Nearest(penX), penY, float(advancePx));
            a = float(advancePx);
        }
        if (!ch->IsValid() || !table->Append(ch.get())) return fail(kErrMemory);
        ch.release();
        penX += a + extra;
        if (float(width) < penX) width = Trunc(penX);
        if (float(height) < penY) height = Trunc(penY);
    }
    if (!lineWidths.Append(penX)) return fail(kErrMemory);
    lineCount = int32_t(lineWidths.Count());
    // The new characters already hold their shares, so this frees only the pictures that none of
    // them uses. Deleting the old ones earlier would lose the pictures being reused.
    DeleteChars(chars);
    chars = table;
    return err_ = JustifyLines();
}

// Places the present characters again from their stored advances, without drawing. Lines end up
// flush left and the bounds are not updated, so JustifyLines has to follow for both. An empty text
// returns before anything changes.
long CAnimString::MeasureLines(const C2Vector &scale)
{
    if (!style) return err_ = kErrMemory;
    std::unique_ptr<CTextInfo> scaled(ScaledCopy(*style, scale));
    if (!scaled->IsValid()) return err_ = kErrMemory;
    if (TextIsEmpty(text)) return err_ = kNoErr;
    width = height = 0;
    const float lineAdvance = float(lineHeight) * scaled->lineSpacing;
    const float extra = (scaled->letterSpacing - 1.0f) * float(lineHeight) * 0.8f;
    lineWidths.Clear();
    float penX = 0, penY = 0;
    size_t k = 0;
    TextWalker walk(text);
    for (TextStep step; walk.Next(step);) {
        if (step.kind == TextStep::kSkip) continue;
        if (step.kind == TextStep::kLineBreak) {
            if (!lineWidths.Append(penX)) return err_ = kErrMemory;
            penY += lineAdvance;
            penX = 0;
            continue;
        }
        if (k >= CharCount()) break;   // a table shorter than the text: place what there is
        CAnimChar *c = Char(k++);
        c->x = Nearest(penX);
        c->y = penY;
        penX += c->advance + extra;
        if (float(width) < penX) width = Trunc(penX);
        if (float(height) < penY) height = Trunc(penY);
    }
    if (!lineWidths.Append(penX)) return err_ = kErrMemory;
    lineCount = int32_t(lineWidths.Count());
    return err_ = kNoErr;
}

// Storing

long CAnimString::Write(CImArchive &archive, long &id)
{
    // The item behind id is just two words, the ids of the text item and the glyph item, so both
    // of those must be stored first.
    CMemBlock ids(CMemPool::Data(), 8);
    if (!ids.IsValid() || ids.Size() != 8) return err_ = kErrMemory;
    long textId = 0, glyphId = 0;
    {
        CStack stack;
        if (!stack.IsValid()) return err_ = kErrMemory;
        if (long code = PushHeader(stack)) return err_ = code;
        if (long code = archive.AddStackItem(stack, textId)) return err_ = code;
    }
    if (long code = WriteGlyphs(glyphId, archive)) return err_ = code;
    WriteBE32(ids.Data(), uint32_t(textId));
    WriteBE32(ids.Data() + 4, uint32_t(glyphId));
    return err_ = archive.AddItem(ids, id, CImArchive::kKindData);
}

// Pushes sizes, text and style in this order; PopHeader takes them off in the opposite order, so a
// change here needs the matching change there.
long CAnimString::PushHeader(CStack &stack)
{
    uint8_t header[kHeaderBytes] = {};
    WriteBE32(header, uint32_t(width));
    WriteBE32(header + 4, uint32_t(height));
    WriteBE32(header + 8, uint32_t(lineHeight));
    WriteBE32(header + 12, uint32_t(lineCount));
    if (long code = stack.Push(header, sizeof header)) return code;
    CMemBlock copy = text ? CMemBlock(*text) : CMemBlock(CMemPool::Data(), 1);
    if (!copy.IsValid()) return kErrMemory;
    // A missing text is stored as a single NUL byte, so there is still a block to pop.
    if (copy.Size() == 1) copy.Data()[0] = 0;
    // Converts the copy, so the text in use keeps the system's form.
    CIntlSupport::ConvertFromSys(copy);
    if (long code = stack.PushBlock(copy)) return code;
    CTextInfo plain;
    return (style ? *style : plain).Write(stack);
}

// style and text are replaced as they are read, so a failure midway can leave them new while the
// sizes are still the old ones.
long CAnimString::PopHeader(CStack &stack, uint8_t resolveFonts)
{
    delete style;
    style = new CTextInfo();
    if (long code = style->Read(stack, resolveFonts)) return code;
    delete text;
    text = new CMemBlock(CMemPool::Data());
    if (long code = stack.PopBlock(*text)) return code;
    EnsureTerminated(*text);
    CIntlSupport::ConvertToSys(*text);
    if (long code = ExpandLoneCarriageReturns(*text)) return code;
    uint8_t header[kHeaderBytes];
    if (long code = stack.Pop(header, sizeof header)) return code;
    width = int32_t(ReadBE32(header));
    height = int32_t(ReadBE32(header + 4));
    lineHeight = int32_t(ReadBE32(header + 8));
    lineCount = int32_t(ReadBE32(header + 12));
    return kNoErr;
}

long CAnimString::ReadTextItem(CImArchive &archive, long id, uint8_t resolveFonts)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    if (long code = archive.ReadStackItem(stack, id, CImArchive::kKindData)) return code;
    return PopHeader(stack, resolveFonts);
}

// Characters go on the stack last first, so that reading pops them in text order. The picture
// lists are filled in the same loop and therefore run backwards too. A glyph shared by several
// characters is packed once for each, so the sharing is not stored.
long CAnimString::WriteGlyphs(long &id, CImArchive &archive)
{
    CStack stack;
    // These tables only borrow the pictures: the unique_ptr deletes the table, while the
    // characters go on owning what it points to.
    std::unique_ptr<CDynTable<CImage *>> glyphs(NewPictureTable<CImage>());
    std::unique_ptr<CDynTable<CImage *>> shadows(NewPictureTable<CImage>());
    if (!stack.IsValid() || !glyphs || !shadows) return kErrMemory;
    const size_t n = CharCount();
    for (size_t i = n; i-- > 0;) {
        CAnimChar *c = Char(i);
        if (long code = c->Write(stack)) return code;
        // A character without a shadow (typed with Option) packs as a 0 x 0 picture.
        if (!glyphs->Append(c->glyph) || !shadows->Append(c->shadow)) return kErrMemory;
    }
    if (long code = stack.PushWord(uint32_t(n))) return code;

    CMemBlock list(CMemPool::Data());
    if (!list.IsValid()) return kErrMemory;
    if (n == 0) {
        // An empty list is still a list, so the string reads back.
        if (list.Resize(8, false)) return kErrMemory;
        // PackPictureList writes nothing for an empty table, so the list is made here. Its 8 bytes
        // are the header for n = 0, that is 12 * 0 + 8.
        std::memset(list.Data(), 0, 8);
    }
    long glyphListId = 0, shadowListId = 0;
    if (long code = PackPictureList(list, glyphs.get())) return code;
    if (long code = archive.AddItem(list, glyphListId, CImArchive::kKindData)) return code;
    // The block is used again from its start; if the glyph list was longer, its remainder stays
    // behind as the tail that readers ignore.
    if (long code = PackPictureList(list, shadows.get())) return code;
    if (long code = archive.AddItem(list, shadowListId, CImArchive::kKindData)) return code;
    if (long code = stack.PushWord(uint32_t(glyphListId))) return code;
    if (long code = stack.PushWord(uint32_t(shadowListId))) return code;
    return archive.AddStackItem(stack, id);
}

// Fills a new table that is swapped in before the loop, because ReadGlyph appends to chars. If a
// character fails, the swap is undone and the string keeps its old characters.
long CAnimString::ReadGlyphs(CImArchive &archive, long id)
{
    CharTable *table = NewCharTable();
    if (!table) return kErrMemory;
    CDynTable<CRefImage *> *glyphs = nullptr;
    CDynTable<CImage *> *shadows = nullptr;
    auto fail = [&](long code) {
        DeleteChars(table);
        DeletePictureTable(glyphs);
        DeletePictureTable(shadows);
        return code;
    };
    CStack stack;
    if (!stack.IsValid()) return fail(kErrMemory);
    if (long code = archive.ReadStackItem(stack, id, CImArchive::kKindData)) return fail(code);
    uint32_t shadowListId = 0, glyphListId = 0;
    if (long code = stack.PopWord(shadowListId)) return fail(code);
    if (long code = stack.PopWord(glyphListId)) return fail(code);
    {
        CMemBlock list(CMemPool::Data());
        if (long code = archive.ReadItem(list, long(int32_t(glyphListId)), CImArchive::kKindData)) return fail(code);
        if (long code = UnpackRefPictureList(glyphs, list, 0)) return fail(code);
        if (long code = archive.ReadItem(list, long(int32_t(shadowListId)), CImArchive::kKindData)) return fail(code);
        if (long code = UnpackPictureList(shadows, list, 0)) return fail(code);
    }
    uint32_t n = 0;
    if (long code = stack.PopWord(n)) return fail(code);
    // Checked before the lists are indexed: both need a picture for each character, while surplus
    // pictures are allowed.
    if (n > glyphs->Count() || n > shadows->Count()) return fail(kErrBadData);
    // Characters take their pictures out of the lists; whatever is left over is deleted with them.
    std::swap(chars, table);
    for (uint32_t i = 0; i < n; ++i) {
        // The lists run backwards: with n = 3 the first character popped takes picture 2 and the
        // last takes picture 0.
        const size_t k = n - 1 - i;
        CRefImage *glyph = (*glyphs)[k];
        CImage *shadow = (*shadows)[k];
        (*glyphs)[k] = nullptr;
        (*shadows)[k] = nullptr;
        if (shadow && (shadow->Width() == 0 || shadow->Height() == 0)) {
            delete shadow;   // packed for a character that had none
            shadow = nullptr;
        }
        // ReadGlyph takes over both pictures whatever it returns, which is why the list entries
        // were set to null first; otherwise they would be deleted twice.
        if (long code = ReadGlyph(glyph, shadow, stack)) {
            std::swap(chars, table);
            return fail(code);
        }
    }
    DeleteChars(table);
    DeletePictureTable(glyphs);
    DeletePictureTable(shadows);
    ComputeBounds(glyphBounds, shadowBounds);
    return kNoErr;
}

// After Append the character belongs to chars, so an error from its record needs no cleanup here;
// ReadGlyphs deletes it with the table.
long CAnimString::ReadGlyph(CRefImage *glyph, CImage *shadow, CStack &stack)
{
    auto ch = std::make_unique<CAnimChar>(glyph, shadow, 0, 0.0f, 0.0f, 0.0f);
    if (!ch->IsValid() || !chars->Append(ch.get())) return kErrMemory;   // ch frees the pictures
    CAnimChar *c = ch.release();
    if (long code = c->Read(stack)) return code;
    // Sum is used with 0 only to bring the stored offsets within the position limit.
    if (shadow) shadow->SetOrigin(Sum(c->shadowOffsetX, 0), Sum(c->shadowOffsetY, 0));
    return kNoErr;
}

long CAnimString::Read(CImArchive &archive, long id, uint8_t resolveFonts, uint8_t readGlyphs, const C2Vector &scale)
{
    CMemBlock ids(CMemPool::Data());
    if (!ids.IsValid()) return err_ = kErrMemory;
    if (long code = archive.ReadItem(ids, id, CImArchive::kKindData)) return err_ = code;
    if (ids.Size() < 8) return err_ = kErrBadData;
    const long textId = long(int32_t(ReadBE32(ids.Data())));
    const long glyphId = long(int32_t(ReadBE32(ids.Data() + 4)));
    if (long code = ReadTextItem(archive, textId, resolveFonts)) return err_ = code;
    // Stored glyphs are taken as they were saved and scale is ignored. A rebuild uses scale and
    // replaces the width and height just read.
    if (readGlyphs) return err_ = ReadGlyphs(archive, glyphId);
    return err_ = Build(scale, 1);
}

// Writes an LF behind each CR that has none: A, CR, B, NUL grows from four bytes to five. Pairs
// stay as they are, so a second call changes nothing. TextWalker skips LF, so the characters still
// pair up with the text as before.
long ExpandLoneCarriageReturns(CMemBlock &text)
{
    const size_t n = text.Size();
    const uint8_t *p = text.Data();
    size_t lone = 0;
    for (size_t i = 0; i < n; ++i)
        if (p[i] == kCR && (i + 1 >= n || p[i + 1] != kLF)) ++lone;
    if (lone == 0) return kNoErr;
    CMemBlock copy(text);
    if (!copy.IsValid() || copy.Size() != n) return kErrMemory;
    if (text.Resize(n + lone, false)) return kErrMemory;
    const uint8_t *src = copy.Data();
    uint8_t *dst = text.Data();
    for (size_t i = 0, o = 0; i < n; ++i) {
        dst[o++] = src[i];
        if (src[i] == kCR && (i + 1 >= n || src[i + 1] != kLF)) dst[o++] = kLF;
    }
    return kNoErr;
}
