// The labels' font on every print surface: a text style's face and colour through cairo and FreeType,
// measured and drawn the same way on the preview's paper, in PDF files and on printers.
//
// Metrics are unhinted, so a label measures the same on every surface and the fitted size is the same.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFoStyle;
typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

class CPrintLabelFont {
public:
    // The style's face and colour; without a style (or one whose face is missing) the fallback face
    // in black.
    explicit CPrintLabelFont(const CFoStyle *style);
    ~CPrintLabelFont();
    CPrintLabelFont(const CPrintLabelFont &) = delete;
    CPrintLabelFont &operator=(const CPrintLabelFont &) = delete;

    bool Usable() const { return face_ != nullptr; }
    float Size() const { return size_; }
    void SetSize(float size);

    // A label ('\r' parts its lines) at the current size: the widest line's advance, and the lines'
    // count times the line height (ascent plus descent).
    C2iVector Measure(const std::string &label);
    // The largest size from start down in steps of 1 at which every label fits width x height; size 1
    // when even that is too big (a label that never fits is accepted as it overflows). The size is kept.
    float Fit(const std::vector<std::string> &labels, float start, int32_t width, int32_t height);

    // Draws the label with its block's top at top, each line centred on centreX.
    void Draw(cairo_t *cr, const std::string &label, double centreX, double top);

private:
    cairo_scaled_font_t *Scaled();

    void *face_ = nullptr;          // cairo_font_face_t, shared per face file
    cairo_scaled_font_t *scaled_ = nullptr;
    float size_ = 12.0f;
    CImVector colour_{255, 0, 0, 0};
};
