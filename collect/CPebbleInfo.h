// A pebble's record: kind, image link, base size, scale, five layout memories and two placements, with
// its 176-byte stored form (little-endian, written field by field; docs/formats.md, "map room").
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"

#include <cstddef>
#include <cstdint>

class CElement;
class CImElement;
class CImLink;
class CStack;

// Pebble kinds. There is no kind 3; a new record has kind 0.
enum : int32_t { kPebblePicture = 1, kPebbleMovie = 2, kPebblePage = 4, kPebbleShow = 5, kPebbleOther = 6 };

// True for the kinds a pebble can have.
bool IsPebbleKind(int32_t kind);

// A rectangle of the layout memories and placements: relative x and y (fractions of the pebble surface's
// width and height), width and height in pixels.
struct CPebbleRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CPebbleRect &) const = default;
};

class CPebbleInfo : public CBaseObject {
public:
    static constexpr size_t kRecordBytes = 176;
    static constexpr int kSlots = 5;

    CPebbleInfo();
    ~CPebbleInfo() override;
    CPebbleInfo(const CPebbleInfo &) = delete;
    CPebbleInfo &operator=(const CPebbleInfo &) = delete;

    void SetLayoutRect(int slot, float x, float y, float width, float height);
    // Copies the slot out whether or not it is present; zeros for a slot outside 0 .. 4.
    void GetLayoutRect(int slot, C2Vector &position, C2Vector &size) const;
    void SetPlacement(float x, float y, float width, float height);
    // Nothing without an element.
    void CapturePlacement();
    void ApplyPlacement();
    // The element's placement now, as CapturePlacement would store it.
    CPebbleRect LivePlacement() const;

    // Pushes the record in one piece; 0 or the stack's code (also in err_).
    long Write(CStack &stack) const;
    // Pops a record; with drop set it is consumed and nothing changes. 0 or the stack's code (also in err_).
    long Read(CStack &stack, int32_t kind, uint8_t drop);

    // The stored bytes of the record as Write pushes them.
    void Encode(uint8_t (&bytes)[kRecordBytes]) const;

    // Records alive now (tests count frees with it).
    static long LiveCount();

    int32_t kind = 0;
    CImLink *link = nullptr;          // owned by the global image link table
    CImElement *element = nullptr;    // the pebble carrying the record; not owned
    int32_t shadowX = 0, shadowY = 0;
    uint32_t shadowSoftness = 0;      // the third shadow value
    int32_t baseWidth = 0, baseHeight = 0;
    float scale = 1.0f;
    CPebbleRect layouts[kSlots];
    CPebbleRect placement;
    CPebbleRect savedPlacement;
    uint8_t layoutPresent[kSlots] = {};

private:
    // The surface the element lies on: its parent, else the program's pebble surface.
    CElement *Surface() const;
};

// Bits of the stored presence word for slots 0 to 4 (bit 3 is never used).
uint32_t PebblePresenceBit(int slot);
