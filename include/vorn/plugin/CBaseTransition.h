// The transition object a transition plug-in makes, the update list it fills and its two entry points.
//
// Sections: the update entry; CBaseTransition; the entry points of both forms; DeleteAndClear.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"

#include <cstddef>
#include <cstdint>

class CImage;

// One step of drawing: copy a rectangle of a source to the screen, or paint a rectangle with a colour.
// Ten native 32-bit words, in this order; a kind outside 0 .. 3 ends the list.
struct STransUpdate {
    enum : int32_t { kOutput = 0, kFrom = 1, kTo = 2, kSolid = 3, kEnd = -1 };
    int32_t kind;
    CiRect source;       // for kSolid: the rectangle to paint
    CiRect destination;  // relative to the output picture's screen position
    int32_t colour;      // 0x00RRGGBB, for kSolid
};
static_assert(sizeof(STransUpdate) == 40);
static_assert(offsetof(STransUpdate, source) == 4 && offsetof(STransUpdate, destination) == 20 &&
              offsetof(STransUpdate, colour) == 36);

using CTransUpdateTable = CDynTable<STransUpdate>;

// A transition between two pictures. SetTime(t) draws the state at t (0 all "from", 1 all "to") into the
// output picture wherever it likes, and leaves in `updates` what the host must bring to the screen.
class CBaseTransition {
public:
    CBaseTransition(CImage *output_, CImage *from_, CImage *to_, float seconds)
        : baseDuration(seconds), output(output_), from(from_), to(to_) {}
    virtual ~CBaseTransition() = default;
    virtual void SetTime(float t) = 0;

    CBaseTransition(const CBaseTransition &) = delete;
    CBaseTransition &operator=(const CBaseTransition &) = delete;

    uint32_t reserved = 0;
    float baseDuration;             // seconds at speed 0.5 x 0.8; the host scales it by the speed
    CImage *output;
    CImage *from;
    CImage *to;
    CTransUpdateTable *updates = nullptr;   // owned by the object
    uint8_t valid = 0;                      // non-zero once the object is complete
};

// Authoring form: "TransList_" and "Constructor_"; player form: "TransList" and "Constructor".
using TransListProc = const char *(*)();
using TransConstructorProc = CBaseTransition *(*)(char *name, CImage *output, CImage *from, CImage *to);

// Deletes a plug-in object through its own virtual destructor and clears the caller's pointer.
template <typename T>
void DeleteAndClear(T **object) {
    if (object && *object) {
        delete *object;
        *object = nullptr;
    }
}
