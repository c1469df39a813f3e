/*
 * Keeps 32-bit pixels, in its own memory or as a view of a caller's, and fills, copies, blends,
 * resamples, blurs and run-length codes them. Alpha is the top byte of a pixel, with the colour in
 * the three below. Fills, copies and blends touch just the active area, and a source is laid over
 * the destination at the source's own origin. The active area is kept clipped to the picture,
 * which is why the loops can walk raw pointers without testing bounds.
 */
#include "kelvo/gfx/CImage.h"

#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

inline const uint32_t *PixelAt(const CImage &img, int32_t x, int32_t y) { return img.Row(y) + x; }

inline uint32_t Chan(uint32_t p, int shift) { return (p >> shift) & 0xffu; }

// (s * a + d * (255 - a) + 127) / 255, exact in integers.
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) { return (s * a + d * (255u - a) + 127u) / 255u; }

// Colour mixed by a; the alpha is the source's laid over the destination's.
inline uint32_t Over(uint32_t src, uint32_t dst, uint32_t a)
{
    // Only a shortcut: with a = 0 the formulas below give dst back as well.
    if (a == 0) return dst;
    uint32_t da = dst >> 24;
    // Coverage adds up without passing 255: a = 128 over da = 128 gives 128 + (128 * 127 + 127) /
    // 255 = 192.
    uint32_t oa = a + (da * (255u - a) + 127u) / 255u;
    return (oa << 24) | (Mix(Chan(src, 16), Chan(dst, 16), a) << 16) | (Mix(Chan(src, 8), Chan(dst, 8), a) << 8) |
           Mix(Chan(src, 0), Chan(dst, 0), a);
}

// The part of the destination's active area that the source's active area covers once placed by its origin.
struct Placement {
    CiRect dst;       // in destination coordinates
    int32_t dx, dy;   // source = destination - (dx, dy)
};

// Moves the source's active area by its origin and clips it to the destination's. A 4 x 4 source
// with origin (10, 5) covers x 10 to 13 and y 5 to 8 of the destination, and destination pixel
// (10, 5) reads source pixel (0, 0).
Placement Place(const CImage &dst, const CImage &src)
{
    CiRect s = src.ActiveArea();
    s.Offset(src.origin.x, src.origin.y);
    return {dst.ActiveArea().Intersect(s), src.origin.x, src.origin.y};
}

// Calls f with a reference to each covered destination pixel and the value of the source pixel
// over it, row by row from the top.
template <typename F>
void ForPlaced(CImage &dst, const CImage &src, F &&f)
{
    Placement p = Place(dst, src);
    if (p.dst.IsEmpty()) return;
    for (int32_t y = p.dst.top; y < p.dst.bottom; ++y) {
        uint32_t *d = &dst.At(p.dst.left, y);
        // Taking the offset off again leads back to source coordinates; Place has clipped to both
        // active areas, so neither pointer leaves its row.
        const uint32_t *s = PixelAt(src, p.dst.left - p.dx, y - p.dy);
        for (int32_t n = p.dst.Width(); n > 0; --n) f(*d++, *s++);
    }
}

template <typename F>
void ForActive(CImage &img, F &&f)
{
    const CiRect &a = img.ActiveArea();
    if (a.IsEmpty()) return;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        uint32_t *d = &img.At(a.left, y);
        for (int32_t n = a.Width(); n > 0; --n) f(*d++);
    }
}

// Running box mean over [i - r, i + r] with the ends repeated, on one byte lane of a strided line.
void BoxLine(uint32_t *line, int32_t count, std::ptrdiff_t step, int32_t r, uint32_t laneMask, std::vector<uint32_t> &tmp)
{
    if (count <= 0 || r <= 0) return;
    tmp.resize(size_t(count));
    // The line is written in place while the window still needs the old values behind it, so they
    // are read from this copy.
    for (int32_t i = 0; i < count; ++i) tmp[size_t(i)] = line[i * step];
    const uint32_t n = uint32_t(2 * r + 1);
    auto at = [&](int32_t i) { return tmp[size_t(std::clamp(i, 0, count - 1))]; };
    for (int shift = 0; shift < 32; shift += 8) {
        if (!((laneMask >> shift) & 0xffu)) continue;
        uint32_t sum = 0;
        // The sum starts as the full window around index 0; afterwards each step adds one entry
        // and drops one, so the cost per pixel does not grow with r. With r = 1 the values 0, 0,
        // 90 become 0, 30, 60, the last from (0 + 90 + 90 + 1) / 3.
        for (int32_t i = -r; i <= r; ++i) sum += Chan(at(i), shift);
        for (int32_t i = 0; i < count; ++i) {
            uint32_t &p = line[i * step];
            p = (p & ~(0xffu << shift)) | (((sum + n / 2) / n) << shift);
            sum += Chan(at(i + r + 1), shift);
            sum -= Chan(at(i - r), shift);
        }
    }
}

