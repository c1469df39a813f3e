// The background painter: its R250 generator, its checked picture, the tile guard and the shading.
#include "shell/CBackgroundPainter.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Seeds every pseudo-random draw in these tests. TestRand advances it, and Reseed puts it back to
// 1 and hands TestRand to the painter, so two paints that each follow a Reseed can be compared
// pixel by pixel.
uint32_t testRandState = 1;
int TestRand()
{
    // Unsigned arithmetic wraps modulo 2^32, which is defined behaviour; a signed state would
    // overflow. From state 1 the next state is 1103527590, so the first number returned is
    // 1103527590 / 65536 = 16838.
    testRandState = testRandState * 1103515245u + 12345u;
    return int((testRandState / 65536u) % 32768u);
}
// The state goes back to 1 before the painter receives TestRand, so numbers drawn while its table
// is filled start from the same point each time.
void Reseed()
{
    testRandState = 1;
    InitBackgroundRandom(TestRand);
}

// Unsigned, so callers cast to int before subtracting two greys.
uint32_t Grey(const CImage &p, int32_t x, int32_t y) { return p.At(x, y) & 0xff; }

class Painter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The painter keeps its state outside this fixture, so it is released before each test as
        // well as after it.
        ReleaseBackground();
        env = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/background.dat");
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        // CreateNamed fills the raw pointer and background then takes ownership. A failed ASSERT
        // returns early and leaves background null.
        ASSERT_EQ(CResBuilder::CreateNamed(env.get(), "ornashow background", built), kNoErr);
        background.reset(built);
    }
    void TearDown() override { ReleaseBackground(); }

    CImage Paint(CElement *element, int32_t w, int32_t h)
    {
        CImage dest(w, h);
        dest.ResetActiveArea();
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_EQ(PaintBackground(element, 0, dest), kNoErr);
        return dest;
    }

    // Declared before background so that it is destroyed after it: the element was built from this
    // environment.
    std::unique_ptr<CResourceEnv> env;
    CElement *built = nullptr;
    std::unique_ptr<CElement> background;
};

}  // namespace

TEST(PainterRandom, IndicesWalkTheTableAndWrap)
{
    Reseed();
    // 600 steps carry both indices past the end of the 250-word table twice. At step 147 j is (147
    // + 103) % 250 = 0, and at step 250 i is back at 0.
    for (int step = 0; step < 600; ++step) {
        const CR250State &s = BackgroundRandomState();
        EXPECT_EQ(s.i, uint32_t(step % 250));
        EXPECT_EQ(s.j, uint32_t((step + 103) % 250));
        BackgroundRandom();
    }
    Reseed();
    const CR250State &s = BackgroundRandomState();
    // The shift leaves exactly 1 only if bit 31 - k is set and all bits above it are clear. So
    // table[3] has its top bit set and table[220] equals 1, which keeps these 32 words linearly
    // independent.
    for (int k = 0; k < 32; ++k) EXPECT_EQ(s.table[7 * k + 3] >> (31 - k), 1u) << k;
}

TEST_F(Painter, MatchesTheCheckedPicture)
{
    Reseed();
    CImage painted = Paint(background.get(), 320, 240);
    const std::string fixture = std::string(VORN_SOURCE_DIR) + "/tests/fixtures/painter_background.png";
    // With the variable set, the fixture is rewritten first, and the comparison below then reads
    // back the picture just saved.
    if (std::getenv("VORN_WRITE_FIXTURES")) {
        // Written opaque so that it can be looked at; the painter leaves the top byte 0.
        CImage opaque = painted;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x) opaque.At(x, y) |= 0xff000000u;
        ASSERT_EQ(SavePng(fixture, opaque.Pixels(), 320, 240, 320 * 4), kNoErr);
    }
    CImage checked;
    ASSERT_EQ(LoadPng(fixture, checked), kNoErr);
    ASSERT_EQ(checked.Width(), 320);
    ASSERT_EQ(checked.Height(), 240);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            ASSERT_EQ(painted.At(x, y) & 0xffffff, checked.At(x, y) & 0xffffff) << x << ", " << y;
}

