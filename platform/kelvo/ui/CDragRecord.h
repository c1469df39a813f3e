// The framework's element drag: what a container offers for dragging, and the record drop handlers get.
//
// Children of a container that has a drag source can be dragged (docs/framework.md, "Element drag and
// drop"): a press the children's own handlers decline selects, and a held press that moves drags the
// selected children, which follow the pointer. Drop handlers of the elements under the pointer get the
// record when the drag starts (phase 0) and when it ends with a drop (phase 2).
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstdint>
#include <vector>

class CElement;

// One dragged element: the element, its parent when the drag started, and whether a handler took it.
struct CDragItem {
    CElement *element = nullptr;
    CElement *startParent = nullptr;
    uint8_t taken = 0;
};

struct CDragRecord {
    enum : uint32_t { kPebbleKind = 0x70656262 };   // 'pebb'
    enum : int32_t { kPhaseStart = 0, kPhaseDrop = 2 };

    uint32_t kind = 0;
    int32_t subtype = 0;
    int32_t phase = kPhaseStart;
    // The word after the phase: the number of dragged items, so never 0 for a real drag.
    intptr_t further = 0;
    // The container the drag began in.
    CElement *source = nullptr;
    std::vector<CDragItem> items;
};

// A drop handler: target is the element it is installed on, point is in target's local co-ordinates.
// Reporting an element in *dropElement takes the drop; no handler further down is asked then.
using CElDropProc = long (*)(CElement *target, CElement **dropElement, C2iVector point, CDragRecord &record);

// What a container offers: the record's kind and subtype, and the two operations through which the
// framework changes the selection (null: it sets state 0 itself).
struct CDragSource {
    uint32_t kind = 0;
    int32_t subtype = 0;
    void (*selectNone)(CElement *container) = nullptr;
    void (*select)(CElement *container, CElement *child) = nullptr;
};