// Blurs the rows first and then the columns of that result, which together make a box of 2rx + 1
// by 2ry + 1. Lanes outside laneMask keep their bytes. The line buffer is shared by all lines and
// can throw bad_alloc, which the callers turn into a code.
void BoxBlur(CImage &img, const CiRect &a, int32_t rx, int32_t ry, uint32_t laneMask)
{
    if (a.IsEmpty()) return;
    std::vector<uint32_t> tmp;
    const std::ptrdiff_t rowStep = img.Stride();
    if (rx > 0)
        for (int32_t y = a.top; y < a.bottom; ++y) BoxLine(&img.At(a.left, y), a.Width(), 1, rx, laneMask, tmp);
    if (ry > 0)
        for (int32_t x = a.left; x < a.right; ++x) BoxLine(&img.At(x, a.top), a.Height(), rowStep, ry, laneMask, tmp);
}

// Filter 1's taps along one axis: weights in 1/65536, summing to 65536 for every destination index.
struct Taps {
    // One entry per destination index; first counts from the left or top edge of the source's
    // active area, not of the picture.
    std::vector<int32_t> first, count;
    std::vector<uint32_t> weight;   // count[i] entries from offset[i]
    std::vector<size_t> offset;
};

// Shrinking averages every source pixel under the destination pixel; equal or larger sizes blend
// at most two neighbours. Both lengths must be above 0, which Resample ensures by refusing empty
// areas.
Taps SmoothTaps(int32_t sw, int32_t dw)
{
    Taps t;
    t.first.resize(size_t(dw));
    t.count.resize(size_t(dw));
    t.offset.resize(size_t(dw));
    for (int32_t i = 0; i < dw; ++i) {
        t.offset[size_t(i)] = t.weight.size();
        if (dw < sw) {
            // Area average: destination i covers [i*sw, (i+1)*sw) in units where source j covers [j*dw, (j+1)*dw).
            int64_t lo = int64_t(i) * sw, hi = lo + sw;
            // hi is exclusive, hence the - 1: a source pixel that merely touches the edge gets no
            // tap. For 3 pixels into 2, index 0 covers [0, 3) and overlaps sources 0 and 1 by 2
            // and 1, giving weights 43691 and 21845.
            int32_t j0 = int32_t(lo / dw), j1 = int32_t((hi - 1) / dw);
            uint32_t total = 0;
            for (int32_t j = j0; j <= j1; ++j) {
                int64_t ov = std::min<int64_t>(hi, int64_t(j + 1) * dw) - std::max<int64_t>(lo, int64_t(j) * dw);
                uint32_t w = uint32_t((ov * 65536 + sw / 2) / sw);
                t.weight.push_back(w);
                total += w;
            }
            // Rounding can miss 65536, and the last tap takes the difference. Three pixels into
            // one give 21845 each, 65535 in all, so the last becomes 21846. A negative difference
            // works too, through unsigned wraparound.
            t.weight.back() += 65536u - total;
            t.first[size_t(i)] = j0;
            t.count[size_t(i)] = j1 - j0 + 1;
        } else {
            // Bilinear between pixel centres; the ends repeat.
            int64_t num = int64_t(2 * i + 1) * sw - dw, den = int64_t(2) * dw;
            // num / den is the source position (i + 0.5) * sw / dw - 0.5. For 2 pixels into 4 it
            // is -0.25, 0.25, 0.75 and 1.25; the negative one stays at source 0, and 0.25 gives
            // weights 49152 and 16384.
            int32_t j0 = 0;
            uint32_t frac = 0;
            if (num > 0) {
                j0 = int32_t(num / den);
                frac = uint32_t(((num % den) * 65536) / den);
            }
            // At the last source pixel there is no right neighbour, so the fraction is dropped; a
            // second tap would read past the area.
            if (j0 >= sw - 1) {
                j0 = sw - 1;
                frac = 0;
            }
            t.first[size_t(i)] = j0;
            // With equal sizes every fraction is 0, so each pixel gets a single full weight and is
            // copied unchanged.
            if (frac == 0) {
                t.count[size_t(i)] = 1;
                t.weight.push_back(65536u);
            } else {
                t.count[size_t(i)] = 2;
                t.weight.push_back(65536u - frac);
                t.weight.push_back(frac);
            }
        }
    }
    return t;
}

