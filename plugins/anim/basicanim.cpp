// The text animations we ship: "No Animation" and a few driven by the time alone.
#include "AnimationKit.h"

#include <cstring>

namespace {

const SAnimRec kRecords[] = {
    {"No Animation", 0, 0, 1, 1, 1},
    {"Fade", 0, 0, 1, 1, 0},
    {"Fly In", 0, 0, 1, 0, 0},
    {"Fly Out", 0, 0, 0, 1, 0},
    {"Drop", 0, 0, 1, 1, 0},
    {"Typewriter", 0, 0, 1, 1, 0},
    {"", 0, 0, 0, 0, 0},
};

// The text as it stands, whatever the time.
class CStillAnimator : public CKitAnimator {
public:
    using CKitAnimator::CKitAnimator;
    long Animate(CImage *output, float, CDynTable<CiRect> *changed) override {
        return DrawGlyphs(output, changed, [](int32_t, int32_t) { return SGlyphPlacement{}; });
    }
};

class CFadeAnimator : public CKitAnimator {
public:
    using CKitAnimator::CKitAnimator;
    long Animate(CImage *output, float t, CDynTable<CiRect> *changed) override {
        t = Clamp01(t);
        float opacity = inFlag ? t : 1.0f - t;
        return DrawGlyphs(output, changed, [&](int32_t, int32_t) { return SGlyphPlacement{0, 0, opacity}; });
    }
};

// In: from beyond the page's left edge to its place. Out: from its place beyond the right edge.
class CFlyAnimator : public CKitAnimator {
public:
    using CKitAnimator::CKitAnimator;
    long Animate(CImage *output, float t, CDynTable<CiRect> *changed) override {
        t = Clamp01(t);
        CiRect r = ElementRect();
        float dx = inFlag ? -(1.0f - EaseOut(t)) * float(std::max(r.right, 1))
                          : EaseIn(t) * float(std::max((output ? output->Width() : 0) - r.left, 1));
        float opacity = fade ? (inFlag ? t : 1.0f - t) : 1.0f;
        return DrawGlyphs(output, changed, [&](int32_t, int32_t) { return SGlyphPlacement{dx, 0, opacity}; });
    }
};

// Letter after letter falls into place from above (in), or off the bottom of the page (out).
class CDropAnimator : public CKitAnimator {
public:
    using CKitAnimator::CKitAnimator;
    long Animate(CImage *output, float t, CDynTable<CiRect> *changed) override {
        t = Clamp01(t);
        CiRect r = ElementRect();
        float above = float(std::max(r.bottom, 1));
        float below = float(std::max((output ? output->Height() : 0) - r.top, 1));
        return DrawGlyphs(output, changed, [&](int32_t i, int32_t n) {
            float start = n > 1 ? kStagger * float(i) / float(n - 1) : 0.0f;
            float local = Clamp01((t - start) / (1.0f - kStagger));
            SGlyphPlacement p;
            p.dy = inFlag ? -(1.0f - EaseOut(local)) * above : EaseIn(local) * below;
            if (fade) p.opacity = inFlag ? local : 1.0f - local;
            return p;
        });
    }

private:
    static constexpr float kStagger = 0.5f;   // the last letter starts halfway through
};

// Letters appear one after the other (in), or go from the last one back (out).
class CTypewriterAnimator : public CKitAnimator {
public:
    using CKitAnimator::CKitAnimator;
    long Animate(CImage *output, float t, CDynTable<CiRect> *changed) override {
        t = Clamp01(t);
        return DrawGlyphs(output, changed, [&](int32_t i, int32_t n) {
            int32_t shown = int32_t(std::floor(t * float(n) + 1e-4f));
            if (!inFlag) shown = n - shown;
            return SGlyphPlacement{0, 0, i < shown ? 1.0f : 0.0f};
        });
    }
};

template <typename T>
CAnimator *Make(CElem *e, CAnimString *s, uint8_t in, uint8_t fade, C2Vector p, uint8_t last, const char *sample) {
    return new (std::nothrow) T(e, s, in, fade, p, last, sample);
}

}  // namespace

VORN_DEFINE_PLUGIN_CHECK()

VORN_PLUGIN_EXPORT const SAnimRec *VORN_ANIM_LIST() { return kRecords; }

VORN_PLUGIN_EXPORT CAnimator *VORN_CONSTRUCTOR(char *name, CElem *element, CAnimString *text, uint8_t in,
                                                uint8_t fade, C2Vector parameters, uint8_t last) {
    if (!name) return nullptr;
    auto is = [&](const char *n) { return std::strcmp(name, n) == 0; };
    if (is("No Animation")) return Make<CStillAnimator>(element, text, in, fade, parameters, last, "abcdefg");
    if (is("Fade")) return Make<CFadeAnimator>(element, text, in, fade, parameters, last, "Slowly, softly");
    if (is("Fly In") || is("Fly Out"))
        return Make<CFlyAnimator>(element, text, in, fade, parameters, last, "Here and gone");
    if (is("Drop")) return Make<CDropAnimator>(element, text, in, fade, parameters, last, "Letter by letter");
    if (is("Typewriter")) return Make<CTypewriterAnimator>(element, text, in, fade, parameters, last, "Typed out");
    return nullptr;
}
