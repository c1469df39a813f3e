// A picture of 32-bit pixels 0xAARRGGBB (byte 0 blue, byte 3 alpha), with an origin and an active area.
//
// A picture owns its pixels, rows one after the other, unless it is a view over another's rows (View):
// then rows lie StrideBytes() apart and the pixels belong to someone else, who keeps them alive.
//
// The ...IVs operations work inside the active area. When a picture is copied or blended into another,
// the source's origin says where the source's (0, 0) lands in the destination.
#pragma once

#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>
#include <vector>

// A colour as (a, r, g, b), the alpha first.
struct CImVector {
    uint8_t a = 0, r = 0, g = 0, b = 0;
    constexpr CImVector() = default;
    constexpr CImVector(uint8_t a_, uint8_t r_, uint8_t g_, uint8_t b_) : a(a_), r(r_), g(g_), b(b_) {}
    void Set(uint8_t a_, uint8_t r_, uint8_t g_, uint8_t b_) { a = a_; r = r_; g = g_; b = b_; }
    constexpr uint32_t Word() const {
        return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    }
    static constexpr CImVector FromWord(uint32_t w) {
        return CImVector(uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w));
    }
};

class CSpoolSys;

// The standard image parameters; the stand-in has only the one kind of picture (32-bit, in memory).
struct CImParms {
    int32_t depth = 32;
};

// What a picture is made with: its spool system, then the width before the height.
struct CImCreation {
    CSpoolSys *spool = nullptr;
    int32_t width = 0, height = 0;
    CImParms parms;
    CImCreation() = default;
    CImCreation(CSpoolSys *spool_, int32_t width_, int32_t height_, const CImParms &parms_ = CImParms())
        : spool(spool_), width(width_), height(height_), parms(parms_) {}
};

// A shadow's look: where it falls, how soft it is and how dark. The further values are kept 0.
struct CShadowData {
    int32_t offsetX = 0, offsetY = 0;
    int32_t softness = 0;      // blur radius in pixels; element shadows read it as unsigned
    float opacity = 1.0f;
    int32_t further[4] = {0, 0, 0, 0};
};

class CImage : public CSpoolMem {
public:
    enum EFilter { kFilterStretch = 0, kFilterSmooth = 1 };

    CImage() { valid = 1; }
    // Width before height. Not valid when the pixels cannot be had (a size of 0 is valid and empty).
    CImage(int32_t width, int32_t height);
    CImage(int32_t width, int32_t height, CSpoolSys *spool) : CImage(width, height) { (void)spool; }
    explicit CImage(const CImCreation &creation) : CImage(creation.width, creation.height) {}
    // A copy owns its pixels, even of a view.
    CImage(const CImage &other);
    CImage &operator=(const CImage &other);
    CImage(CImage &&other) noexcept;
    CImage &operator=(CImage &&other) noexcept;
    ~CImage() override = default;
    // Pictures above this many pixels are never made.
    static constexpr uint64_t kMaxPixels = 1ull << 28;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The first pixel of the first row.
    uint32_t *Pixels() { return base_; }
    const uint32_t *Pixels() const { return base_; }
    int32_t StrideBytes() const { return stride_ * 4; }
    // Pixels from one row to the next.
    int32_t Stride() const { return stride_; }
    uint32_t *Row(int32_t y) { return base_ + size_t(y) * size_t(stride_); }
    const uint32_t *Row(int32_t y) const { return base_ + size_t(y) * size_t(stride_); }
    uint32_t &At(int32_t x, int32_t y) { return Row(y)[x]; }
    uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }

    // A new size; the contents are not kept, and a view owns its pixels from then on. 9 when the pixels
    // cannot be had.
    long Resize(int32_t width, int32_t height, int a = 0, int b = 0, int c = 0);
    // Makes this picture a view over width x height pixels from first, rows stride pixels apart; its own
    // pixels are freed, the origin is kept and the active area is the whole view. False (and nothing
    // changed) for a negative size or a stride below the width.
    bool View(uint32_t *first, int32_t width, int32_t height, int32_t stride);
    // A view over the whole of another picture.
    bool View(CImage &other) { return View(other.Pixels(), other.Width(), other.Height(), other.Stride()); }
    bool IsView() const { return view_; }

    C2iVector origin;
    void SetOrigin(int32_t x, int32_t y) { origin = {x, y}; }
    CiRect TotalArea() const { return CiRect(0, 0, height_, width_); }
    const CiRect &ActiveArea() const { return active_; }
    // Clipped to the picture.
    void SetActiveArea(const CiRect &area);
    void ResetActiveArea() { active_ = TotalArea(); }

    // Drawn by its alpha byte when set, opaque otherwise.
    bool usesAlpha = false;
    // Every pixel's alpha byte is 255.
    bool IsOpaque() const;

    void SetIVs(const CImVector &colour);
    void SetIVs(int zero);                 // 0 sets all four bytes to 0
    void SetIVsA(uint8_t alpha);           // alpha byte only
    void SetIVsRGB(uint32_t rgb);          // colour bytes only, alpha kept
    void CopyIVs(const CImage &source);    // source's active area, placed by its origin, clipped to ours
    void CopyIVsRGB(const CImage &source);
    void CopyIVsA(const CImage &source);
    void BlendIVs(const CImage &source);                 // by the source's alpha
    void BlendIVs(const CImage &source, float opacity);  // by alpha times opacity
    void BlendIVsRGB(const CImage &source);
    void BlendTiledIVs(const CImage &tile, uint8_t opacity);
    void DesaturateIVs();
    // Resamples the source's active area into our active area. 9 on failure.
    long Resample(const CImage &source, EFilter filter);
    long Resample(const CImage &source, int filter) { return Resample(source, EFilter(filter)); }
    // Box blur of the colour bytes over the active area, radius rx by ry; alpha kept. flags is 0.
    long BlurIVsRGB(int32_t rx, int32_t ry, int32_t flags = 0);
    // Makes this picture (already sized, usually the glyph's size) the glyph's shadow: black, with the
    // glyph's alpha moved by the offset, blurred by the softness and scaled by the opacity.
    long MakeShadow(const CImage &glyph, const CShadowData &shadow);
    long MakeShadow(const CImage *glyph, const CShadowData &shadow) { return glyph ? MakeShadow(*glyph, shadow) : 2; }

    // The run-length codec of glyph and shadow lists (docs/formats/pictures.md). Compress writes at most
    // ArleBound(w, h) bytes and sets length; Expand fills a picture already of the stored size, 2 for a bad
    // stream or a view. The form without a length trusts the stream to be whole.
    static unsigned long ArleBound(int32_t width, int32_t height);
    // The most pixels a stream of that many bytes can fill, so a reader can refuse a size it cannot hold.
    static uint64_t ArleMostPixels(uint64_t streamLength);
    static long ARLECompress(const CImage *picture, unsigned char *out, unsigned long &length);
    static long ARLEExpand(CImage *picture, const unsigned char *in);
    static long ARLEExpand(CImage *picture, const unsigned char *in, unsigned long inLength);

private:
    void SetSize(int32_t width, int32_t height);

    // Rows contiguous when the picture owns its pixels.
    bool Contiguous() const { return stride_ == width_ || height_ <= 1; }

    int32_t width_ = 0, height_ = 0, stride_ = 0;
    std::vector<uint32_t> pixels_;
    uint32_t *base_ = nullptr;   // pixels_.data(), or a view's first pixel
    bool view_ = false;
    CiRect active_;
};

// The framework's grid: its active-area calls are the picture's own.
using CSpoolGrid = CImage;
