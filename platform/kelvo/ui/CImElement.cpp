/*
 * Draws one picture, either its own or an entry of its image set, with optional shadow and glow.
 * UpdateMargin turns the effects in use into a margin, PictureArea places the picture inside it,
 * and drawing, hit testing and the opaque area all work from that rectangle. DrawContent paints
 * the base content, then shadow, glow and picture, so the picture ends up on top. In reverse mode
 * it instead captures what is already in the destination while the root's drawing flag is raised.
 */
#include "kelvo/ui/CImElement.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CChildIndex.h"
#include "kelvo/ui/CResBuilder.h"

#include <algorithm>
#include <memory>
#include <cmath>

namespace {

// Coverage of the span [lo, hi) at pixel v with an edge softened over blur pixels, centred on the edge.
[[gnu::always_inline]] inline float Ramp(int32_t v, int32_t lo, int32_t hi, uint32_t blur)
{
    // Measured at the pixel's centre, so a hard edge includes lo and excludes hi.
    float c = float(v) + 0.5f;
    if (blur == 0) return c >= float(lo) && c < float(hi) ? 1.0f : 0.0f;
    float b = float(blur);
    // With lo 10 and blur 4, pixels 8, 9, 10 and 11 get 0.125, 0.375, 0.625 and 0.875, and pixel
    // 12 reaches 1.
    float a = std::clamp((c - float(lo)) / b + 0.5f, 0.0f, 1.0f);
    float z = std::clamp((float(hi) - c) / b + 0.5f, 0.0f, 1.0f);
    // The product lets both edges dim a span narrower than the blur, so such a span peaks below 1.
    return a * z;
}

// Coverage from 0 to 1 scales the colour's own alpha. The destination is treated as opaque, and a
// blended pixel is written with alpha 255.
[[gnu::always_inline]] inline uint32_t BlendColour(uint32_t dst, uint32_t colour, float coverage)
{
    uint32_t a = uint32_t(float(colour >> 24) * coverage + 0.5f);
    if (a == 0) return dst;
    auto ch = [&](int shift) {
        uint32_t s = (colour >> shift) & 255, d = (dst >> shift) & 255;
        return ((s * a + d * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// The weight a, 0 to 255, must already include the source's alpha, because the alpha byte of src
// is not read here.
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
    // Index 0 is accepted on an empty set, so it can be chosen before any picture is added;
    // Image() gives null until then.
    if (index < 0 || (index >= int32_t(set_.size()) && !(set_.empty() && index == 0)))
        return UiFail(kErrNotFound);
    // An own picture takes precedence in Image(), so it has to go before the set entry can show.
    own_.reset();
    index_ = index;
    ImChanged(update);
    return kNoErr;
}

long CImElement::SetImage(CImage *picture, int, int, int, int, int update)
{
    // Ownership passes to the element, and the picture held before is deleted. After null, the set
    // entry at index_ shows again.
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

// A fitted side spans the element less its margins; an unfitted side takes the picture's size.
// With a width of 100, side margins of 4 and a picture 50 wide, the columns run from 4 to 96 when
// fitted and from 4 to 54 when not.
CiRect CImElement::PictureArea() const
{
    const CImage *im = Image();
    const int32_t w = Location().Width(), h = Location().Height();
    CiRect a(margin_.top, margin_.left, h - margin_.bottom, w - margin_.right);
    if (im && !fitH_) a.right = a.left + im->Width();
    if (im && !fitV_) a.bottom = a.top + im->Height();
    return a;
}

bool CImElement::OpaqueArea(CiRect &local) const
{
    // While it composes, what lies under it is what it shows.
    if (reverse_) return false;
    if (CCoElement::OpaqueArea(local)) return true;
    const CImage *im = Image();
    if (!im || im->usesAlpha || im->Width() <= 0 || im->Height() <= 0 || PaintHandler()) return false;
    // Rounded in the same way as in DrawContent, so an area is reported opaque only when the
    // picture is really painted at full weight.
    if (uint32_t(opacity_ * 255.0f + 0.5f) < 255) return false;
    local = PictureArea().Intersect(LocalLocation());
    return !local.IsEmpty();
}

bool CImElement::TestOpacity(C2iVector p, int32_t threshold)
{
    const CImage *im = Image();
    if (!im || im->Width() <= 0 || im->Height() <= 0) return false;
    CiRect area = PictureArea();
    int32_t x = p.x - area.left, y = p.y - area.top;
    // Scales back to picture columns: in a picture 50 wide shown 100 wide, x 30 reads column 15.
    // The 64-bit product avoids overflow.
    if (fitH_ && area.Width() > 0) x = int32_t(int64_t(x) * im->Width() / area.Width());
    if (fitV_ && area.Height() > 0) y = int32_t(int64_t(y) * im->Height() / area.Height());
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
    // Margins count towards the element's size: 4 on each side, a picture 50 wide and a grow of 2
    // make 60. The shift has already moved the corner, so it does not change the size.
    r.right = r.left + margin_.left + im->Width() + margin_.right + grow.x;
    r.bottom = r.top + margin_.top + im->Height() + margin_.bottom + grow.y;
    SetLocation(r, 0);
    return kNoErr;
}

void CImElement::SetImShadowData(const CShadowData &shadow, int update)
{
    shadowData_ = shadow;
    (void)update;
}

void CImElement::SetImGlowData(const CGlowData &glow, int update)
{
    glowData_ = glow;
    (void)update;
}

// Takes the stored data into use. The margin must be updated before the redraw, as it decides
// where the picture sits. The element's rectangle stays as it is; ResizeAroundIm can make room for
// the new margin.
long CImElement::ResetImShadow()
{
    shadow_ = shadowData_;
    UpdateMargin();
    ImChanged(0);
    return kNoErr;
}

long CImElement::ResetImGlow()
{
    glow_ = glowData_;
    UpdateMargin();
    ImChanged(0);
    return kNoErr;
}

namespace {

bool ShadowShown(const CShadowData &s) { return s.opacity > 0.0f; }
// A negative softness becomes a huge unsigned value and ends at the limit of 1024.
uint32_t ShadowSoftness(const CShadowData &s) { return std::min<uint32_t>(uint32_t(s.softness), 1024); }
uint32_t ShadowColour(const CShadowData &s)
{
    // Only the alpha byte is set, which makes the shadow black: opacity 0.5 gives 0x80000000.
    return uint32_t(std::lround(std::clamp(s.opacity, 0.0f, 1.0f) * 255.0f)) << 24;
}

}  // namespace

void CImElement::UpdateMargin()
{
    // Half the soft edge lies outside the shadow's rectangle.
    const bool on = ShadowShown(shadow_);
    int32_t reach = on ? int32_t((ShadowSoftness(shadow_) + 1) / 2) : 0;
    int32_t ox = on ? shadow_.offsetX : 0, oy = on ? shadow_.offsetY : 0;
    int32_t g = (glow_.colour >> 24) ? int32_t(std::min<uint32_t>(glow_.radius, 1024)) : 0;
    // Each side needs the larger of the glow's radius and the shadow's reach in that direction,
    // and never less than 0.
    auto side = [&](int32_t s) { return std::max({g, reach + s, 0}); };
    ox = std::clamp(ox, -1024, 1024);
    oy = std::clamp(oy, -1024, 1024);
    // With softness 8, offsets 3 and 5 and no glow, the reach is 4, giving left 1, top 0, right 7
    // and bottom 9.
    margin_ = CiRect(side(-oy), side(-ox), side(oy), side(ox));
}

namespace {

// The columns of the row from x0 to x1 that lie outside [skipLeft, skipRight), handed to f in order.
template <typename F> void Outside(int32_t x0, int32_t x1, int32_t skipLeft, int32_t skipRight, F &&f)
{
    // If both skip bounds equal x1, this loop covers the whole row and the next one does nothing.
    for (int32_t x = x0; x < std::min(x1, skipLeft); ++x) f(x);
    for (int32_t x = std::max(x0, skipRight); x < x1; ++x) f(x);
}

}  // namespace

// Coverage is the product of a column ramp and a row ramp. Both ramps work in local co-ordinates,
// so origin is subtracted from the destination position first.
void CImElement::DrawShadow(CImage &dest, const CiRect &clip, C2iVector origin, const CiRect &picture,
                            const CiRect &covered)
{
    if (!ShadowShown(shadow_) || picture.IsEmpty()) return;
    CiRect s = picture;
    // The same limits as in UpdateMargin, so the shadow stays in step with the margin made for it.
    s.Offset(std::clamp(shadow_.offsetX, -1024, 1024), std::clamp(shadow_.offsetY, -1024, 1024));
    const uint32_t soft = ShadowSoftness(shadow_), colour = ShadowColour(shadow_);
    const CDrawMask *mask = CDrawMask::Current();
    // The column ramps are the same on every row.
    std::vector<float> across(size_t(std::max(0, clip.Width())));
    for (int32_t x = clip.left; x < clip.right; ++x) across[size_t(x - clip.left)] = Ramp(x - origin.x, s.left, s.right, soft);
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        float cy = Ramp(y - origin.y, s.top, s.bottom, soft);
        if (cy <= 0.0f) continue;
        const bool inside = y >= covered.top && y < covered.bottom;
        uint32_t *row = &dest.At(0, y);
        // Rows outside the covered part pass an empty gap and are drawn in full.
        Outside(clip.left, clip.right, inside ? covered.left : clip.right, inside ? covered.right : clip.right,
                [&](int32_t x) {
                    if (mask && mask->Hidden(x, y)) return;
                    float c = cy * across[size_t(x - clip.left)];
                    if (c > 0.0f) row[x] = BlendColour(row[x], colour, c * opacity_);
                });
    }
}

void CImElement::DrawGlow(CImage &dest, const CiRect &clip, C2iVector origin, const CiRect &picture)
{
    if (!(glow_.colour >> 24) || glow_.radius == 0 || picture.IsEmpty() || State0() == 0) return;
    const float r = float(glow_.radius);
    const CDrawMask *mask = CDrawMask::Current();
    CiRect pic = picture;
    pic.Offset(origin.x, origin.y);
    // The ring's coverage by distance from the picture, for the small radii pebbles have.
    const int32_t reach = int32_t(std::min<uint32_t>(glow_.radius, 1024)) + 1;
    // Holds distances 0 to 16 on both axes, which serves radii up to 15; larger ones compute each
    // pixel's coverage directly.
    float table[17 * 17];
    const bool tabled = reach <= 16;
    auto coverage = [&](int32_t dx, int32_t dy) {
        float d = std::sqrt(float(dx * dx + dy * dy));
        // With radius 4, coverage is 0.875 at distance 1, 0.125 at distance 4 and zero from 4.5
        // on.
        return d >= r + 0.5f ? 0.0f : std::clamp((r + 0.5f - d) / r, 0.0f, 1.0f);
    };
    if (tabled)
        for (int32_t dy = 0; dy <= reach; ++dy)
            for (int32_t dx = 0; dx <= reach; ++dx) table[dy * 17 + dx] = coverage(dx, dy);
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        // The nearest row outside the picture counts as distance 1 on either side, and rows within
        // it as 0. Columns are measured likewise, so the straight-line distance rounds the ring's
        // corners.
        const int32_t dy = y < pic.top ? pic.top - y : (y >= pic.bottom ? y - pic.bottom + 1 : 0);
        if (dy > reach) continue;
        uint32_t *row = &dest.At(0, y);
        // Within the picture's rows only the columns beside it glow.
        Outside(clip.left, clip.right, dy ? clip.right : pic.left, dy ? clip.right : pic.right, [&](int32_t x) {
            if (mask && mask->Hidden(x, y)) return;
            const int32_t dx = x < pic.left ? pic.left - x : (x >= pic.right ? x - pic.right + 1 : 0);
            if (dx > reach) return;
            float c = tabled ? table[dy * 17 + dx] : coverage(dx, dy);
            if (c > 0.0f) row[x] = BlendColour(row[x], glow_.colour, c * opacity_);
        });
    }
}

void CImElement::ImChanged(int a, int, int)
{
    if (Shown()) Invalidated(a);
}

// Copies only the clipped pixels, so a partial redraw refreshes that part and leaves the rest of
// the capture alone.
void CImElement::ComposeUnder(CImage &dest, const CiRect &clip, C2iVector origin)
{
    const int32_t w = Location().Width(), h = Location().Height();
    // Any picture not of the element's size is replaced, including one given through SetImage. If
    // the new one cannot be made, the old one stays.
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
    // With the flag down, execution falls through and the captured picture is drawn like any
    // other.
    if (reverse_ && Root()->DrawingFlag()) {
        ComposeUnder(dest, clip, origin);
        return;
    }
    CCoElement::DrawContent(dest, clip, origin);
    const CImage *im = Image();
    if (!im || opacity_ <= 0.0f || im->Width() <= 0 || im->Height() <= 0) return;
    const CiRect area = PictureArea();
    const int32_t w = area.Width(), h = area.Height();
    const uint32_t op = uint32_t(opacity_ * 255.0f + 0.5f);
    CiRect pic = area;
    pic.Offset(origin.x, origin.y);
    // An opaque picture hides whatever lies under it: the shadow is not drawn there.
    const CiRect covered = !im->usesAlpha && op >= 255 ? pic.Intersect(clip) : CiRect();
    DrawShadow(dest, clip, origin, area, covered);
    DrawGlow(dest, clip, origin, area);
    const CiRect part = pic.Intersect(clip);
    // Tested only after the effects, since the clip may touch the shadow or glow but miss the
    // picture. It also keeps the divisions by w and h below from meeting zero.
    if (part.IsEmpty() || w <= 0 || h <= 0) return;
    // Source columns, the same on every row.
    std::vector<int32_t> columns(size_t(part.Width()));
    for (int32_t x = part.left; x < part.right; ++x) {
        int32_t lx = x - pic.left;
        // Nearest-column scaling: a picture 30 wide shown 90 wide maps the last column, 89, to 29,
        // so the result stays inside the picture.
        columns[size_t(x - part.left)] = fitH_ ? int32_t(int64_t(lx) * im->Width() / w) : lx;
    }
    const CDrawMask *mask = CDrawMask::Current();
    for (int32_t y = part.top; y < part.bottom; ++y) {
        int32_t ly = y - pic.top;
        int32_t sy = fitV_ ? int32_t(int64_t(ly) * im->Height() / h) : ly;
        if (sy < 0 || sy >= im->Height()) continue;
        const uint32_t *src = im->Pixels() + size_t(sy) * size_t(im->Width());
        uint32_t *row = &dest.At(0, y);
        for (int32_t x = part.left; x < part.right; ++x) {
            int32_t sx = columns[size_t(x - part.left)];
            if (sx < 0 || sx >= im->Width() || (mask && mask->Hidden(x, y))) continue;
            uint32_t s = src[sx];
            // Pixel alpha and element opacity multiply: 128 with 128 gives a weight of 64. Without
            // usesAlpha the alpha byte is ignored.
            uint32_t a = im->usesAlpha ? ((s >> 24) * op + 127) / 255 : op;
            uint32_t &d = row[x];
            if (a >= 255) d = s | 0xFF000000u;
            else if (a > 0) d = Blend(d, s, a);
        }
    }
}

CImElement *CImElement::CreateFromRes(const std::string &name, CResourceEnv *env)
{
    CElement *made = nullptr;
    if (CResBuilder::CreateNamed(env, name, made) != kNoErr) return nullptr;
    // The name may belong to another kind of element. That one is deleted here, as its pointer
    // goes to nobody else.
    if (auto *im = dynamic_cast<CImElement *>(made)) return im;
    delete made;
    UiFail(kErrNotFound);
    return nullptr;
}
