// "Cut" and "Dissolve": the two transitions the system falls back on, in one library.
#include "TransitionKit.h"

#include <cstring>

// Wider vectors where the processor has them, picked once at load time; plain code elsewhere.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VORN_BLEND_CLONES
#endif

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
    // Channel by channel in 16-bit arithmetic: a x v + b x w is at most 255 x 256, so it fits, and the
    // compiler turns the byte loop into 16-bit vector multiplies. Each byte depends only on the same byte
    // of the inputs, so the output may be one of them.
    VORN_BLEND_CLONES static void BlendRow(const uint32_t *a32, const uint32_t *b32, uint32_t *o32, int32_t n,
                                           uint32_t w) {
        const auto *a = reinterpret_cast<const uint8_t *>(a32);
        const auto *b = reinterpret_cast<const uint8_t *>(b32);
        auto *o = reinterpret_cast<uint8_t *>(o32);
        const uint16_t wv = uint16_t(w), vv = uint16_t(256 - w);
        const int32_t bytes = n * 4;
        for (int32_t i = 0; i < bytes; ++i) o[i] = uint8_t(uint16_t(a[i] * vv + b[i] * wv) >> 8);
    }
    void Blend(uint32_t w) {
        const int32_t width = width_, height = height_;
        const size_t fs = size_t(from->Width()), ts = size_t(to->Width()), os = size_t(output->Width());
        const uint32_t *a = from->Pixels(), *b = to->Pixels();
        uint32_t *o = output->Pixels();
        for (int32_t y = 0; y < height; ++y) BlendRow(a + y * fs, b + y * ts, o + y * os, width, w);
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