// Written byte by byte, so a stream has the same big-endian order whatever the host's own order
// is.
void WriteBE32(unsigned char *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
uint32_t ReadBE32(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr unsigned char kArleMagic[4] = {'A', 'R', 'L', '1'};
// The magic, then width and height as four bytes each.
constexpr size_t kArleHeader = 12;
constexpr unsigned kArleMaxLiteral = 128;   // controls 0x00 .. 0x7f
// A run of 127 gives control 0xfd; one more would collide with the reserved value 0xfe.
constexpr unsigned kArleMaxRun = 127;       // controls 0x80 .. 0xfd repeat c - 0x7e times
constexpr unsigned char kArleReserved = 0xfe;
constexpr unsigned char kArleEnd = 0xff;

} // namespace

CImage::CImage(int32_t width, int32_t height)
{
    if (Resize(width, height) == kNoErr) valid = 1;
}

// A copy always gets packed memory of its own, even when other is a view. Rows are copied one at a
// time because other's stride may be wider than its width.
CImage::CImage(const CImage &other)
    : CSpoolMem(other), origin(other.origin), usesAlpha(other.usesAlpha), width_(other.width_), height_(other.height_),
      stride_(other.width_), active_(other.active_)
{
    pixels_.resize(size_t(width_) * size_t(height_));
    base_ = pixels_.data();
    for (int32_t y = 0; y < height_; ++y) std::memcpy(Row(y), other.Row(y), size_t(width_) * 4);
}

// The full copy is made before anything is replaced, so running out of memory leaves this picture
// as it was.
CImage &CImage::operator=(const CImage &other)
{
    if (this != &other) *this = CImage(other);
    return *this;
}

// Moving the vector hands over its buffer, so base_ stays right for owned pixels as well as for a
// view. The other picture is left with no size and no pixels.
CImage::CImage(CImage &&other) noexcept
    : CSpoolMem(other), origin(other.origin), usesAlpha(other.usesAlpha), width_(other.width_), height_(other.height_),
      stride_(other.stride_), pixels_(std::move(other.pixels_)), base_(other.base_), view_(other.view_),
      active_(other.active_)
{
    other.width_ = other.height_ = other.stride_ = 0;
    other.base_ = nullptr;
    other.view_ = false;
    other.active_ = CiRect();
}

CImage &CImage::operator=(CImage &&other) noexcept
{
    if (this == &other) return *this;
    CSpoolMem::operator=(other);
    origin = other.origin;
    usesAlpha = other.usesAlpha;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    pixels_ = std::move(other.pixels_);
    base_ = other.base_;
    view_ = other.view_;
    active_ = other.active_;
    other.width_ = other.height_ = other.stride_ = 0;
    other.pixels_.clear();
    other.base_ = nullptr;
    other.view_ = false;
    other.active_ = CiRect();
    return *this;
}

// Every change of size puts the active area back to the whole picture, so one set earlier must be
// set again.
void CImage::SetSize(int32_t width, int32_t height)
{
    width_ = width;
    height_ = height;
    active_ = TotalArea();
}

bool CImage::View(uint32_t *first, int32_t width, int32_t height, int32_t stride)
{
    // stride counts pixels, not bytes. Bad arguments are refused before any member changes.
    if (width < 0 || height < 0 || stride < width || (!first && width > 0 && height > 0)) return false;
    // Swapping with an empty vector frees the memory at once, where clear() would keep the
    // capacity. The viewed memory stays the caller's and must outlive its use here.
    std::vector<uint32_t>().swap(pixels_);
    base_ = first;
    stride_ = stride;
    view_ = true;
    valid = 1;
    SetSize(width, height);
    return true;
}

// Looks at the whole picture, not just the active area. A row's pixels are ANDed together, so a
// single alpha below 255 clears a bit and ends the search at that row. A picture without pixels
// counts as opaque.
bool CImage::IsOpaque() const
{
    for (int32_t y = 0; y < height_; ++y) {
        const uint32_t *row = Row(y);
        uint32_t all = 0xFF000000u;
        for (int32_t x = 0; x < width_; ++x) all &= row[x];
        if (all != 0xFF000000u) return false;
    }
    return true;
}

long CImage::Resize(int32_t width, int32_t height, int, int, int)
{
    if (width < 0 || height < 0 || uint64_t(width) * uint64_t(height) > kMaxPixels) return KelvoSetError_(kErrMemory);
    // The new pixels are allocated aside and swapped in, so a failure keeps the old picture whole.
    // Nothing is carried over: the new picture is all zero.
    try {
        std::vector<uint32_t> fresh(size_t(width) * size_t(height), 0u);
        pixels_.swap(fresh);
    } catch (const std::bad_alloc &) {
        return KelvoSetError_(kErrMemory);
    }
    base_ = pixels_.data();
    stride_ = width;
    view_ = false;
    SetSize(width, height);
    return kNoErr;
}

void CImage::SetActiveArea(const CiRect &area) { active_ = area.Intersect(TotalArea()); }

void CImage::SetIVs(const CImVector &colour)
{
    const uint32_t w = colour.Word();
    ForActive(*this, [w](uint32_t &p) { p = w; });
}

void CImage::SetIVs(int zero) { SetIVs(CImVector(uint8_t(zero), uint8_t(zero), uint8_t(zero), uint8_t(zero))); }

void CImage::SetIVsA(uint8_t alpha)
{
    const uint32_t a = uint32_t(alpha) << 24;
    ForActive(*this, [a](uint32_t &p) { p = (p & 0x00ffffffu) | a; });
    // A picture made wholly opaque draws the same blended or not; saying so lets drawing pass over
    // whatever lies under it.
    if (alpha == 255 && ActiveArea() == TotalArea()) usesAlpha = false;
}

void CImage::SetIVsRGB(uint32_t rgb)
{
    rgb &= 0x00ffffffu;
    ForActive(*this, [rgb](uint32_t &p) { p = (p & 0xff000000u) | rgb; });
}

void CImage::CopyIVs(const CImage &source)
{
    Placement p = Place(*this, source);
    if (p.dst.IsEmpty()) return;
    // memmove and not memcpy, since both sides may be the same row when a picture is copied onto
    // itself.
    for (int32_t y = p.dst.top; y < p.dst.bottom; ++y)
        std::memmove(&At(p.dst.left, y), PixelAt(source, p.dst.left - p.dx, y - p.dy), size_t(p.dst.Width()) * 4);
}

void CImage::CopyIVsRGB(const CImage &source)
{
    ForPlaced(*this, source, [](uint32_t &d, uint32_t s) { d = (d & 0xff000000u) | (s & 0x00ffffffu); });
}

void CImage::CopyIVsA(const CImage &source)
{
    ForPlaced(*this, source, [](uint32_t &d, uint32_t s) { d = (d & 0x00ffffffu) | (s & 0xff000000u); });
}

void CImage::BlendIVs(const CImage &source)
{
    ForPlaced(*this, source, [](uint32_t &d, uint32_t s) { d = Over(s, d, s >> 24); });
}

void CImage::BlendIVs(const CImage &source, float opacity)
{
    // Written as a negated test so that NaN returns here as well, before it can reach lround.
    if (!(opacity > 0.0f)) return;
    const uint32_t k = opacity >= 1.0f ? 255u : uint32_t(std::lround(opacity * 255.0f));
    // Opacity scales each pixel's own alpha: 0.5 gives k = 128, so an alpha of 100 blends with
    // (100 * 128 + 127) / 255 = 50.
    ForPlaced(*this, source, [k](uint32_t &d, uint32_t s) { d = Over(s, d, ((s >> 24) * k + 127u) / 255u); });
}

void CImage::BlendIVsRGB(const CImage &source)
{
    // Same arithmetic as BlendIVs: a glyph blended into its shadow must carry its own coverage.
    BlendIVs(source);
}

void CImage::BlendTiledIVs(const CImage &tile, uint8_t opacity)
{
    const int32_t tw = tile.Width(), th = tile.Height();
    if (tw <= 0 || th <= 0 || opacity == 0) return;
    const CiRect &a = active_;
    if (a.IsEmpty()) return;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        // The second modulo brings negative remainders into range: y = 0 with origin 3 and a
        // height of 8 gives -3, then 5. The tile therefore repeats on every side of its origin.
        int32_t ty = ((y - tile.origin.y) % th + th) % th;
        int32_t tx = ((a.left - tile.origin.x) % tw + tw) % tw;
        uint32_t *d = &At(a.left, y);
        for (int32_t x = a.left; x < a.right; ++x, ++d) {
            uint32_t s = tile.At(tx, ty);
            *d = Over(s, *d, ((s >> 24) * opacity + 127u) / 255u);
            if (++tx == tw) tx = 0;
        }
    }
}

