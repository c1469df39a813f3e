// Routes the run loop's input, heartbeats and repaints to the canvases and their element trees.
//
// Presses go to the topmost shown canvas under the pointer, then to the topmost element hit; the element
// that claims a press holds the pointer until the release. Keys go to the element that has keys and up
// through its parents, or, when none has them, to the shown elements of the front canvas, topmost first.
// A press that the children of a drag-source container decline starts the framework's element drag
// (docs/framework.md), which then follows the pointer until the release.
#pragma once

#include "kelvo/app/CUiDispatcher.h"
#include "kelvo/ui/CDragRecord.h"

#include <memory>
#include <vector>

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
    // True while a held press on a draggable element has moved far enough to drag.
    bool Dragging() const { return drag_ && drag_->started; }
    // A held press must move this far (pixels) before the drag starts.
    static constexpr int32_t kDragDistance = 3;

private:
    struct DragStart {
        CiRect rect;
        C2Vector relPos;
        bool positioned = false;
    };
    struct Drag {
        CElement *container = nullptr;
        C2iVector pressAt;
        int32_t button = 1;
        bool started = false;
        CDragRecord record;
        std::vector<DragStart> starts;
    };
    void BeginPress(CElement *child, C2iVector desktop, int32_t button);
    void StartDrag();
    void FollowPointer(C2iVector desktop);
    void Drop(C2iVector desktop);
    // The drop handlers under the desktop point, topmost first; dragged elements are left out.
    long TellDropHandlers(C2iVector desktop, bool untilTaken);

    std::unique_ptr<Drag> drag_;
    CElement *holder_ = nullptr;
    int32_t holderButton_ = 0;
    C2iVector lastPointer_;
};
