// A picture of 32-bit pixels 0xAARRGGBB (byte 0 blue, byte 3 alpha), with an origin and an active area.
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
    // Pictures above this many pixels are never made.
    static constexpr uint64_t kMaxPixels = 1ull << 28;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t *Pixels() { return pixels_.data(); }
    const uint32_t *Pixels() const { return pixels_.data(); }
    int32_t StrideBytes() const { return width_ * 4; }
    uint32_t &At(int32_t x, int32_t y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    uint32_t At(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

    // A new size; the contents are not kept. 9 when the pixels cannot be had.
    long Resize(int32_t width, int32_t height, int a = 0, int b = 0, int c = 0);

    C2iVector origin;
    void SetOrigin(int32_t x, int32_t y) { origin = {x, y}; }
    CiRect TotalArea() const { return CiRect(0, 0, height_, width_); }
    const CiRect &ActiveArea() const { return active_; }
    // Clipped to the picture.
    void SetActiveArea(const CiRect &area);
    void ResetActiveArea() { active_ = TotalArea(); }

    // Drawn by its alpha byte when set, opaque otherwise.
    bool usesAlpha = false;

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
    // stream. The form without a length trusts the stream to be whole.
    static unsigned long ArleBound(int32_t width, int32_t height);
    // The most pixels a stream of that many bytes can fill, so a reader can refuse a size it cannot hold.
    static uint64_t ArleMostPixels(uint64_t streamLength);
    static long ARLECompress(const CImage *picture, unsigned char *out, unsigned long &length);
    static long ARLEExpand(CImage *picture, const unsigned char *in);
    static long ARLEExpand(CImage *picture, const unsigned char *in, unsigned long inLength);

private:
    void SetSize(int32_t width, int32_t height);

    int32_t width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    CiRect active_;
};

// The framework's grid: its active-area calls are the picture's own.
using CSpoolGrid = CImage;
