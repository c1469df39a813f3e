#include "kelvo/gfx/PixelRows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The kernels this processor can run, the plain one first.
std::vector<std::string> Kernels()
{
    std::vector<std::string> all;
    const std::string was = PixelRows::Kernel();
    for (const char *k : {"plain", "sse2", "avx2", "avx512"})
        if (PixelRows::UseKernel(k)) all.push_back(k);
    PixelRows::UseKernel(was.c_str());
    return all;
}

uint8_t Byte(uint32_t p, int i) { return uint8_t(p >> (8 * i)); }

// The blend as the transitions define it, byte by byte.
uint32_t Expected(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= uint32_t((Byte(a, i) * (256 - w) + Byte(b, i) * w) >> 8) << (8 * i);
    return out;
}

class PixelRowsTest : public ::testing::Test {
protected:
    void TearDown() override { PixelRows::UseKernel(best_.c_str()); }
    std::string best_ = PixelRows::Kernel();
};

// Every kernel against the definition: lengths around each vector width (the tails), rows that start off
// the vector alignment, the weights at and next to the ends, and a row written over one of its inputs.
TEST_F(PixelRowsTest, EveryKernelBlendsAsDefined)
{
    std::mt19937 rng(7);
    std::vector<uint32_t> a(700), b(700);
    for (auto &p : a) p = rng();
    for (auto &p : b) p = rng();
    a[3] = 0xFFFFFFFFu;
    b[3] = 0;
    for (const std::string &k : Kernels()) {
        ASSERT_TRUE(PixelRows::UseKernel(k.c_str()));
        for (size_t n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 47, 640}) {
            for (size_t offset : {0, 1, 3}) {
                for (uint32_t w : {0u, 1u, 127u, 128u, 255u, 256u}) {
                    std::vector<uint32_t> out(n + 2, 0x5A5A5A5Au);
                    PixelRows::Blend(a.data() + offset, b.data() + offset, out.data() + 1, n, w);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(out[i + 1], Expected(a[offset + i], b[offset + i], w))
                            << k << " n " << n << " offset " << offset << " w " << w << " pixel " << i;
                    // Nothing is written past either end.
                    EXPECT_EQ(out[0], 0x5A5A5A5Au) << k;
                    EXPECT_EQ(out[n + 1], 0x5A5A5A5Au) << k;

                    std::vector<uint32_t> inPlace(a.begin() + long(offset), a.begin() + long(offset + n));
                    PixelRows::Blend(inPlace.data(), b.data() + offset, inPlace.data(), n, w);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(inPlace[i], Expected(a[offset + i], b[offset + i], w)) << k << " in place, n " << n;
                }
            }
        }
    }
}

TEST_F(PixelRowsTest, EveryKernelCopiesOpaque)
{
    std::mt19937 rng(9);
    std::vector<uint32_t> from(700);
    for (auto &p : from) p = rng() & 0x7FFFFFFFu;
    for (const std::string &k : Kernels()) {
        ASSERT_TRUE(PixelRows::UseKernel(k.c_str()));
        for (size_t n : {0, 1, 5, 8, 15, 16, 17, 31, 32, 33, 63, 640}) {
            std::vector<uint32_t> to(n + 2, 0x12345678u);
            PixelRows::CopyOpaque(from.data() + 1, to.data() + 1, n);
            for (size_t i = 0; i < n; ++i) ASSERT_EQ(to[i + 1], from[i + 1] | 0xFF000000u) << k << " n " << n;
            EXPECT_EQ(to[0], 0x12345678u) << k;
            EXPECT_EQ(to[n + 1], 0x12345678u) << k;
        }
    }
}

TEST_F(PixelRowsTest, AKernelTheProcessorLacksIsRefused)
{
    EXPECT_FALSE(PixelRows::UseKernel("mmx"));
    EXPECT_EQ(PixelRows::Kernel(), best_);
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2, so the program never falls to the plain loops there.
    EXPECT_NE(best_, "plain");
#endif
}

}  // namespace
