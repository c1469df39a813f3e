/*
 * Checks the placement generator against values worked out by hand: how a seed turns into four
 * packed taps, what a step does to the taps and the running sum, how long the taps take to repeat,
 * and how a state becomes a normal value. A tap is a byte offset into a table of 32-bit words, so
 * it is four times a word index. Mix recomputes a step's contribution from such indices, which
 * lets the tests predict a state without calling the code under test.
 */
#include "engine/common/CRandSeed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>

namespace {

// Takes word indices, not the byte offsets that Tap returns: tap 184 is index 46.
uint32_t Mix(uint32_t t1, uint32_t t2, uint32_t t3, uint32_t t4)
{
    const uint32_t *w = CRandSeed::Table();
    return std::rotl(w[t3], 3) ^ std::rotl(w[t2], 2) ^ w[t4] ^ std::rotl(w[t1], 1);
}

} // namespace

TEST(RandomGenerator, SeedPacksTapOneInTheTopByte)
{
    CRandSeed g;
    const uint32_t n = 1000;  // 1000 mod 47, 53, 59, 61 = 13, 46, 56, 24
    g.Seed(n);
    EXPECT_EQ(g.State(), n);
    // Each remainder is stored times 4: 13, 46, 56 and 24 become 52, 184, 224 and 96.
    EXPECT_EQ(g.Taps(), (52u << 24) | (184u << 16) | (224u << 8) | 96u);
    EXPECT_EQ(g.Tap(1), 52u);
    EXPECT_EQ(g.Tap(4), 96u);
}

TEST(RandomGenerator, FirstStepFromSeedZeroReadsTheWrappedWords)
{
    CRandSeed g;
    g.Seed(0);
    EXPECT_EQ(g.Taps(), 0u);
    uint32_t v = NextPlacementRandom(&g);
    // The indices step back by 1, 3, 6 and 7 modulo 47, 53, 59 and 61, so from 0 they wrap to 46,
    // 50, 53 and 54. The next step gives 45, 47, 47 and 47.
    EXPECT_EQ(v, Mix(46, 50, 53, 54));
    EXPECT_EQ(g.State(), v);
    EXPECT_EQ(g.Taps(), (184u << 24) | (200u << 16) | (212u << 8) | 216u);
    // The second step adds to the running sum rather than replacing it.
    EXPECT_EQ(NextPlacementRandom(&g), v + Mix(45, 47, 47, 47));
}

TEST(RandomGenerator, TapsStayInsideTheirRangesAndCycleWithPrimePeriods)
{
    CRandSeed g;
    g.Seed(0xDEADBEEFu);
    const uint32_t start = g.Taps();
    // Four times 47, 53, 59 and 61.
    const uint32_t limits[4] = {188, 212, 236, 244};
    std::set<uint32_t> tap1;
    for (int i = 0; i < 61 * 3; ++i) {
        NextPlacementRandom(&g);
        for (int t = 1; t <= 4; ++t) {
            ASSERT_EQ(g.Tap(t) % 4, 0u);
            ASSERT_LT(g.Tap(t), limits[t - 1]);
        }
        tap1.insert(g.Tap(1));
    }
    EXPECT_EQ(tap1.size(), 47u);

    CRandSeed h;
    h.Seed(0xDEADBEEFu);
    const long period = 47L * 53 * 59 * 61;
    for (long i = 1; i <= period; ++i) {
        NextPlacementRandom(&h);
        // After 47 x 53 x 59 steps the first three taps are back at their start, but the fourth is
        // not.
        if (i == period / 61) {
            EXPECT_NE(h.Taps(), start);
        }
    }
    EXPECT_EQ(h.Taps(), start);
}

TEST(RandomGenerator, RandomNormalAdvancesByTheSameStepAsTheUniformDraw)
{
    CRandSeed a, b;
    a.Seed(77);
    b.Seed(77);
    for (int i = 0; i < 20; ++i) {
        float v = RandomNormal(10.0f, 2.0f, &a);
        uint32_t s = NextPlacementRandom(&b);
        ASSERT_EQ(a.State(), s);
        ASSERT_EQ(v, NormalFromState(10.0f, 2.0f, s));
    }
}

TEST(RandomGenerator, NormalValueFromState)
{
    // Low 23 bits 0: u = 1, so exactly the mean whichever the sign.
    EXPECT_EQ(NormalFromState(5.0f, 3.0f, 0x00000000u), 5.0f);
    // Bit 23 is set here too and must not count as part of the mantissa.
    EXPECT_EQ(NormalFromState(5.0f, 3.0f, 0x80800000u), 5.0f);

    // The largest distance is spread x sqrt(23 ln 2), about 3.99 x spread.
    const float far = 3.0f * std::sqrt(23.0f * std::log(2.0f));
    EXPECT_NEAR(NormalFromState(5.0f, 3.0f, 0x007FFFFFu), 5.0f - far, 1e-4);
    EXPECT_NEAR(NormalFromState(5.0f, 3.0f, 0xFFFFFFFFu), 5.0f + far, 1e-4);

    // Half the mantissa range: u = 0.5, s = sqrt(ln 2); a negative state goes above the mean.
    const float half = std::sqrt(std::log(2.0f));
    EXPECT_NEAR(NormalFromState(0.0f, 1.0f, 0x00400000u), -half, 1e-5);
    EXPECT_NEAR(NormalFromState(0.0f, 1.0f, 0x80400000u), half, 1e-5);
}

TEST(RandomGenerator, GlobalInstanceStartsUnseededAndNullIsHarmless)
{
    CRandSeed fresh;
    EXPECT_EQ(fresh.State(), 0u);
    EXPECT_EQ(fresh.Taps(), 0u);
    EXPECT_TRUE(fresh.IsValid());
    CRandSeed &global = GlobalRandSeed();
    EXPECT_EQ(&global, &GlobalRandSeed());
    EXPECT_EQ(NextPlacementRandom(nullptr), 0u);
    EXPECT_EQ(RandomNormal(4.0f, 1.0f, nullptr), 4.0f);
}
