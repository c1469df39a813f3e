// Where an element sits in its parent: a relative point, anchors, a pixel offset and a relative or pixel size.
#pragma once

#include "kelvo/core/Geometry.h"

// x = relPos.x * W + anchor.x * (W - w) + offset.x (the same for y), W the parent's width and w the element's.
// The element's width is relSize.x * W when relSize.x > 0, else size.x when size.x > 0, else its own width.
// Scales multiply the resulting width and height; the further pair is kept for callers and never read.
struct CPositioner {
    C2Vector relPos;
    C2Vector offset;
    C2Vector relSize;
    C2Vector size;
    C2Vector anchor;
    C2Vector scale{1.0f, 1.0f};
    C2Vector further;

    // The pixel offset, as the callers set it.
    void C2Vector_(const C2Vector &v) { offset = v; }
    C2Vector &Vector() { return offset; }

    // The element's rectangle in its parent's co-ordinates, from its current one and the parent's size.
    CiRect Place(const CiRect &current, int32_t parentW, int32_t parentH) const;
};
