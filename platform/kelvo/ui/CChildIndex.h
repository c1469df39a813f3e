// Drawing elements with very many children cheaply: a grid of the children by place, and the mask that
// lets a child skip the pixels an opaque picture above it will cover anyway.
//
// An element with at least kThreshold children keeps the grid. Drawing an area then visits only the
// children the grid finds there, in drawing order (priority, then the order they took their priority),
// and marks each pixel with the topmost child whose opaque picture covers it: a child lower down draws
// nothing there, and a child lower than every mark is passed over. The result is the same picture the
// plain walk gives; tests compare the two (SetShortcuts).
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CElement;
class CImage;

// The pixels of the area being drawn that a child need not draw: those whose mark is above its place.
struct CDrawMask {
    const int32_t *marks = nullptr;   // one per pixel of area, row by row; -1 unmarked
    CiRect area;                      // in the destination's co-ordinates
    int32_t place = 0;                // the drawing child's place among the children found

    bool Hidden(int32_t x, int32_t y) const
    {
        return marks[size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)] > place;
    }
    // The mask in force for the content being drawn now, or null (draw every pixel).
    static const CDrawMask *Current();
    static void SetCurrent(const CDrawMask *mask);
};

class CChildIndex {
public:
    static constexpr size_t kThreshold = 256;
    static constexpr int32_t kCell = 32;

    explicit CChildIndex(CElement *owner);

    // The children's places changed: a child added, moved or taken away.
    void Add(CElement *child);
    void Remove(CElement *child);
    void Move(CElement *child) { Remove(child); Add(child); }

    // Draws the owner's children over the clip (destination co-ordinates; origin is where the owner's
    // local (0, 0) lands), as the plain walk in drawing order would.
    void DrawChildren(CImage &dest, const CiRect &clip, C2iVector origin);

    // Off: elements draw by the plain walk (tests compare the two).
    static void SetShortcuts(bool on);
    static bool Shortcuts();

private:
    CiRect Span(const CiRect &r) const;

    CElement *owner_;
    int32_t cols_ = 0, rows_ = 0;
    std::vector<std::vector<CElement *>> cells_;
    std::vector<CElement *> wide_;
    std::unordered_map<const CElement *, CiRect> spans_;   // cell span; an empty one for wide children
};
