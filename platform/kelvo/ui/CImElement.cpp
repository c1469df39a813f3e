#include "kelvo/ui/CImElement.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CResBuilder.h"

#include <algorithm>
#include <memory>

namespace {

uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a)
{
    auto ch = [&](int shift) {
        uint32_t s = (src >> shift) & 255, d = (dst >> shift) & 255;
        return ((s * a + d * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

}  // namespace

long CImElement::SetImage(int32_t index, int, int, int, int update)
{
    if (index < 0 || (index >= int32_t(set_.size()) && !(set_.empty() && index == 0)))
        return UiFail(kErrNotFound);
    own_.reset();
    index_ = index;
    ImChanged(update);
    return kNoErr;
}

long CImElement::SetImage(CImage *picture, int, int, int, int, int update)
{
    own_.reset(picture);
    ImChanged(update);
    return kNoErr;
}

CImage *CImElement::Image()
{
    if (own_) return own_.get();
    if (index_ >= 0 && index_ < int32_t(set_.size())) return set_[size_t(index_)].get();
    return nullptr;
}

void CImElement::SetImOpacity(float opacity, int update)
{
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    ImChanged(update);
}

bool CImElement::TestOpacity(C2iVector p, int32_t threshold)
{
    const CImage *im = Image();
    if (!im || im->Width() <= 0 || im->Height() <= 0) return false;
    int32_t x = p.x, y = p.y;
    if (fitH_ && Location().Width() > 0) x = int32_t(int64_t(p.x) * im->Width() / Location().Width());
    if (fitV_ && Location().Height() > 0) y = int32_t(int64_t(p.y) * im->Height() / Location().Height());
    if (x < 0 || y < 0 || x >= im->Width() || y >= im->Height()) return false;
    return int32_t(im->At(x, y) >> 24) >= threshold;
}

long CImElement::ResizeAroundIm(int, int, int, C2iVector grow, C2iVector shift)
{
    const CImage *im = Image();
    if (!im) return UiFail(kErrNothing);
    CiRect r = Location();
    r.left += shift.x;
    r.top += shift.y;
    r.right = r.left + im->Width() + grow.x;
    r.bottom = r.top + im->Height() + grow.y;
    SetLocation(r, 0);
    return kNoErr;
}

void CImElement::ImChanged(int a, int, int)
{
    if (Shown()) Invalidated(a);
}

void CImElement::ComposeUnder(CImage &dest, const CiRect &clip, C2iVector origin)
{
    const int32_t w = Location().Width(), h = Location().Height();
    if (!own_ || own_->Width() != w || own_->Height() != h) {
        auto made = std::make_unique<CImage>(w, h);
        if (!made->IsValid()) return;
        own_ = std::move(made);
    }
    for (int32_t y = clip.top; y < clip.bottom; ++y)
        for (int32_t x = clip.left; x < clip.right; ++x) {
            const int32_t lx = x - origin.x, ly = y - origin.y;
            if (lx >= 0 && ly >= 0 && lx < w && ly < h) own_->At(lx, ly) = dest.At(x, y);
        }
}

void CImElement::DrawContent(CImage &dest, const CiRect &clip, C2iVector origin)
{
    if (reverse_ && Root()->DrawingFlag()) {
        ComposeUnder(dest, clip, origin);
        return;
    }
    CCoElement::DrawContent(dest, clip, origin);
    const CImage *im = Image();
    if (!im || opacity_ <= 0.0f || im->Width() <= 0 || im->Height() <= 0) return;
    const int32_t w = Location().Width(), h = Location().Height();
    const uint32_t op = uint32_t(opacity_ * 255.0f + 0.5f);
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        int32_t ly = y - origin.y;
        int32_t sy = fitV_ && h > 0 ? int32_t(int64_t(ly) * im->Height() / h) : ly;
        if (sy < 0 || sy >= im->Height()) continue;
        for (int32_t x = clip.left; x < clip.right; ++x) {
            int32_t lx = x - origin.x;
            int32_t sx = fitH_ && w > 0 ? int32_t(int64_t(lx) * im->Width() / w) : lx;
            if (sx < 0 || sx >= im->Width()) continue;
            uint32_t s = im->At(sx, sy);
            uint32_t a = im->usesAlpha ? ((s >> 24) * op + 127) / 255 : op;
            uint32_t &d = dest.At(x, y);
            if (a >= 255) d = s | 0xFF000000u;
            else if (a > 0) d = Blend(d, s, a);
        }
    }
}

CImElement *CImElement::CreateFromRes(const std::string &name, CResourceEnv *env)
{
    CElement *made = nullptr;
    if (CResBuilder::CreateNamed(env, name, made) != kNoErr) return nullptr;
    if (auto *im = dynamic_cast<CImElement *>(made)) return im;
    delete made;
    UiFail(kErrNotFound);
    return nullptr;
}
