// Routes the run loop's input, heartbeats and repaints to the canvases and their element trees.
//
// Presses go to the topmost shown canvas under the pointer, then to the topmost element hit; the element
// that claims a press holds the pointer until the release. Keys go to the element that has keys and up
// through its parents, or, when none has them, to the shown elements of the front canvas, topmost first.
#pragma once

#include "kelvo/app/CUiDispatcher.h"

class CCanvas;
class CElement;

class CUiRouter : public CUiDispatcher {
public:
    static CUiRouter &Get();
    // Registers the router with the run loop (once, when the first canvas is made).
    static void Install();

    bool DeliverPointer(const BackendEvent &event) override;
    bool DeliverKey(CKeyEvent &key, const CPlatformEvent &event) override;
    void RunHeartbeats() override;
    void RepaintAndPresent() override;

    // The element that holds the pointer after claiming a press, or null.
    CElement *PointerHolder() const;
    // The topmost shown canvas containing the desktop point, or null.
    static CCanvas *CanvasAt(C2iVector desktop);

private:
    CElement *holder_ = nullptr;
    int32_t holderButton_ = 0;
    C2iVector lastPointer_;
};
