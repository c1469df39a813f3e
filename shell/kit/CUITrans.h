// Interface transitions: shows and hides an element through a transition over its screen rectangle, and
// the display benchmark.
//
// The capture reads the main canvas's back buffer while the root element's screen hold keeps the window
// showing the old state; each step of the transition is drawn straight to the window.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "vorn/plugin/CBaseTransition.h"

#include <cstdint>
#include <functional>

class CCanvas;
class CElement;
class CImage;

// Decided once at start (holding Space clears it); with it clear every show and hide is immediate.
extern uint8_t UITransitionsOn;
// The durations callers pass; shared, so a caller may scale one for a call.
extern float UITransShowSeconds;
extern float UITransHideSeconds;

long ShowWithTransition(CElement *element, const char *transitionName, float seconds);
long HideWithTransition(CElement *element, const char *transitionName, float seconds);

// Fills an update entry with the kind, the rectangle as source and destination, and the colour.
void InitUpdateEntry(STransUpdate &entry, long kind, const CiRect &rect, unsigned long colour);

class CUITrans : public CBaseObject {
public:
    // Makes a transition object for (output, from, to, name) into *out; 0 or the maker's code.
    using Factory = std::function<long(CBaseTransition **out, CImage *output, CImage *from, CImage *to, const char *name)>;

    explicit CUITrans(uint8_t holdScreen);
    ~CUITrans() override;
    CUITrans(const CUITrans &) = delete;
    CUITrans &operator=(const CUITrans &) = delete;

    // The area in desktop co-ordinates; 0, or 9 when the pictures cannot be had.
    long Capture(long top, long left, long bottom, long right);
    // Copies the captured area of the back buffer into the before or after picture.
    void CopyFromScreen(CImage *into);
    long Run(float seconds);
    void BlitUpdates(CImage *work, CBaseTransition *transition);
    void FillSolid(const STransUpdate &entry, long left, long top);
    long Benchmark();

    void SetTransitionName(const char *name) { transitionName = name; }
    bool HasScreenImage() const { return screenImage != nullptr; }
    // The captured area drawn again from the back buffer, straight to the window.
    void RedrawCaptured();

    // Where transition objects come from: the program's transition manager unless one is set here.
    static void SetFactory(Factory factory);
    static long CreateTransition(CBaseTransition **out, CImage *output, CImage *from, CImage *to, const char *name);

    CiRect captureRect;
    uint8_t captured = 0;
    CImage *before = nullptr;
    CImage *after = nullptr;
    CImage *work = nullptr;
    CImage *screenImage = nullptr;   // the main canvas's back buffer, not owned
    CElement *rootElement = nullptr; // not owned
    const char *transitionName = nullptr;

private:
    void DeleteImages();
    // A desktop rectangle in the main canvas's co-ordinates.
    CiRect ToCanvas(CiRect r) const;
    CCanvas *canvas_ = nullptr;
    uint8_t holding_ = 0;
};
