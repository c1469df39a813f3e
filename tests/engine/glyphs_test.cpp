// Glyph rendering: 4 x 4 coverage into alpha, measuring, clipping and font failures.
#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTextOffscreen.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "os/CMonoBitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One scan is shared by the suite. The renderers get the scanner through their constructor, not
// through a global, and are local to each test, so they are gone before it is deleted.
class GlyphsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scanner = new CFontScanner();
        ASSERT_EQ(scanner->ScanFonts(), kNoErr);
    }
    static void TearDownTestSuite() { delete scanner; }
    CTextInfo Sans(int32_t size)
    {
        CTextInfo s;
        s.SetFaceName("DejaVu Sans");
        // The renderer picks the font by this index, so it is looked up by name here and not
        // assumed.
        s.fontIndex = int32_t(scanner->FindFace("DejaVu Sans"));
        s.size = size;
        return s;
    }
    static CFontScanner *scanner;
};
CFontScanner *GlyphsTest::scanner = nullptr;

// Sets `bits` of the 16 in target pixel px's 4 x 4 cell (row k), row by row.
void Cover(vornos::CMonoBitmap &bm, int32_t px, int32_t k, int bits)
{
    // Bits fill the cell from its top left: 8 bits in cell 1 of row 0 set columns 4 to 7 of bitmap
    // rows 0 and 1.
    for (int i = 0; i < bits; ++i) bm.SetBit(4 * px + i % 4, 4 * k + i / 4);
}

} // namespace

TEST_F(GlyphsTest, CoverageBecomesAlphaAndLeavesColourAlone)
{
    CTextOffscreen r(scanner);
    ASSERT_TRUE(r.IsValid());
    CImage target(8, 2);
    target.SetIVs(CImVector(0x12, 0x30, 0x40, 0x50));
    ASSERT_EQ(r.SetTarget(&target), kNoErr);
    ASSERT_EQ(r.Bitmap()->Width(), 32);
    ASSERT_EQ(r.Bitmap()->Height(), 8);
    struct Cell { int32_t px, k; int bits; uint32_t alpha; };
    // Alpha is bits * 255 / 16, cut down: 8 gives 127, 4 gives 63, 1 gives 15. That 15 replaces
    // the larger 0x12 (18) already there, so coverage overwrites alpha instead of keeping the
    // maximum. A cell without bits keeps its old alpha.
    const Cell cells[] = {{0, 0, 16, 255}, {1, 0, 8, 127}, {2, 0, 1, 15}, {3, 0, 0, 0x12}, {7, 1, 4, 63}};
    for (const Cell &c : cells) Cover(*r.Bitmap(), c.px, c.k, c.bits);
    ASSERT_EQ(r.ResolveAlpha(1.0f), kNoErr);
    for (const Cell &c : cells) {
        EXPECT_EQ(target.At(c.px, c.k) >> 24, c.alpha) << c.px << "," << c.k;
        EXPECT_EQ(target.At(c.px, c.k) & 0xffffffu, 0x304050u);
    }
    EXPECT_EQ(target.At(0, 1) >> 24, 0x12u);

    // Resolving does not clear the bitmap, so the same bits are resolved again at half opacity:
    // 255 * 0.5 is cut down to 127.
    target.SetIVsA(0);
    ASSERT_EQ(r.ResolveAlpha(0.5f), kNoErr);
    EXPECT_EQ(target.At(0, 0) >> 24, 127u);
}

TEST_F(GlyphsTest, MeasuresAndDrawsAtFourTimesTheSize)
{
    CTextOffscreen r(scanner);
    CImage target(320, 40);
    ASSERT_EQ(r.SetTarget(&target), kNoErr);
    // Starting from -1 shows that measuring an empty string really writes the zeros.
    int32_t w = -1, h = -1;
    ASSERT_EQ(r.MeasureText(w, h, "", Sans(24)), kNoErr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    ASSERT_EQ(r.DrawText("", 0, 40, Sans(24), 0, 1), kNoErr);
    EXPECT_EQ(r.Bitmap()->CountSetBits(), 0u);

    int32_t wa = 0, ha = 0, wab = 0, hab = 0;
    ASSERT_EQ(r.MeasureText(wa, ha, "A", Sans(24)), kNoErr);
    ASSERT_EQ(r.MeasureText(wab, hab, "AB", Sans(24)), kNoErr);
    EXPECT_GT(wa, 10);
    EXPECT_GE(ha, 24);
    // The height comes from the font and not from the letters, so a longer string only grows in
    // width.
    EXPECT_EQ(hab, ha);
    EXPECT_GT(wab, wa);

    ASSERT_EQ(r.DrawText("A", 0, float(ha), Sans(24), 0, 1), kNoErr);
    ASSERT_EQ(r.ResolveAlpha(1.0f), kNoErr);
    int32_t right = -1, full = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 320; ++x)
            if (target.At(x, y) >> 24) {
                right = std::max(right, x);
                full += (target.At(x, y) >> 24) == 255;
            }
    // Some pixels must be fully covered, not just the soft edges.
    EXPECT_GT(full, 20);
    // Measurements are in target pixels, not in those of the four times larger bitmap, so the ink
    // may pass the measured width by one pixel at most.
    EXPECT_LE(right, wa + 1);

    // Bold measures wider; a font the table does not have gives 9.
    CTextInfo bold = Sans(24);
    bold.bold = 1;
    int32_t wb = 0, hb = 0;
    ASSERT_EQ(r.MeasureText(wb, hb, "AAAA", bold), kNoErr);
    EXPECT_GT(wb, 4 * wa);
    CTextInfo missing = Sans(24);
    missing.fontIndex = 100000;
    EXPECT_EQ(r.MeasureText(w, h, "A", missing), kErrMemory);
    EXPECT_EQ(r.DrawText("A", 0, 10, missing, 0, 1), kErrMemory);
}

TEST_F(GlyphsTest, CellsLargerThanTheBitmapAreClipped)
{
    CTextOffscreen r(scanner);
    CImage tiny(2, 2);
    ASSERT_EQ(r.SetTarget(&tiny), kNoErr);
    // The bitmap is only 8 x 8 here. The first letter starts left of it and still leaves some bits
    // inside; the second lies far beyond the int32_t range and must neither fail nor disturb them.
    ASSERT_EQ(r.DrawText("L", -25.0f, 50, Sans(200), 0, 1), kNoErr);
    ASSERT_EQ(r.DrawText("W", 1e12f, 2, Sans(200), 0, 0), kNoErr);
    ASSERT_EQ(r.ResolveAlpha(1.0f), kNoErr);
    EXPECT_GT(r.Bitmap()->CountSetBits(), 0u);

    CImage none(0, 0);
    EXPECT_EQ(r.SetTarget(&none), kErrMemory);
    // A refused target also drops the previous one, so resolving has nothing to write to and
    // fails.
    EXPECT_EQ(r.Target(), nullptr);
    EXPECT_EQ(r.ResolveAlpha(1.0f), kErrMemory);
}

TEST_F(GlyphsTest, WithoutAScannerTheRendererScansItsOwn)
{
    auto r = std::make_unique<CTextOffscreen>(nullptr);
    ASSERT_TRUE(r->IsValid());
    int32_t w = 0, h = 0;
    // The index comes from the suite's scanner but is used on the renderer's own table, so it must
    // be valid there as well.
    EXPECT_EQ(r->MeasureText(w, h, "x", Sans(20)), kNoErr);
    EXPECT_GT(w, 0);
}
