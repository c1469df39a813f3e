#include "engine/common/CRandSeed.h"

#include "kelvo/core/CMath.h"

#include <bit>
#include <cstring>

namespace {

// Any fixed words serve: they only pick which sequence the generator runs through.
constexpr uint32_t kWords[CRandSeed::kTableWords] = {
    0xECFF257Bu, 0xCDA91C79u, 0x993D3877u, 0x5D846BDDu, 0x9F7D82B4u, 0xEA39C687u,
    0x5C9DE75Du, 0x08608EF0u, 0xCEC4C4A8u, 0xF7207843u, 0x46656B70u, 0xD43B711Eu,
    0xCEAAD9ECu, 0x1BF9F49Bu, 0x1EA74158u, 0x4B9FF202u, 0xB063AA3Cu, 0xEBA17C48u,
    0x29B38768u, 0x0BDE52F8u, 0x2685B08Bu, 0xD65EB9D1u, 0xAA05ECBBu, 0x1DD8E438u,
    0xD6C645D1u, 0xDF6FFD88u, 0x18737DA0u, 0x314953BFu, 0x31681B73u, 0x8DA4D62Fu,
    0xB054A5B5u, 0x36EFB9B0u, 0x30B22F7Fu, 0xA6167454u, 0xB0420019u, 0xEDF42312u,
    0xAD0F0692u, 0xF2096197u, 0x1A6D156Du, 0x85235CCFu, 0x99CC4F24u, 0xDA664873u,
    0x9D9584BEu, 0x19C690D6u, 0xBF62B5DEu, 0x4E9F0D32u, 0x50F5FA31u, 0xD111FA72u,
    0x3B1392E0u, 0x44E57885u, 0x257F1070u, 0x7F32168Au, 0x520DD870u, 0x6105DB62u,
    0x3FFCC034u, 0x696DC949u, 0x503F3EA8u, 0x825F5CF7u, 0xB863BBB4u, 0xD74B0B3Du,
    0x7B48B2B0u,
};

// Byte offsets step back by 1, 3, 6 and 7 words in cycles of 47, 53, 59 and 61 words; the cycle
// lengths are prime, so the mixes repeat only after their product.
int32_t StepBack(int32_t offset, int32_t by, int32_t cycle)
{
    offset -= by;
    return offset < 0 ? offset + cycle : offset;
}

uint32_t Word(uint32_t offset) { return kWords[offset / 4]; }

} // namespace

CRandSeed::CRandSeed() { valid = 1; }

CRandSeed::~CRandSeed() { valid = 0; }

void CRandSeed::Seed(uint32_t n)
{
    state_ = n;
    taps_ = (4 * (n % 47)) << 24 | (4 * (n % 53)) << 16 | (4 * (n % 59)) << 8 | 4 * (n % 61);
}

const uint32_t *CRandSeed::Table() { return kWords; }

uint32_t CRandSeed::Step()
{
    uint32_t t1 = StepBack(int32_t(Tap(1)), 4, 188);
    uint32_t t2 = StepBack(int32_t(Tap(2)), 12, 212);
    uint32_t t3 = StepBack(int32_t(Tap(3)), 24, 236);
    uint32_t t4 = StepBack(int32_t(Tap(4)), 28, 244);
    uint32_t mix = std::rotl(Word(t3), 3) ^ std::rotl(Word(t2), 2) ^ Word(t4) ^ std::rotl(Word(t1), 1);
    state_ += mix;
    taps_ = t1 << 24 | t2 << 16 | t3 << 8 | t4;
    return state_;
}

CRandSeed &GlobalRandSeed()
{
    // Made on first use, so callers in other start-up code never see it unconstructed.
    static CRandSeed global;
    return global;
}

uint32_t NextPlacementRandom(CRandSeed *generator) { return generator ? generator->Step() : 0; }

float NormalFromState(float mean, float spread, uint32_t state)
{
    // 1.0's exponent over the low 23 bits is x in [1, 2), so u = 2 - x lies in (0, 1].
    uint32_t bits = 0x3F800000u | (state & 0x007FFFFFu);
    float x;
    std::memcpy(&x, &bits, 4);
    float u = 2.0f - x;
    float s = CMath::sqrt_(CMath::log2_(u) * -0.6931472f);
    return int32_t(state) < 0 ? mean + spread * s : mean - spread * s;
}

float RandomNormal(float mean, float spread, CRandSeed *generator)
{
    if (!generator) return mean;
    return NormalFromState(mean, spread, generator->Step());
}
