// The program's rand: the C library's contract and sequence, and a source a test puts in its place.
#include "os/ProgramRand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ProgramRand, DrawsTheCSequenceAndGoesOnWhereItStoppedAfterAnotherSource)
{
    // Never seeded: the standard's own generator from state 1, whatever this process drew before.
    uint32_t state = 1;
    auto reference = [&state] {
        state = state * 1103515245u + 12345u;
        return int((state / 65536u) % 32768u);
    };
    std::vector<int> drawn;
    for (int i = 0; i < 1000; ++i) drawn.push_back(ProgramRand());
    EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.begin() + 3), (std::vector<int>{16838, 5758, 10113}));
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(drawn[i], reference()) << i;
        ASSERT_GE(drawn[i], 0);
        ASSERT_LE(drawn[i], 32767);
    }
    SetRandSource([] { return 7; });
    EXPECT_EQ(ProgramRand(), 7);
    EXPECT_EQ(ProgramRand(), 7);
    SetRandSource(nullptr);
    EXPECT_EQ(ProgramRand(), reference());
}

} // namespace
