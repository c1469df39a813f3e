// "Cut" and "Dissolve": the two transitions the system falls back on, in one library.
#include "TransitionKit.h"
#include "kelvo/gfx/PixelRows.h"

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
    void Blend(uint32_t w) {
        const int32_t width = width_, height = height_;
        const size_t fs = size_t(from->Stride()), ts = size_t(to->Stride()), os = size_t(output->Stride());
        const uint32_t *a = from->Pixels(), *b = to->Pixels();
        uint32_t *o = output->Pixels();
        // Three pictures of the blended width lie as one run of rows: blended in one call.
        if (fs == size_t(width) && ts == fs && os == fs) {
            PixelRows::Blend(a, b, o, fs * size_t(height), w);
            return;
        }
        for (int32_t y = 0; y < height; ++y) PixelRows::Blend(a + y * fs, b + y * ts, o + y * os, size_t(width), w);
    }
};

}  // namespace

VORN_DEFINE_PLUGIN_CHECK()

VORN_PLUGIN_EXPORT const char *VORN_TRANS_LIST() { return "Cut;Dissolve"; }
// Both write every pixel of what they list, nothing else, and never read the output.
VORN_PLUGIN_EXPORT const char *VORN_TRANS_IN_PLACE() { return "Cut;Dissolve"; }

VORN_PLUGIN_EXPORT CBaseTransition *VORN_CONSTRUCTOR(char *name, CImage *output, CImage *from, CImage *to) {
    if (!name) return nullptr;
    if (std::strcmp(name, "Cut") == 0) return new (std::nothrow) CCutTransition(output, from, to);
    if (std::strcmp(name, "Dissolve") == 0) return new (std::nothrow) CDissolveTransition(output, from, to);
    return nullptr;
}
