// A picture of 32-bit pixels 0xAARRGGBB (byte 0 blue, byte 3 alpha), with an origin and an active area.
//
// The ...IVs operations work inside the active area. When a picture is copied or blended into another,
// the source's origin says where the source's (0, 0) lands in the destination.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>
#include <vector>

// A colour as the Parts write it: (a, r, g, b), the alpha first.
struct CImVector {
    uint8_t a = 0, r = 0, g = 0, b = 0;
    constexpr CImVector() = default;
    constexpr CImVector(uint8_t a_, uint8_t r_, uint8_t g_, uint8_t b_) : a(a_), r(r_), g(g_), b(b_) {}
    void Set(uint8_t a_, uint8_t r_, uint8_t g_, uint8_t b_) { a = a_; r = r_; g = g_; b = b_; }
    constexpr uint32_t Word() const {
        return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    }
};

class CImage : public CBaseObject {
public:
    enum EFilter { kFilterStretch = 0, kFilterSmooth = 1 };

    CImage() = default;
    // Width before height. Not valid when the pixels cannot be had (a size of 0 is valid and empty).
    CImage(int32_t width, int32_t height);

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

private:
    int32_t width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    CiRect active_;
};
