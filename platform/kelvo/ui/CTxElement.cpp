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
    float ox = origin_.x, oy = originSet_ ? origin_.y : float(-bounds.top);
    float w = float(bounds.Width());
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

void CTxElement::DrawContent(CImage &dest, const CiRect &clip, C2iVector origin)
{
    CCoElement::DrawContent(dest, clip, origin);
    std::string text = TxText();
    if (text.empty() || !style_->IsValid()) return;
    CiRect b = style_->Bounds(text);
    C2iVector pen = PenStart(text, b);
    CImVector keep = style_->colour;
    style_->colour.a = uint8_t(std::lround(keep.a * opacity_));
    CiRect area = dest.ActiveArea();
    dest.SetActiveArea(clip);
    style_->Draw(dest, text, C2iVector{origin.x + pen.x, origin.y + pen.y});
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
    delete made;
    UiFail(kErrNotFound);
    return nullptr;
}