void CImage::DesaturateIVs()
{
    ForActive(*this, [](uint32_t &p) {
        // The weights add up to 256, so a grey pixel keeps its value and white stays 255; pure red
        // becomes 77.
        uint32_t g = (Chan(p, 16) * 77u + Chan(p, 8) * 150u + Chan(p, 0) * 29u + 128u) >> 8;
        p = (p & 0xff000000u) | (g << 16) | (g << 8) | g;
    });
}

// Scales the source's active area to fill this picture's active area; the origins play no part. An
// empty destination is success with nothing to do, whereas an empty source or an unknown filter is
// refused.
long CImage::Resample(const CImage &source, EFilter filter)
{
    const CiRect s = source.ActiveArea(), d = active_;
    if (d.IsEmpty()) return kNoErr;
    if (s.IsEmpty() || (filter != kFilterStretch && filter != kFilterSmooth)) return KelvoSetError_(kErrMemory);
    const int32_t sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    try {
        if (filter == kFilterStretch) {
            // Destination pixel i samples the source pixel under its centre: ((2i + 1) * sw) / (2 * dw).
            std::vector<int32_t> col(static_cast<size_t>(dw));
            // Four pixels into two take columns 1 and 3. s.left is already included, so src below
            // starts at column 0 of the picture.
            for (int32_t i = 0; i < dw; ++i) col[size_t(i)] = s.left + int32_t((int64_t(2 * i + 1) * sw) / (2 * int64_t(dw)));
            std::vector<uint32_t> row(static_cast<size_t>(dw));
            for (int32_t j = 0; j < dh; ++j) {
                int32_t sy = s.top + int32_t((int64_t(2 * j + 1) * sh) / (2 * int64_t(dh)));
                const uint32_t *src = PixelAt(source, 0, sy);
                for (int32_t i = 0; i < dw; ++i) row[size_t(i)] = src[col[size_t(i)]];
                std::memcpy(&At(d.left, d.top + j), row.data(), size_t(dw) * 4);
            }
            return kNoErr;
        }
        const Taps tx = SmoothTaps(sw, dw), ty = SmoothTaps(sh, dh);
        // Horizontal pass into four lanes with 8 fractional bits, then vertical. The weights of a pixel
        // are at most 65536 together, so a lane of the first pass is at most 255 x 256 (16 bits) and a sum
        // of the second, rounding included, stays below 2^32: 32-bit arithmetic gives the exact result.
        std::vector<uint16_t> mid(size_t(dw) * size_t(sh) * 4);
        for (int32_t y = 0; y < sh; ++y) {
            const uint32_t *src = PixelAt(source, s.left, s.top + y);
            uint16_t *m = &mid[size_t(y) * size_t(dw) * 4];
            for (int32_t i = 0; i < dw; ++i) {
                const uint32_t *w = &tx.weight[tx.offset[size_t(i)]];
                const uint32_t *p = src + tx.first[size_t(i)];
                uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
                for (int32_t k = 0; k < tx.count[size_t(i)]; ++k) {
                    const uint32_t v = p[k], wk = w[k];
                    c0 += wk * (v & 0xffu);
                    c1 += wk * ((v >> 8) & 0xffu);
                    c2 += wk * ((v >> 16) & 0xffu);
                    c3 += wk * (v >> 24);
                }
                m[4 * i + 0] = uint16_t(c0 >> 8);
                m[4 * i + 1] = uint16_t(c1 >> 8);
                m[4 * i + 2] = uint16_t(c2 >> 8);
                m[4 * i + 3] = uint16_t(c3 >> 8);
            }
        }
        std::vector<uint32_t> acc(size_t(dw) * 4);
        for (int32_t j = 0; j < dh; ++j) {
            // Each lane starts at half a unit, since 8 bits of the first pass and 16 of the
            // weights leave 24 fractional bits. A lane of 255 arrives as 65280, sums to 255 * 2^24
            // + 2^23 and comes out as 255.
            std::fill(acc.begin(), acc.end(), 1u << 23);
            const uint32_t *w = &ty.weight[ty.offset[size_t(j)]];
            for (int32_t k = 0; k < ty.count[size_t(j)]; ++k) {
                const uint16_t *m = &mid[size_t(ty.first[size_t(j)] + k) * size_t(dw) * 4];
                const uint32_t wk = w[k];
                uint32_t *a = acc.data();
                for (size_t n = 0; n < acc.size(); ++n) a[n] += wk * m[n];
            }
            uint32_t *out = &At(d.left, d.top + j);
            for (int32_t i = 0; i < dw; ++i) {
                auto lane = [&](int c) { return std::min<uint32_t>(acc[size_t(4 * i + c)] >> 24, 255); };
                out[i] = (lane(3) << 24) | (lane(2) << 16) | (lane(1) << 8) | lane(0);
            }
        }
    } catch (const std::bad_alloc &) {
        return KelvoSetError_(kErrMemory);
    }
    return kNoErr;
}