TEST_F(Painter, RepaintKeepsShadingWithANewDither)
{
    // No Reseed between the two paints: the second goes on from where the first left the
    // generator, which is what gives it another dither.
    CImage first = Paint(background.get(), 200, 150), second = Paint(background.get(), 200, 150);
    int differing = 0;
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            int a = int(Grey(first, x, y)), b = int(Grey(second, x, y));
            differing += a != b;
            // Pixels where either paint is at 8 or below are exempt from the limit of 3 but still
            // count as differing.
            if (a > 8 && b > 8) {
                EXPECT_LE(std::abs(a - b), 3) << x << ", " << y;
            }
        }
    EXPECT_GT(differing, 0);
}

TEST_F(Painter, SmallTileIsNeverRead)
{
    // Both elements use the same resource and differ only in the 16 by 16 image set on one of
    // them. Equal output from equal seeds shows that this image had no influence.
    auto plain = std::make_unique<CImElement>("ornashow background");
    plain->SetResource(env.get(), env->ElementDesc("ornashow background"));
    auto small = std::make_unique<CImElement>("ornashow background");
    small->SetResource(env.get(), env->ElementDesc("ornashow background"));
    small->AddSetImage(std::make_unique<CImage>(16, 16));
    small->SetImage(0, 0, 1, 1, 0);
    // Without an image in place the comparison below would hold trivially.
    ASSERT_NE(small->Image(), nullptr);
    Reseed();
    CImage withSmall = Paint(small.get(), 300, 300);
    Reseed();
    CImage without = Paint(plain.get(), 300, 300);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 300; ++x) ASSERT_EQ(withSmall.At(x, y), without.At(x, y)) << x << ", " << y;
}

TEST_F(Painter, TwoByTwoGradientBlendsAcrossTheCanvasAndItsMargins)
{
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vorn_painter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    uint32_t px[4] = {0xff000000, 0xffffffff, 0xff000000, 0xffffffff};  // black left, white right
    ASSERT_EQ(SavePng((dir / "g.png").string(), px, 2, 2, 8), kNoErr);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before CResourceEnv opens it.
    std::ofstream(dir / "g.dat") << R"({"format": "vorn-resources", "version": 1, "images": {"1009": "g.png"},
        "elements": {"bg": {"kind": "image", "name": "bg", "rect": [0, 0, 10, 100]}}})";
    CResourceEnv small((dir / "g.dat").string());
    ASSERT_TRUE(small.IsValid()) << small.Problem();
    CElement *e = nullptr;
    ASSERT_EQ(CResBuilder::CreateNamed(&small, "bg", e), kNoErr);
    std::unique_ptr<CElement> owned(e);
    CImage out = Paint(e, 100, 10);
    for (int32_t y = 0; y < 10; ++y) {
        // The two samples lie 75 columns apart from 25 left of the canvas; the right one holds beyond.
        EXPECT_NEAR(double(Grey(out, 0, y)), 255.0 * 25 / 75, 5.0);
        // With samples at columns -25 and 50, column 0 is 25/75 of the way to white, about 85, and
        // column 25 is 50/75, about 170. Column 99 lies past the right sample and stays white.
        EXPECT_NEAR(double(Grey(out, 25, y)), 255.0 * 50 / 75, 5.0);
        EXPECT_GE(Grey(out, 99, y), 250u);
        // The dither may make a column up to 4 darker than its left neighbour. Adding 4 on the
        // left avoids an unsigned subtraction that could wrap below zero.
        for (int32_t x = 1; x < 100; ++x) EXPECT_GE(Grey(out, x, y) + 4, Grey(out, x - 1, y)) << x;
    }
    fs::remove_all(dir);
}

TEST_F(Painter, MissingGradientPaintsNothingAndIsTriedAgain)
{
    // An element without a resource gives the painter no gradient to load. The known fill colour
    // shows that the failed call left the pixels alone, and the later calls show that the failure
    // is not remembered.
    CImElement stray("stray");
    CImage dest(10, 10);
    dest.SetIVs(CImVector(255, 1, 2, 3));
    dest.ResetActiveArea();
    EXPECT_EQ(PaintBackground(&stray, 0, dest), kErrResource);
    EXPECT_EQ(dest.At(5, 5), 0xff010203u);
    EXPECT_EQ(PaintBackground(background.get(), 1, dest), kNoErr) << "skip loads but paints nothing";
    EXPECT_EQ(dest.At(5, 5), 0xff010203u);
    EXPECT_EQ(PaintBackground(background.get(), 0, dest), kNoErr);
    EXPECT_NE(dest.At(5, 5), 0xff010203u);
}
