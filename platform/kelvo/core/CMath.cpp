#include "kelvo/core/CMath.h"

#include <cmath>
#include <cstring>

CMath::State CMath::gs = CMath::kInitialState;

uint32_t CMath::noise32(State &state)
{
    // A Weyl step through a mixing function: every state, 0 included, gives a full-period sequence.
    state += 0x9E3779B9u;
    uint32_t z = state;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

uint32_t CMath::randomu_(State &state) { return noise32(state); }

float CMath::UnitFraction(State &state)
{
    uint32_t bits = 0x3F800000u | (randomu_(state) & 0x007FFFFFu);
    float f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

float CMath::sqrt_(float x) { return std::sqrt(x); }

float CMath::log2_(float x) { return std::log2(x); }

uint32_t CMath::isqrt_(uint32_t x)
{
    uint32_t r = uint32_t(std::sqrt(double(x)));
    // Double precision is exact enough here, but guard the boundaries anyway.
    while (uint64_t(r) * r > x) --r;
    while (uint64_t(r + 1) * (r + 1) <= x) ++r;
    return r;
}