long CImage::BlurIVsRGB(int32_t rx, int32_t ry, int32_t)
{
    if (rx < 0 || ry < 0) return KelvoSetError_(kErrBadData);
    try {
        // The mask leaves alpha alone, and a radius of 0 skips that direction.
        BoxBlur(*this, active_, rx, ry, 0x00ffffffu);
    } catch (const std::bad_alloc &) {
        return KelvoSetError_(kErrMemory);
    }
    return kNoErr;
}

long CImage::MakeShadow(const CImage &glyph, const CShadowData &shadow)
{
    // Everything is cleared first, outside the active area too, so glyph must be a different
    // picture. Only alpha is then taken from it, and the colour stays 0.
    for (int32_t y = 0; y < height_; ++y) std::fill(Row(y), Row(y) + width_, 0u);
    for (int32_t y = 0; y < glyph.Height(); ++y) {
        int32_t ty = y + shadow.offsetY;
        if (ty < 0 || ty >= height_) continue;
        for (int32_t x = 0; x < glyph.Width(); ++x) {
            int32_t tx = x + shadow.offsetX;
            if (tx >= 0 && tx < width_) At(tx, ty) = glyph.At(x, y) & 0xff000000u;
        }
    }
    // A negative softness means no blur. The upper limit keeps BoxLine's sum, at most 131073 *
    // 255, well inside 32 bits.
    const int32_t r = std::max(0, std::min(shadow.softness, 1 << 16));
    try {
        BoxBlur(*this, TotalArea(), r, r, 0xff000000u);
    } catch (const std::bad_alloc &) {
        return KelvoSetError_(kErrMemory);
    }
    float op = std::clamp(shadow.opacity, 0.0f, 1.0f);
    // std::clamp passes NaN through; this turns it into 0 before the rounding.
    if (!(op >= 0.0f)) op = 0.0f;
    const uint32_t k = uint32_t(std::lround(op * 255.0f));
    for (int32_t y = 0; y < height_; ++y)
        for (uint32_t *p = Row(y), *end = p + width_; p != end; ++p) *p = (((*p >> 24) * k + 127u) / 255u) << 24;
    usesAlpha = true;
    return kNoErr;
}

