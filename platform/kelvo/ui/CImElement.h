// An image element: shows one picture of its image set, or a picture it was given, at an opacity.
//
// A picture marked usesAlpha is blended by its alpha byte (times the opacity); any other is drawn opaque
// (or blended by the opacity alone). The picture's (0, 0) sits at the element's top-left corner, or inside
// the margin its shadow and glow need, unless the picture is fitted to the element.
//
// Shadow and glow are drawn by the element itself, inside its own rectangle: the element keeps a margin
// round the picture for them (fitted pictures shrink by it), so every redraw stays within the element.
// The shadow (CShadowData, kelvo/gfx/CImage.h) is a black copy of the picture's rectangle moved by the
// offsets, its edges softened over `softness` pixels (read as unsigned), at its opacity.
#pragma once

#include "kelvo/ui/CCoElement.h"

#include <memory>
#include <vector>

// A glow: a soft ring round the picture, drawn while the element is selected (state 0 not 0).
struct CGlowData {
    uint32_t radius = 0;                // pixels
    uint32_t colour = 0;                // 0xAARRGGBB; alpha 0 draws no glow
};

class CImElement : public CCoElement {
public:
    enum : uint32_t { kIdentity = 0x696d656c };  // 'imel'

    explicit CImElement(const std::string &name = std::string(), const CiRect &rect = CiRect()) : CCoElement(name, rect) {}
    uint32_t Identity() const override { return kIdentity; }

    // Index form: shows entry index of the image set (0 normal, 1 pressed, 2 hovered, ...); redraws now when
    // the fifth argument is set. 14 for an index outside the set.
    long SetImage(int32_t index, int a = 0, int b = 1, int c = 1, int update = 1);
    // Picture form: the element takes the picture (null drops it) and shows it instead of the set.
    long SetImage(CImage *picture, int a = 0, int b = 1, int c = 1, int d = 1, int update = 0);
    CImage *Image();
    const CImage *Image() const { return const_cast<CImElement *>(this)->Image(); }
    int32_t ImageIndex() const { return index_; }
    int32_t ImageCount() const { return int32_t(set_.size()); }
    // The image set takes the picture as its next entry.
    void AddSetImage(std::unique_ptr<CImage> picture) { set_.push_back(std::move(picture)); }

    void SetImOpacity(float opacity, int update = 0);
    float ImOpacity() const { return opacity_; }
    // True when the picture's alpha at the local point is at least threshold.
    bool TestOpacity(C2iVector local, int32_t threshold = 1);
    // Fits the element's size to its picture, keeping its top-left corner.
    long ResizeAroundIm(int a = 1, int b = 0, int c = 1, C2iVector grow = {}, C2iVector shift = {});
    // The picture changed: redraws, at once when a is set.
    void ImChanged(int a = 1, int b = 1, int c = 1);
    void SetImFitH(int on, int update = 1) { fitH_ = uint8_t(on != 0); if (update) ImChanged(1); }
    void SetImFitV(int on, int update = 1) { fitV_ = uint8_t(on != 0); if (update) ImChanged(1); }
    // Reverse rendering: while the root element's drawing flag is raised, drawing the element takes what
    // was drawn under it (its parents' content and its lower siblings) into its own picture, made at the
    // element's size, instead of drawing a picture. Showing the element composes it, hiding it gives the
    // area back. The picture's alpha is what the back buffer held.
    void SetImRendReverse(uint8_t on) { reverse_ = on; }
    uint8_t ImRendReverse() const { return reverse_; }

    // The data is kept; ResetImShadow and ResetImGlow make the element draw by it (and size its margin).
    void SetImShadowData(const CShadowData &shadow, int update = 0);
    const CShadowData &ImShadowData() const { return shadowData_; }
    void SetImGlowData(const CGlowData &glow, int update = 0);
    const CGlowData &ImGlowData() const { return glowData_; }
    long ResetImShadow();
    long ResetImGlow();
    // Room kept round the picture for the shadow and glow in use: left, top, right, bottom as a rectangle.
    const CiRect &ImMargin() const { return margin_; }
    // Where the picture is drawn, in the element's local co-ordinates.
    CiRect PictureArea() const;
    bool OpaqueArea(CiRect &local) const override;

    static CImElement *CreateFromRes(const std::string &name, CResourceEnv *env);

protected:
    void DrawContent(CImage &dest, const CiRect &clip, C2iVector origin) override;

private:
    void ComposeUnder(CImage &dest, const CiRect &clip, C2iVector origin);

    void UpdateMargin();
    // covered: the part of the clip (dest co-ordinates) an opaque picture will hide.
    void DrawShadow(CImage &dest, const CiRect &clip, C2iVector origin, const CiRect &picture, const CiRect &covered);
    void DrawGlow(CImage &dest, const CiRect &clip, C2iVector origin, const CiRect &picture);

    // No shadow until one is given: opacity 0.
    CShadowData shadowData_{0, 0, 0, 0.0f, {}}, shadow_{0, 0, 0, 0.0f, {}};
    CGlowData glowData_, glow_;
    CiRect margin_;                     // top, left, bottom, right hold the four margins
    std::vector<std::unique_ptr<CImage>> set_;
    std::unique_ptr<CImage> own_;
    int32_t index_ = 0;
    float opacity_ = 1.0f;
    uint8_t fitH_ = 0, fitV_ = 0;
    uint8_t reverse_ = 0;
};
