// The size a picture takes when fitted inside a box with its aspect kept.
#pragma once

#include "kelvo/core/Geometry.h"

#include <algorithm>
#include <cstdint>

// A box side of 0 or less puts no limit on that side. At least 1 x 1 for a picture that is not empty.
inline C2iVector FitInside(int32_t w, int32_t h, int32_t boxW, int32_t boxH)
{
    if (w <= 0 || h <= 0) return {0, 0};
    if (boxW <= 0 && boxH <= 0) return {w, h};
    // Compare w / h with boxW / boxH in integers: the side that binds decides the scale.
    bool widthBinds = boxH <= 0 || (boxW > 0 && int64_t(w) * boxH >= int64_t(h) * boxW);
    int64_t fw, fh;
    if (widthBinds) {
        fw = boxW;
        fh = (int64_t(h) * boxW + w / 2) / w;
    } else {
        fh = boxH;
        fw = (int64_t(w) * boxH + h / 2) / h;
    }
    return {int32_t(std::max<int64_t>(fw, 1)), int32_t(std::max<int64_t>(fh, 1))};
}
