// The scatter placer: chooses each import's cluster centre as far as it can from every earlier one.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>

class CElement;

class PebbleScatter {
public:
    static constexpr int kCandidates = 200;

    PebbleScatter() = default;
    ~PebbleScatter();
    PebbleScatter(const PebbleScatter &) = delete;
    PebbleScatter &operator=(const PebbleScatter &) = delete;

    // The used-point table and the area (0, 0, 1, 1); valid when the table was made.
    void Init(CElement *surface);
    // A spot in the area, recorded as used: uniform for the first, else the best of 200 candidates by
    // distance to the nearest used spot (the earlier of equals). 0, or 9 when the table cannot grow.
    long PickSpot(C2Vector &spot);
    // Deletes the table; the placer is no longer valid.
    void Clear();

    bool IsValid() const { return valid != 0; }
    size_t UsedCount() const { return used ? used->Count() : 0; }

    uint8_t valid = 0;
    CDynTable<C2Vector> *used = nullptr;
    CElement *surface = nullptr;
    // Fractions of the pebble surface's height and width.
    float top = 0, left = 0, bottom = 0, right = 0;
};

// The in room's placer (owned by whoever set it), or null.
PebbleScatter *InRoomScatter();
void SetInRoomScatter(PebbleScatter *scatter);
