// The elements of a layout page: a rectangle with an in- and an out-animation, and the text element that
// owns the animated string those animations move.
//
// Sections: SAnimSettings and CAnimSpec (one animation, and its 144-byte record); CElem (the element and
// its 160-byte record); CTxElem (the text, the element item of a show page file); SElemAnimators (who
// makes the animators); the text access the animation plug-ins are handed.
//
// Stored records, big-endian words (a flag byte stored as a word):
//   animation record, 144 bytes: name[64], fade, in flag, parameter 1, parameter 2 (floats), 64 zero bytes.
//   element record, 160 bytes: in-animation name[64], top, left, bottom, right, in fade, in flag,
//     in parameter 1, in parameter 2, out-record marker (1: the out-animation's record was pushed just
//     before), 60 zero bytes.
//   element item (kind 5, a stack image, push order): 64 zero bytes, the out-animation record, the element
//     record with its rectangle for a 640 x 480 page, the string item id.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"
#include "vorn/plugin/CAnimator.h"
#include "vorn/plugin/PlugInCheck.h"

#include <cstddef>
#include <cstdint>

class CAnimString;
class CCoElement;
class CImArchive;
class CImage;
class CStack;

inline constexpr const char *kNoAnimationName = "No Animation";

// One animation as an element holds it; passed to the plug-in as stored.
struct SAnimSettings {
    static constexpr size_t kNameBytes = 64;
    char name[kNameBytes] = "No Animation";
    uint8_t fade = 0;
    uint8_t inFlag = 0;
    float parameter1 = 1.0f;
    float parameter2 = 0.0f;

    // At most 63 characters; an empty or null name is "No Animation".
    void SetName(const char *text);
    bool IsNoAnimation() const;
};

// The out-animation's settings, stored as the animation record.
class CAnimSpec : public CBaseObject {
public:
    static constexpr size_t kRecordBytes = 144;

    CAnimSpec() { valid = 1; }
    ~CAnimSpec() override { valid = 0; }
    CAnimSpec(const CAnimSpec &) = default;
    CAnimSpec &operator=(const CAnimSpec &) = default;

    long Write(CStack &stack) const;
    long Read(CStack &stack);

    // The fields CAnimMgr::CreateAnimatorFor reads.
    char name[SAnimSettings::kNameBytes] = "No Animation";
    uint8_t fade = 0;
    uint8_t inFlag = 0;
    float parameter1 = 1.0f;
    float parameter2 = 0.0f;

    SAnimSettings Settings() const;
    void SetSettings(const SAnimSettings &settings);
};

class CElem : public CBaseObject {
public:
    static constexpr size_t kRecordBytes = 160;
    static constexpr uint32_t kOutRecordMarker = 1;

    CElem();
    // An empty name means "No Animation".
    CElem(const char *inName, const CiRect &rect);
    // Rectangle, flags and both settings; the copy makes its own animators.
    CElem(const CElem &other);
    CElem &operator=(const CElem &) = delete;
    ~CElem() override;

    virtual long Draw(CImage *output) = 0;
    // Draws the element at time t; appends what it changed. Non-zero ends the page's animation.
    virtual long Animate(CImage *output, float t, CDynTable<CiRect> *dirty, uint8_t in);
    // After every frame in which Animate gave 0; the result is not used.
    virtual uint8_t AfterFrame() { return 1; }
    virtual void BeginAnimation() {}
    virtual void EndAnimation() {}

    // The out-animation's record, then the element record with marker 1.
    long Write(CStack &stack);
    // The element record, and the out-animation's record when the marker says one was pushed.
    long Read(CStack &stack);

    // Deletes both animators (only while their libraries are loaded) and clears the pointers.
    void DeleteAnimators();

    // The order below is the one the animation plug-ins were built against; they reach it only through
    // the text access, so it may change with the interface version.
    CiRect rect;
    CiRect spareRect;               // the rectangle before the last recorded move; never stored or read
    uint8_t animationsOn = 1;
    uint8_t noOutRecord = 0;
    CAnimator *inAnimator = nullptr;
    SAnimSettings inSettings;
    CAnimator *outAnimator = nullptr;
    CAnimSpec outSettings;
    uint8_t animatorsStale = 1;
    uint8_t mark = 0;

protected:
    // The animator for the direction, made on first use. The animation source's code.
    long AnimatorFor(uint8_t in, CAnimString *text, CAnimator *&animator);
};

class CTxElem : public CElem {
public:
    CTxElem();
    // Takes ownership of the text.
    CTxElem(const char *inName, const CiRect &rect, CAnimString *text);
    // Without text: the caller gives the copy a copy of the text and marks its animators stale.
    CTxElem(const CTxElem &other);
    ~CTxElem() override;

    // The text's glyphs with the element's top-left corner at the output's negated origin, as the page
    // sets it. 0.
    long Draw(CImage *output) override;
    long Animate(CImage *output, float t, CDynTable<CiRect> *dirty, uint8_t in) override;

    // A copy of the text laid out for a 640 x 480 page, and the rectangle converted to that page. 9, 2 for
    // a page without size, or the layout's code.
    long MakePageString(CAnimString *&pageText, CiRect &pageRect, int32_t pageWidth, int32_t pageHeight);
    long WriteItem(long &id, CImArchive &archive, int32_t pageWidth, int32_t pageHeight);
    // Replaces the text with the one stored; the rectangle is scaled from 640 x 480 by (sx, sy).
    long ReadItem(CImArchive &archive, long id, uint8_t resolveFonts, uint8_t readGlyphs, float sx, float sy);

    // The rectangle becomes the previous one (spareRect) and the new one the rectangle.
    void UpdateRect(const CiRect &newRect)
    {
        spareRect = rect;
        rect = newRect;
    }

    CAnimString *text = nullptr;
    // While the text effects dialog shows the page: the element on screen (not owned), and whether the
    // element is the dialog's effect sample. Neither is copied, stored or read.
    CCoElement *element = nullptr;
    uint8_t sample = 0;
};

// Each program's animation manager makes the elements' animators; it installs itself once at start.
// Without one an element cannot animate (6) and says so once.
struct SElemAnimators {
    long (*create)(CAnimator **out, CElem *element, CAnimString *text, const SAnimSettings &settings,
                   uint8_t last) = nullptr;
    // False once the libraries are unloaded: animators are then dropped, never deleted.
    bool (*loaded)() = nullptr;
};
void SetElemAnimators(const SElemAnimators &animators);
// The maker installed now (a program that hosts both editions' tests puts it back after its own).
SElemAnimators CurrentElemAnimators();

// Fills the four text functions for CElem and CAnimString; the host's SAnimTextAccess is built on it.
void FillTextAccess(SAnimTextAccess &access);
