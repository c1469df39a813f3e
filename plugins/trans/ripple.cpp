// "Ripple": "to" spreads from the centre behind a rippling wave front.
#include "TransitionKit.h"

#include <cmath>
#include <cstring>

namespace {

// The front is a circle around the centre that grows with t: inside it pixels come from "to",
// pushed along the radius by a decaying sine, and outside it they come straight from "from".
class CRippleTransition : public CKitTransition {
public:
    CRippleTransition(CImage *o, CImage *f, CImage *t) : CKitTransition(o, f, t, 1.5f) {
        cx_ = width_ * 0.5f;
        cy_ = height_ * 0.5f;
        // The distance from the centre to a corner, the farthest the front has to travel: 400 for
        // a 640 x 480 area.
        reach_ = std::sqrt(cx_ * cx_ + cy_ * cy_);
        // At least 8 pixels, so a tiny or empty area still leaves a band that the wave can divide
        // by.
        band_ = std::max(8.0f, reach_ * 0.2f);
    }

    void SetTime(float t) override {
        t = ClampTime(t);
        if (t <= 0.0f) {
            CopyWhole(*from);
            ListArea(Area());
            return;
        }
        if (t >= 1.0f) {
            CopyWhole(*to);
            ListArea(Area());
            return;
        }
        // The front passes the farthest corner by a whole band at t = 1, and the waves calm down as it
        // goes, so the last frame is exactly "to".
        float front = t * (reach_ + band_);
        float amplitude = kAmplitude * (1.0f - t);
        // CiRect takes top, left, bottom, right, and the rounding goes outwards so no pixel behind
        // the front is missed. For 640 x 480 at t = 0.5 the front is 240, so the box spans columns
        // 80 to 561 and rows 0 to 481, which the intersection cuts to 480.
        CiRect box(int32_t(std::floor(cy_ - front)), int32_t(std::floor(cx_ - front)),
                   int32_t(std::ceil(cy_ + front)) + 1, int32_t(std::ceil(cx_ + front)) + 1);
        box = box.Intersect(Area());

        // Everything outside the box is "from": the rows above and below here, then the two sides
        // row by row.
        CopyRows(*from, 0, box.top, 0, width_);
        CopyRows(*from, box.bottom, height_, 0, width_);
        for (int32_t y = box.top; y < box.bottom; ++y) {
            CopyRows(*from, y, y + 1, 0, box.left);
            CopyRows(*from, y, y + 1, box.right, width_);
            uint32_t *o = &output->At(0, y);
            const uint32_t *f = &from->At(0, y);
            float dy = y + 0.5f - cy_;
            for (int32_t x = box.left; x < box.right; ++x) {
                float dx = x + 0.5f - cx_;
                float d = std::sqrt(dx * dx + dy * dy);
                float behind = front - d;
                if (behind <= 0.0f) {
                    o[x] = f[x];
                    continue;
                }
                // The wave fades to nothing one band behind the front; further in, "to" is shown
                // undisplaced.
                float wave = behind < band_ ? amplitude * (1.0f - behind / band_) * std::sin(behind * kWaveNumber) : 0.0f;
                int32_t sx = x, sy = y;
                // With an odd width and height the centre pixel has d = 0, and the direction dx /
                // d would not exist.
                if (wave != 0.0f && d > 0.0f) {
                    // Clamped because near an edge the displaced point can lie outside the shared
                    // area.
                    sx = std::clamp(int32_t(std::lround(x + dx / d * wave)), 0, width_ - 1);
                    sy = std::clamp(int32_t(std::lround(y + dy / d * wave)), 0, height_ - 1);
                }
                o[x] = to->At(sx, sy);
            }
        }
        // The copied surroundings are written but not listed, so Ripple does not meet the in-place
        // condition stated in basic.cpp.
        ListArea(box);
    }

private:
    static constexpr float kAmplitude = 6.0f;     // pixels of displacement at the start
    static constexpr float kWaveNumber = 0.35f;   // radians per pixel behind the front

    float cx_ = 0, cy_ = 0, reach_ = 0, band_ = 8;
};

}  // namespace

VORN_DEFINE_PLUGIN_CHECK()

VORN_PLUGIN_EXPORT const char *VORN_TRANS_LIST() { return "Ripple"; }

VORN_PLUGIN_EXPORT CBaseTransition *VORN_CONSTRUCTOR(char *name, CImage *output, CImage *from, CImage *to) {
    if (!name || std::strcmp(name, "Ripple") != 0) return nullptr;
    return new (std::nothrow) CRippleTransition(output, from, to);
}
