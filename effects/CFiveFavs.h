// A row of five favourite dots in a corner of the animate room, one row per kind of effect ("text fx",
// "sound fx", "in trans", "out trans"): a press applies the dot's favourite, or, while the kind's effect
// dialog is open, goes to the dialog.
//
// A dot's picture is its state: 0 marked (the current favourite), 1 empty, 2 plain (a stored favourite).
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/ui/CElement.h"

#include <cstdint>

class CImElement;

class CFiveFavs : public CBaseObject {
public:
    enum : int32_t { kMarked = 0, kEmpty = 1, kPlain = 2 };
    static constexpr int32_t kDots = 5;

    CFiveFavs();
    ~CFiveFavs() override;
    CFiveFavs(const CFiveFavs &) = delete;
    CFiveFavs &operator=(const CFiveFavs &) = delete;

    // Finds the kind's five dots in the animate room and takes their presses. 0, 6 without an element
    // system, 14 for a missing element or a kind that is not one of the four.
    long Setup(const char *kind);
    // The current dot shows plain; it stays current.
    void UnmarkCurrent();
    // The old current dot shows plain, dot i marked, and i becomes current.
    void SetCurrent(long i);
    // What a press on one of the dots does (FavouriteDotPress calls it).
    long ClickDot(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event);

    CImElement *Dot(long i) const { return i >= 0 && i < kDots ? dots[i] : nullptr; }
    // The state the dot shows, or -1 without the dot.
    int32_t DotState(long i) const;
    void ShowDot(long i, int32_t state);

    char kind[16] = {};
    CImElement *dots[kDots] = {};
    int32_t current = -1;
    int32_t dialogMode = 0;
    // Called after a dot press that no dialog took; set by the room.
    CElButtonProc picked = nullptr;
    // While set, every dot press goes here instead; set by an open effect dialog.
    CElButtonProc overrideHandler = nullptr;
};

// The dots' press handler: the row in the dot's user data 1, when it is valid.
long FavouriteDotPress(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event);
