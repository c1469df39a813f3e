// Small pieces the text effects dialog's files share: the page text layer's elements as a list that
// survives changes to the layer, the layout scale of a page, effect names, the elements' positioners and
// the floater of the map room.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/ui/CElement.h"
#include "shell/kit/CUndoData.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace TextFxParts {

inline std::vector<CElement *> Elements(CElement *layer)
{
    return layer ? std::vector<CElement *>(layer->Children()) : std::vector<CElement *>();
}

// Text is laid out for the 640 x 480 presentation area and scaled to the picture that shows it.
inline C2Vector PageScale(int32_t width, int32_t height)
{
    return C2Vector{float(width) / 640.0f, float(height) / 480.0f};
}

// Undo becomes redo and redo undo.
inline void FlipUndoFlags(CUndoData *record)
{
    if (record->canUndo) {
        record->canUndo = 0;
        record->canRedo = 1;
    } else if (record->canRedo) {
        record->canRedo = 0;
        record->canUndo = 1;
    }
}

// An effect name into a record's name field; none is "No Animation".
inline void CopyName(char (&to)[64], const char *from)
{
    std::snprintf(to, sizeof to, "%s", from && *from ? from : "No Animation");
}

// The positioner every text element is placed by.
inline CPositioner &PositionerOf(CElement *e)
{
    if (!e->Positioner()) e->SetPositioner(CPositioner());
    return *e->Positioner();
}

// "floater" below "map room": 0, 6 without an element system, 14 when either is missing.
long FindFloater(CElement *&floater, CElement **map = nullptr);

} // namespace TextFxParts
