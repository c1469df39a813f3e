/*
 * Holds one text from one of three sources and draws it as one or more lines. The setters drop the
 * other sources, set source_ and call TxChanged; TxText then reads whichever source is current.
 * For drawing, TxLines splits the text, PenStart places each line by origin and alignment, and
 * DrawContent stacks the lines and applies the opacity.
 */
#include "kelvo/ui/CTxElement.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CTxElement::CTxElement(const std::string &name, const CiRect &rect)
    : CCoElement(name, rect), style_(std::make_unique<CFoStyle>())
{
}

void CTxElement::SetTxString(CMemBlock *block, int, int, int, int update)
{
    // The element owns the block from here on and frees the one it held before. With null, source_
    // 0 and the emptied own_ make the text empty.
    block_.reset(block);
    local_ = nullptr;
    own_.clear();
    source_ = block ? 1 : 0;
    TxChanged(update);
}

void CTxElement::SetTxLocalString(const char *text, int, int, int, int, int update)
{
    block_.reset();
    own_.clear();
    // Only the pointer is kept, and TxText reads through it on each call, so the characters must
    // stay valid until another text is set.
    local_ = text;
    source_ = text ? 2 : 0;
    TxChanged(update);
}

void CTxElement::SetText(const std::string &text, int update)
{
    block_.reset();
    local_ = nullptr;
    own_ = text;
    source_ = 0;
    TxChanged(update);
}

std::string CTxElement::TxText() const
{
    if (source_ == 1 && block_) {
        const char *p = reinterpret_cast<const char *>(block_->Data());
        // strnlen stops at the block's end, so a block without a NUL is not read past its size.
        return std::string(p, strnlen(p, block_->Size()));
    }
    if (source_ == 2 && local_) return std::string(local_);
    return own_;
}

void CTxElement::TxChanged(int a, int, int)
{
    if (Shown()) Invalidated(a);
}

C2iVector CTxElement::PenStart(const std::string &text, const CiRect &bounds) const
{
    (void)text;
    // Bounds are relative to the baseline, with a negative top for what rises above it. A top of
    // -10 puts the baseline at 10 and the text's upper edge at 0.
    float ox = origin_.x, oy = originSet_ ? origin_.y : float(-bounds.top);
    float w = float(bounds.Width());
    // With the origin at 100 and a width of 31, centring gives 84.5, which lround takes to 85.
    if (align_ == kAlignCenter) ox -= w / 2;
    else if (align_ == kAlignRight) ox -= w;
    return C2iVector{int32_t(std::lround(ox)), int32_t(std::lround(oy))};
}

long CTxElement::ResizeAroundTx(int, int, int, C2iVector grow, C2iVector shift)
{
    std::string text = TxText();
    CiRect b = style_->Bounds(text);
    C2iVector pen = PenStart(text, b);
    CiRect r = Location();
    r.left += shift.x;
    r.top += shift.y;
    // The width runs from the element's left edge to the text's right edge: a pen at 10, a right
    // bound of 50 and a growth of 4 make 64.
    r.right = r.left + std::max(0, pen.x + b.right) + grow.x;
    r.bottom = r.top + std::max(0, pen.y + b.bottom) + grow.y;
    SetLocation(r, 0);
    return kNoErr;
}

void CTxElement::SetTxOpacity(float opacity, int update)
{
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    TxChanged(update);
}

std::vector<std::string> CTxElement::TxLines() const
{
    const std::string text = TxText();
    if (!wrap_) return {text};
    std::vector<std::string> paragraphs(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // Steps over the LF of a CR LF pair, which would otherwise add an empty paragraph.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back() += text[i];
        }
    }
    const int32_t width = Location().Width();
    std::vector<std::string> lines;
    for (const std::string &paragraph : paragraphs) {
        std::string line;
        size_t at = 0;
        // The <= lets an empty paragraph run once and still give its one empty line.
        while (at <= paragraph.size()) {
            size_t blank = paragraph.find(' ', at);
            if (blank == std::string::npos) blank = paragraph.size();
            const std::string word = paragraph.substr(at, blank - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // A word wider than the element is not split: with the line empty it is taken whole.
            // If "aa bb" fits and "aa bb cc" does not, the lines are "aa bb" and "cc", and the
            // blank at the break is dropped.
            if (!line.empty() && style_->IsValid() && style_->Bounds(longer).Width() > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = blank + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

void CTxElement::DrawContent(CImage &dest, const CiRect &clip, C2iVector origin)
{
    CCoElement::DrawContent(dest, clip, origin);
    if (TxText().empty() || !style_->IsValid()) return;
    const std::vector<std::string> lines = TxLines();
    // Lines stack around the single line's place, so a one-line text sits where it always did; a block
    // that would pass the element's bottom moves up, but never above its top.
    const int32_t lineHeight = int32_t(std::lround(style_->Size() * 1.2f));
    // Centres the block on the single line's baseline: three lines of height 14 start at -14 and
    // sit at -14, 0 and 14.
    int32_t first = -int32_t(lines.size() - 1) * lineHeight / 2;
    if (lines.size() > 1) {
        const CiRect firstBounds = style_->Bounds(lines.front()), lastBounds = style_->Bounds(lines.back());
        const int32_t baseline = PenStart(lines.front(), firstBounds).y;
        const int32_t top = baseline + first + firstBounds.top;
        const int32_t bottom = baseline + first + int32_t(lines.size() - 1) * lineHeight + lastBounds.bottom;
        const int32_t over = bottom - Location().Height();
        // With 10 pixels over the bottom and only 4 free above, the block moves up by 4 and the
        // rest is clipped.
        if (over > 0) first -= std::min(over, std::max(top, 0));
    }
    CImVector keep = style_->colour;
    // The style carries the colour, so the faded alpha is set only for this drawing and put back
    // below. Alpha 200 at opacity 0.5 draws with 100.
    style_->colour.a = uint8_t(std::lround(keep.a * opacity_));
    CiRect area = dest.ActiveArea();
    dest.SetActiveArea(clip);
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing but keeps its height, as the offset below comes from the
        // index.
        if (lines[i].empty()) continue;
        CiRect b = style_->Bounds(lines[i]);
        C2iVector pen = PenStart(lines[i], b);
        pen.y += first + int32_t(i) * lineHeight;
        style_->Draw(dest, lines[i], C2iVector{origin.x + pen.x, origin.y + pen.y});
    }
    dest.SetActiveArea(area);
    style_->colour = keep;
}

long CTxElement::SetupFromRes(const std::string &name, CResourceEnv *env)
{
    if (!env || !env->IsValid()) return UiFail(kErrResource);
    const void *desc = env->ElementDesc(name);
    if (!desc) return UiFail(kErrNotFound);
    return CResBuilder::Setup(env, desc, this);
}

CTxElement *CTxElement::CreateFromRes(const std::string &name, CResourceEnv *env)
{
    CElement *made = nullptr;
    if (CResBuilder::CreateNamed(env, name, made) != kNoErr) return nullptr;
    if (auto *tx = dynamic_cast<CTxElement *>(made)) return tx;
    // The named resource made some other kind of element, which nobody else holds, so it is
    // deleted here.
    delete made;
    UiFail(kErrNotFound);
    return nullptr;
}
