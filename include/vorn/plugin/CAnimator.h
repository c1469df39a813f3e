// The animator a text-animation plug-in makes, the animation record it lists and its two entry points.
//
// Sections: SAnimRec; CAnimator; the entry points of both forms.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"

#include <cstddef>
#include <cstdint>

class CAnimString;
class CElem;
class CImage;

// One animation a library offers: 69 packed bytes; an empty name ends the library's array.
#pragma pack(push, 1)
struct SAnimRec {
    char name[64];
    uint8_t spare1;
    uint8_t spare2;
    uint8_t canIn;        // may run as an in-animation
    uint8_t canOut;       // may run as an out-animation
    uint8_t noRandom;     // never picked by the random choice
};
#pragma pack(pop)
static_assert(sizeof(SAnimRec) == 69);
static_assert(offsetof(SAnimRec, canIn) == 66 && offsetof(SAnimRec, canOut) == 67 &&
              offsetof(SAnimRec, noRandom) == 68);

// Animates one text element. Animate draws the element's text for time t (0 .. 1) into the output picture
// and appends every rectangle it drew to `changed`; a non-zero result ends the page's animation. Made
// without element and text, the object only carries the preview data the effect dialogs read.
class CAnimator {
public:
    CAnimator(CElem *element_, CAnimString *text_, uint8_t in_, uint8_t fade_, C2Vector parameters_,
              uint8_t last_)
        : inFlag(in_), fade(fade_), lastFlag(last_), element(element_), text(text_), parameters(parameters_) {}
    virtual ~CAnimator() = default;
    // Forget any state kept between frames; the next Animate starts afresh.
    virtual void Rewind() {}
    virtual long Animate(CImage *output, float t, CDynTable<CiRect> *changed) = 0;

    CAnimator(const CAnimator &) = delete;
    CAnimator &operator=(const CAnimator &) = delete;

    uint8_t valid = 0;          // non-zero once the object is complete
    uint8_t inFlag;             // as the element's settings hold them
    uint8_t fade;
    uint8_t lastFlag;
    CElem *element;             // may be null
    CAnimString *text;          // may be null
    C2Vector parameters;
    int32_t reserved[5] = {0, 0, 0, 0, 0};

    // Preview data: the sample text and how the effect dialogs place and size it.
    char sampleText[256] = {};
    float placeX = 0.5f, placeY = 0.5f;   // fractions of the page
    float size = 48.0f;
    float letterSpacing = 1.0f;
    float lineSpacing = 1.0f;
};

// Authoring form: "AnimList_" and "Constructor_"; player form: "AnimList" and "Constructor".
using AnimListProc = const SAnimRec *(*)();
using AnimConstructorProc = CAnimator *(*)(char *name, CElem *element, CAnimString *text, uint8_t in,
                                           uint8_t fade, C2Vector parameters, uint8_t last);
