// The program's own random generator: four lagged taps into a fixed word table mixed into a running sum.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>

class CRandSeed : public CBaseObject {
public:
    static constexpr int kTableWords = 61;

    // State 0 and every tap 0, as the engine's own instance starts.
    CRandSeed();
    ~CRandSeed() override;

    void Seed(uint32_t n);

    uint32_t State() const { return state_; }
    // Tap 1 in the top byte down to tap 4 in the low byte; each a byte offset into the table.
    uint32_t Taps() const { return taps_; }
    // Byte offset of tap 1 .. 4.
    uint32_t Tap(int which) const { return (taps_ >> (8 * (4 - which))) & 0xFFu; }

    // The fixed words the taps read; the engine's other random helpers share them.
    static const uint32_t *Table();

    // The one way the generator advances; gives the new state.
    uint32_t Step();

private:
    uint32_t state_ = 0;
    uint32_t taps_ = 0;
};

// The engine's one generator: never seeded, so its sequence is the same in every run.
CRandSeed &GlobalRandSeed();

// One step of the generator: the new 32-bit state, a uniform draw.
uint32_t NextPlacementRandom(CRandSeed *generator);

// One step, then mean +- spread x sqrt(-ln u) with u from the new state.
float RandomNormal(float mean, float spread, CRandSeed *generator);

// The value RandomNormal gives for a state that has just been reached.
float NormalFromState(float mean, float spread, uint32_t state);
