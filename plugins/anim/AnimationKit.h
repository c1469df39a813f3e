// What the shipped text animations share: reaching the text through the host and blending its glyphs.
#pragma once

#include "kelvo/gfx/CImage.h"
#include "vorn/plugin/PlugInExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Where one glyph goes in a frame and how strongly it shows.
struct SGlyphPlacement {
    float dx = 0, dy = 0;
    float opacity = 1;
};

class CKitAnimator : public CAnimator {
public:
    CKitAnimator(CElem *e, CAnimString *s, uint8_t in, uint8_t fade_, C2Vector p, uint8_t last, const char *sample)
        : CAnimator(e, s, in, fade_, p, last) {
        std::strncpy(sampleText, sample, sizeof sampleText - 1);
        valid = 1;
    }

protected:
    const SAnimTextAccess *Access() const {
        const SPlugInHost *host = VornPlugInHost();
        const SAnimTextAccess *a = host ? host->text : nullptr;
        return a && a->size >= sizeof(SAnimTextAccess) && a->GlyphCount && a->GlyphAt && a->ElementRect ? a : nullptr;
    }
    int32_t GlyphCount() const {
        const SAnimTextAccess *a = Access();
        return a ? std::max(0, a->GlyphCount(text)) : 0;
    }
    CiRect ElementRect() const {
        CiRect r;
        if (const SAnimTextAccess *a = Access()) a->ElementRect(element, &r);
        return r;
    }

    // Draws every glyph where place(i, n) puts it and reports the area drawn as one rectangle.
    template <typename Place>
    long DrawGlyphs(CImage *output, CDynTable<CiRect> *changed, Place place) {
        const SAnimTextAccess *a = Access();
        if (!output || !a) return 0;
        int32_t n = GlyphCount();
        CiRect rect = ElementRect();
        CiRect drawn;
        for (int32_t i = 0; i < n; ++i) {
            SAnimGlyph g;
            if (!a->GlyphAt(text, i, &g) || !g.picture) continue;
            SGlyphPlacement p = place(i, n);
            if (!(p.opacity > 0.0f)) continue;
            int32_t x = int32_t(std::lround(rect.left + g.x + p.dx));
            int32_t y = int32_t(std::lround(rect.top + g.y + p.dy));
            drawn.Union(Blend(*output, *g.picture, x, y, std::min(p.opacity, 1.0f)));
        }
        if (changed && !drawn.IsEmpty()) changed->Append(drawn);
        return 0;
    }

    // Decelerating and accelerating curves over 0 .. 1.
    static float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); }
    static float EaseIn(float t) { return t * t * t; }
    static float Clamp01(float t) { return !(t > 0.0f) ? 0.0f : (t < 1.0f ? t : 1.0f); }

private:
    // The glyph's coverage (its alpha) times opacity, over the output; the rectangle touched, clipped.
    static CiRect Blend(CImage &out, const CImage &glyph, int32_t x, int32_t y, float opacity) {
        CiRect r = CiRect(y, x, y + glyph.Height(), x + glyph.Width()).Intersect(out.TotalArea());
        if (r.IsEmpty()) return CiRect();
        uint32_t k = uint32_t(opacity * 256.0f + 0.5f);
        for (int32_t yy = r.top; yy < r.bottom; ++yy) {
            uint32_t *o = &out.At(0, yy);
            const uint32_t *s = glyph.Pixels() + size_t(yy - y) * size_t(glyph.Width());
            for (int32_t xx = r.left; xx < r.right; ++xx) {
                uint32_t src = s[xx - x];
                uint32_t a = ((src >> 24) * k) >> 8;
                if (!a) continue;
                uint32_t dst = o[xx], na = 255 - a;
                // Each channel on its own: a division of red and blue together lets red's remainder
                // run into blue.
                auto mix = [&](int shift) {
                    return ((((src >> shift) & 0xFFu) * a + ((dst >> shift) & 0xFFu) * na) / 255) << shift;
                };
                uint32_t da = dst >> 24;
                uint32_t alpha = da + ((255 - da) * a) / 255;
                o[xx] = (alpha << 24) | mix(16) | mix(8) | mix(0);
            }
        }
        return r;
    }
};