unsigned long CImage::ArleBound(int32_t width, int32_t height)
{
    uint64_t n = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    // Allows 4 1/16 bytes a pixel plus 16. The worst stream is all literals, at one control byte
    // per 128 pixels, plus 13 bytes of header and end mark: 128 differing pixels take 526 bytes
    // and the bound gives 536.
    return (unsigned long)(((n * 65u) >> 4) + 16u);
}

uint64_t CImage::ArleMostPixels(uint64_t streamLength)
{
    // The densest stream is all runs: one control byte and one pixel for every kArleMaxRun pixels, then
    // the end byte.
    if (streamLength < kArleHeader + 1) return 0;
    // A stream of 23 bytes has room for two runs after its 13 fixed bytes, so it holds at most 254
    // pixels.
    return (streamLength - kArleHeader - 1) / 5 * kArleMaxRun;
}

long CImage::ARLECompress(const CImage *picture, unsigned char *out, unsigned long &length)
{
    // out must have room for ArleBound bytes, as nothing below checks it. length stays 0 on
    // failure.
    length = 0;
    if (!picture || !out || !picture->IsValid() || !picture->Contiguous()) return KelvoSetError_(kErrBadData);
    const uint32_t *px = picture->Pixels();
    const size_t n = size_t(picture->Width()) * size_t(picture->Height());
    unsigned char *o = out;
    std::memcpy(o, kArleMagic, 4);
    WriteBE32(o + 4, uint32_t(picture->Width()));
    WriteBE32(o + 8, uint32_t(picture->Height()));
    o += kArleHeader;
    size_t i = 0;
    // The pixels are coded as one sequence, so runs may cross row ends, which is why the picture
    // must be contiguous. A A B C C becomes 0x80 A, 0x00 B, 0x80 C and the end byte: 28 bytes with
    // the header.
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < kArleMaxRun && px[i + run] == px[i]) ++run;
        if (run >= 2) {
            *o++ = uint8_t(0x7e + run);
            WriteBE32(o, px[i]);
            o += 4;
            i += run;
            continue;
        }
        // Literals up to the next pair of equal pixels.
        size_t k = 1;
        while (i + k < n && k < kArleMaxLiteral && !(i + k + 1 < n && px[i + k] == px[i + k + 1])) ++k;
        *o++ = uint8_t(k - 1);
        for (size_t j = 0; j < k; ++j, o += 4) WriteBE32(o, px[i + j]);
        i += k;
    }
    *o++ = kArleEnd;
    length = (unsigned long)(o - out);
    return kNoErr;
}

