// "Cut" and "Dissolve": the two transitions the system falls back on, in one library.
#include "TransitionKit.h"

#include <cstring>

namespace {

// The whole change at once: "from" while t is 0, "to" after.
class CCutTransition : public CKitTransition {
public:
    CCutTransition(CImage *o, CImage *f, CImage *t) : CKitTransition(o, f, t, 0.0f) {}
    void SetTime(float t) override {
        CopyWhole(ClampTime(t) > 0.0f ? *to : *from);
        ListArea(Area());
    }
};

// Every pixel moves from "from" to "to" in proportion to t.
class CDissolveTransition : public CKitTransition {
public:
    CDissolveTransition(CImage *o, CImage *f, CImage *t) : CKitTransition(o, f, t, 1.0f) {}
    void SetTime(float t) override {
        t = ClampTime(t);
        uint32_t w = uint32_t(t * 256.0f + 0.5f);
        if (w == 0) CopyWhole(*from);
        else if (w >= 256) CopyWhole(*to);
        else Blend(w);
        ListArea(Area());
    }

private:
    // Two channels per multiply: each 16-bit lane holds at most 255 x 256, so no lane spills.
    void Blend(uint32_t w) {
        uint32_t v = 256 - w;
        for (int32_t y = 0; y < height_; ++y) {
            const uint32_t *a = &from->At(0, y);
            const uint32_t *b = &to->At(0, y);
            uint32_t *o = &output->At(0, y);
            for (int32_t x = 0; x < width_; ++x) {
                uint32_t p = a[x], q = b[x];
                uint32_t rb = (((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
                uint32_t ag = (((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
                o[x] = rb | ag;
            }
        }
    }
};

}  // namespace

VORN_DEFINE_PLUGIN_CHECK()

VORN_PLUGIN_EXPORT const char *VORN_TRANS_LIST() { return "Cut;Dissolve"; }

VORN_PLUGIN_EXPORT CBaseTransition *VORN_CONSTRUCTOR(char *name, CImage *output, CImage *from, CImage *to) {
    if (!name) return nullptr;
    if (std::strcmp(name, "Cut") == 0) return new (std::nothrow) CCutTransition(output, from, to);
    if (std::strcmp(name, "Dissolve") == 0) return new (std::nothrow) CDissolveTransition(output, from, to);
    return nullptr;
}
