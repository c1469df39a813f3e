// The framework's maths helpers and its global random generator, deterministic from program start.
#pragma once

#include <cstdint>

class CMath {
public:
    using State = uint32_t;

    // The global generator state; the same sequence every run unless a test reseeds it.
    static State gs;
    static constexpr State kInitialState = 0x2545F491u;
    static void Seed(State value) { gs = value; }

    // One step of the generator: a uniform 32-bit value.
    static uint32_t noise32(State &state);
    // The same step; callers take the low 23 bits as a mantissa for a fraction in [0, 1).
    static uint32_t randomu_(State &state);
    // A fraction in [0, 1) from one step.
    static float UnitFraction(State &state);

    static float sqrt_(float x);
    static float log2_(float x);
    // Floor of the square root; 0 for 0.
    static uint32_t isqrt_(uint32_t x);
};