long CImage::ARLEExpand(CImage *picture, const unsigned char *in)
{
    // Tested here already because the size is read to work out the bound.
    if (!picture) return KelvoSetError_(kErrBadData);
    // A whole stream is never longer than the bound for the picture's size.
    return ARLEExpand(picture, in, ArleBound(picture->Width(), picture->Height()));
}

long CImage::ARLEExpand(CImage *picture, const unsigned char *in, unsigned long inLength)
{
    if (!picture || !in || !picture->IsValid() || !picture->Contiguous() || inLength < kArleHeader)
        return KelvoSetError_(kErrBadData);
    // The stream does not size the picture: it must already have exactly the width and height in
    // the header.
    if (std::memcmp(in, kArleMagic, 4) != 0 || ReadBE32(in + 4) != uint32_t(picture->Width()) ||
        ReadBE32(in + 8) != uint32_t(picture->Height()))
        return KelvoSetError_(kErrBadData);
    uint32_t *px = picture->Pixels();
    const size_t n = size_t(picture->Width()) * size_t(picture->Height());
    const unsigned char *p = in + kArleHeader, *end = in + inLength;
    size_t i = 0;
    while (true) {
        if (p >= end) return KelvoSetError_(kErrBadData);
        const unsigned c = *p++;
        if (c == kArleEnd) break;
        if (c == kArleReserved) return KelvoSetError_(kErrBadData);
        const bool literal = c < 0x80;
        // 0x05 means six literal pixels, 0x80 a run of two.
        const size_t count = literal ? c + 1 : c - 0x7e;
        // i never exceeds n, so the subtraction cannot wrap. This and the byte count below are
        // tested before any pixel of the block is written.
        if (count > n - i) return KelvoSetError_(kErrBadData);
        const size_t bytes = literal ? count * 4 : 4;
        if (size_t(end - p) < bytes) return KelvoSetError_(kErrBadData);
        if (literal) {
            for (size_t j = 0; j < count; ++j, p += 4) px[i + j] = ReadBE32(p);
        } else {
            std::fill(px + i, px + i + count, ReadBE32(p));
            p += 4;
        }
        i += count;
    }
    // An end byte that comes before the picture is full is an error; pixels decoded up to a
    // failure stay in the picture. Bytes after the end byte are not looked at.
    return i == n ? kNoErr : KelvoSetError_(kErrBadData);
}
