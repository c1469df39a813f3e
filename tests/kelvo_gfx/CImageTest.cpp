/*
 * Exercises the image class on small pictures whose pixels can be worked out by hand: fills,
 * copies, blends, resampling, blur, shadows, row access and views over another picture's memory.
 * An active area limits what an operation touches and an origin shifts where a source lands, so
 * several tests set these first and then check pixels on both sides of the edge. Rectangles are
 * given as top, left, bottom, right, while pixels are addressed as x, y. The view tests share
 * ViewFixture, where a write through the view must appear in the larger picture and leave the
 * pixels around it alone.
 */
#include "kelvo/gfx/CImNavigator.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CRefImage.h"
#include "kelvo/gfx/CSgStSaver.h"

#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Packs the channels as 0xAARRGGBB; each argument must be at most 255, or it spills into the
// channel above.
uint32_t Px(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// The pixel value encodes its own position, so a misplaced copy is recognisable: (3, 2) holds
// 0xff000203. Values are unique while both sides stay within 256.
CImage Numbered(int32_t w, int32_t h)
{
    CImage img(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img.At(x, y) = 0xff000000u | uint32_t(y << 8) | uint32_t(x);
    return img;
}

TEST(Image, CreationAndLayout)
{
    CImage img(CImCreation(nullptr, 5, 3));
    ASSERT_TRUE(img.IsValid());
    EXPECT_EQ(img.Width(), 5);
    EXPECT_EQ(img.Height(), 3);
    EXPECT_EQ(img.TotalArea(), CiRect(0, 0, 3, 5));
    img.SetIVs(CImVector(0x11, 0x22, 0x33, 0x44));
    auto bytes = reinterpret_cast<const uint8_t *>(img.Pixels());
    EXPECT_EQ(bytes[0], 0x44);   // blue first, alpha last
    EXPECT_EQ(bytes[3], 0x11);
    // An empty picture counts as valid, unlike a negative side or 2^40 pixels. Resize reports that
    // same impossible size through its return code.
    EXPECT_TRUE(CImage(0, 0).IsValid());
    EXPECT_FALSE(CImage(-1, 4).IsValid());
    EXPECT_FALSE(CImage(1 << 20, 1 << 20).IsValid());
    EXPECT_EQ(img.Resize(1 << 20, 1 << 20), kErrMemory);
    CRefImage ref(4, 4);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(ref.refCount, 0);
}

TEST(Image, FillsStayInsideTheClippedActiveArea)
{
    CImage img(6, 4);
    img.SetIVs(CImVector(0x80, 1, 2, 3));
    img.SetActiveArea(CiRect(1, 4, 10, 10));   // clipped to rows 1..3, columns 4..5
    EXPECT_EQ(img.ActiveArea(), CiRect(1, 4, 4, 6));
    // The two partial fills run one after the other to show that neither disturbs the other's
    // channels: colour first, then alpha, giving 0x7faabbcc.
    img.SetIVsRGB(0xaabbcc);
    img.SetIVsA(0x7f);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(img.At(x, y), (y >= 1 && x >= 4) ? Px(0x7f, 0xaa, 0xbb, 0xcc) : Px(0x80, 1, 2, 3)) << x << "," << y;
    img.SetIVs(0);
    EXPECT_EQ(img.At(5, 3), 0u);
    EXPECT_EQ(img.At(0, 0), Px(0x80, 1, 2, 3));
}

TEST(Image, CopiesArePlacedByTheSourceOriginAndClipped)
{
    CImage src = Numbered(4, 3);
    src.SetActiveArea(CiRect(1, 1, 3, 4));   // source pixels x 1..3, y 1..2
    src.SetOrigin(-2, 5);                     // source (x, y) lands at (x - 2, y + 5)
    CImage dst(8, 8);
    dst.SetIVs(CImVector(0, 9, 9, 9));
    dst.SetActiveArea(CiRect(0, 0, 7, 8));    // row 7 is outside
    dst.CopyIVs(src);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // Undoes the origin shift to find the source pixel for a target pixel. After clipping,
            // only (0, 6) and (1, 6) change: source row 2 would land on the excluded row 7, and
            // source column 1 on column -1.
            int32_t sx = x + 2, sy = y - 5;
            bool inside = sx >= 1 && sx < 4 && sy >= 1 && sy < 3 && y < 7;
            EXPECT_EQ(dst.At(x, y), inside ? src.At(sx, sy) : Px(0, 9, 9, 9)) << x << "," << y;
        }

    CImage a(2, 1), b(2, 1);
    a.At(0, 0) = Px(1, 2, 3, 4);
    a.At(1, 0) = Px(5, 6, 7, 8);
    b.At(0, 0) = b.At(1, 0) = Px(0xf0, 0xf1, 0xf2, 0xf3);
    // b and c start out equal, so each shows the effect of one partial copy: b takes the colour
    // and keeps its alpha, c the reverse.
    CImage c = b;
    b.CopyIVsRGB(a);
    c.CopyIVsA(a);
    EXPECT_EQ(b.At(1, 0), Px(0xf0, 6, 7, 8));
    EXPECT_EQ(c.At(1, 0), Px(5, 0xf1, 0xf2, 0xf3));
}

TEST(Image, BlendArithmetic)
{
    // In the third case red is (255*128 + 0*127 + 127) / 255 = 128 and green is (0*128 + 255*127 +
    // 127) / 255 = 127. In the last, opacity 0.5 turns alpha 200 into 100, and the result alpha is
    // 100 + (100*155 + 127) / 255 = 161, or 0xa1.
    struct Case { uint32_t src, dst; float opacity; uint32_t want; };
    // colour = (s*a + d*(255-a) + 127) / 255; alpha = a + (da*(255-a) + 127) / 255, a scaled by the opacity.
    const Case cases[] = {
        {Px(255, 10, 20, 30), Px(255, 200, 200, 200), 1.0f, Px(255, 10, 20, 30)},
        {Px(0, 10, 20, 30), Px(77, 200, 200, 200), 1.0f, Px(77, 200, 200, 200)},
        {Px(128, 255, 0, 100), Px(255, 0, 255, 100), 1.0f, Px(255, 128, 127, 100)},
        {Px(128, 255, 0, 0), Px(0, 0, 0, 0), 1.0f, Px(128, 128, 0, 0)},
        {Px(255, 255, 255, 255), Px(255, 0, 0, 0), 64.0f / 255.0f, Px(255, 64, 64, 64)},
        {Px(200, 255, 255, 255), Px(100, 0, 0, 0), 0.5f, Px(0xa1, 100, 100, 100)},
    };
    for (const Case &c : cases) {
        CImage s(1, 1), d(1, 1);
        s.At(0, 0) = c.src;
        d.At(0, 0) = c.dst;
        // Full opacity goes through the form without an opacity argument, so the table covers both
        // forms.
        if (c.opacity == 1.0f) d.BlendIVs(s);
        else d.BlendIVs(s, c.opacity);
        EXPECT_EQ(d.At(0, 0), c.want) << std::hex << c.src << " over " << c.dst;
    }
}

TEST(Image, TiledBlendRepeatsTheTileFromItsOrigin)
{
    CImage tile(2, 2);
    tile.At(0, 0) = Px(255, 1, 0, 0);
    tile.At(1, 0) = Px(255, 2, 0, 0);
    tile.At(0, 1) = Px(255, 3, 0, 0);
    tile.At(1, 1) = Px(255, 4, 0, 0);
    CImage dst(5, 5);
    dst.SetActiveArea(CiRect(1, 1, 4, 4));
    // The active area starts at (1, 1), but the tile pattern is still counted from (0, 0), so
    // clipping must not shift the pattern.
    dst.BlendTiledIVs(tile, 255);
    EXPECT_EQ(dst.At(0, 0), 0u);
    EXPECT_EQ(dst.At(1, 1), Px(255, 4, 0, 0));   // (1, 1) is tile (1, 1)
    EXPECT_EQ(dst.At(2, 1), Px(255, 3, 0, 0));
    EXPECT_EQ(dst.At(3, 3), Px(255, 4, 0, 0));
}

TEST(Image, DesaturateKeepsAlphaAndGreys)
{
    CImage img(1, 1);
    img.At(0, 0) = Px(9, 255, 0, 0);
    img.DesaturateIVs();
    // Pure red becomes 77 in all three channels, so the channels are weighted; a plain average
    // would give 85.
    EXPECT_EQ(img.At(0, 0), Px(9, 77, 77, 77));
}

TEST(Image, StretchIsNearestCentreSampling)
{
    CImage src = Numbered(4, 2);
    CImage up(8, 5);
    ASSERT_EQ(up.Resample(src, CImage::kFilterStretch), kNoErr);
    // The source row is the one under the centre of the target row: for y = 0 to 4 the formula
    // gives 0, 0, 1, 1, 1. Row 2 has its centre exactly on the border and takes the lower row.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(up.At(x, y), src.At(x / 2, (2 * y + 1) * 2 / 10));
    // When halving, each centre falls on a border between source pixels, and the higher index
    // wins: column 0 samples column 1, column 1 samples column 3.
    CImage down(2, 1);
    ASSERT_EQ(down.Resample(src, CImage::kFilterStretch), kNoErr);
    EXPECT_EQ(down.At(0, 0), src.At(1, 1));
    EXPECT_EQ(down.At(1, 0), src.At(3, 1));

    // Only the source's active area is read, and only our active area written.
    src.SetActiveArea(CiRect(1, 2, 2, 4));
    // Two source pixels, columns 2 and 3 of row 1, are stretched over columns 2..5 of rows 2..3.
    // The pixels just left of and just below that area must keep the 0 of a new picture.
    CImage part(6, 6);
    part.SetActiveArea(CiRect(2, 2, 4, 6));
    ASSERT_EQ(part.Resample(src, CImage::kFilterStretch), kNoErr);
    EXPECT_EQ(part.At(2, 2), src.At(2, 1));
    EXPECT_EQ(part.At(5, 3), src.At(3, 1));
    EXPECT_EQ(part.At(1, 2), 0u);
    EXPECT_EQ(part.At(2, 4), 0u);
}

TEST(Image, SmoothAveragesDownAndIsExactForSameSizeAndFlatColour)
{
    CImage src(4, 2);
    src.At(0, 0) = src.At(0, 1) = Px(255, 0, 0, 0);
    src.At(1, 0) = src.At(1, 1) = Px(255, 100, 0, 0);
    src.At(2, 0) = src.At(2, 1) = Px(255, 200, 0, 0);
    src.At(3, 0) = src.At(3, 1) = Px(255, 250, 0, 0);
    // Each target pixel covers a 2 x 2 block, so red is (0 + 100) / 2 = 50 and (200 + 250) / 2 =
    // 225.
    CImage half(2, 1);
    ASSERT_EQ(half.Resample(src, CImage::kFilterSmooth), kNoErr);
    EXPECT_EQ(half.At(0, 0), Px(255, 50, 0, 0));
    EXPECT_EQ(half.At(1, 0), Px(255, 225, 0, 0));

    // Random alpha and colour must come back bit for bit at equal size, so the filter may neither
    // blur nor lose precision there.
    std::mt19937 rng(1);
    CImage noise(13, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 13; ++x) noise.At(x, y) = rng();
    CImage same(13, 7);
    ASSERT_EQ(same.Resample(noise, CImage::kFilterSmooth), kNoErr);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(same.At(x, y), noise.At(x, y));

    // A flat picture stays flat only if the filter weights add up to exactly one. The sizes cover
    // enlarging, shrinking, a single pixel and a change of height alone.
    CImage flat(5, 3);
    flat.SetIVs(CImVector(200, 10, 20, 30));
    for (auto [w, h] : {std::pair{17, 9}, std::pair{3, 2}, std::pair{1, 1}, std::pair{5, 11}}) {
        CImage out(w, h);
        ASSERT_EQ(out.Resample(flat, CImage::kFilterSmooth), kNoErr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) ASSERT_EQ(out.At(x, y), Px(200, 10, 20, 30)) << w << "x" << h;
    }
    CImage empty(0, 0), dst(4, 4);
    EXPECT_EQ(dst.Resample(empty, CImage::kFilterSmooth), kErrMemory);
}

TEST(Image, BlurKeepsAlphaAndFlatAreas)
{
    CImage img(20, 10);
    img.SetIVs(CImVector(0x33, 50, 60, 70));
    img.SetActiveArea(CiRect(3, 8, 8, 13));
    img.SetIVs(CImVector(0x44, 255, 255, 255));   // 25 white pixels: the mean at the centre is 50 + 205 / 25
    img.ResetActiveArea();
    // 58 follows from a 25 x 25 window, 12 pixels to each side: 600 samples of 50 and 25 of 255
    // average 58.2. The picture is smaller than the window, and averaging just its 200 real pixels
    // would give 75, so positions beyond the edge have to count as background.
    ASSERT_EQ(img.BlurIVsRGB(12, 12, 0), kNoErr);
    EXPECT_EQ(img.At(10, 5) >> 24, 0x44u);
    EXPECT_EQ(img.At(0, 0) >> 24, 0x33u);
    EXPECT_EQ((img.At(10, 5) >> 16) & 0xff, 58u);
    CImage flat(30, 30);
    flat.SetIVs(CImVector(1, 2, 3, 4));
    flat.BlurIVsRGB(12, 12, 0);
    EXPECT_EQ(flat.At(0, 29), Px(1, 2, 3, 4));
}

TEST(Image, ShadowIsOffsetScaledAndBlackAndTheGlyphCarriesItsCoverage)
{
    CImage glyph(8, 8);
    glyph.SetActiveArea(CiRect(2, 2, 4, 4));
    glyph.SetIVs(CImVector(255, 255, 255, 255));
    glyph.ResetActiveArea();
    CImage shadow(8, 8);
    CShadowData sd;
    sd.offsetX = 3;
    sd.offsetY = 1;
    sd.opacity = 0.5f;
    // The glyph's pixel (2, 2) casts its shadow at (2 + 3, 2 + 1) = (5, 3), and half of 255 rounds
    // up to 128.
    ASSERT_EQ(shadow.MakeShadow(glyph, sd), kNoErr);
    EXPECT_EQ(shadow.At(5, 3), Px(128, 0, 0, 0));
    EXPECT_EQ(shadow.At(2, 2), 0u);
    shadow.BlendIVsRGB(glyph);
    EXPECT_EQ(shadow.At(2, 2), Px(255, 255, 255, 255));
    // The hard shadow covers columns 5..6 and rows 3..4. Softening must leak alpha into column 7
    // and take some away from the corner at (5, 3).
    sd.softness = 1;
    ASSERT_EQ(shadow.MakeShadow(glyph, sd), kNoErr);
    EXPECT_GT(shadow.At(7, 3) >> 24, 0u);
    EXPECT_LT(shadow.At(5, 3) >> 24, 128u);
}

TEST(Image, SaverRestoresOriginAndActiveArea)
{
    CImage img(10, 10);
    img.SetOrigin(3, 4);
    img.SetActiveArea(CiRect(1, 1, 5, 5));
    {
        // The inner block ends the saver's life before the checks, since it restores the state
        // when it is destroyed.
        CSgStSaver keep(&img);
        img.SetOrigin(-7, 0);
        img.ResetActiveArea();
    }
    EXPECT_EQ(img.origin, (C2iVector{3, 4}));
    EXPECT_EQ(img.ActiveArea(), CiRect(1, 1, 5, 5));
}

TEST(Image, NavigatorGivesRowsOrNine)
{
    CImage img = Numbered(6, 4);
    {
        CImNavigator nav(&img);
        ASSERT_EQ(nav.Error(), 0);
        EXPECT_EQ(nav.Width(), 6);
        EXPECT_EQ(nav.Height(), 4);
        EXPECT_EQ(nav.RowBytes(), 24);
        EXPECT_EQ(nav.Row(2)[5], img.At(5, 2));
        EXPECT_EQ(img.HoldCount(), 1);
        // The rectangle asks for columns 2..8, but the picture ends at column 5, which leaves a
        // width of 4.
        CiRect r(1, 2, 3, 9);
        CImNavigator part(&img, &r);
        EXPECT_EQ(part.FirstPixel(), &img.At(2, 1));
        EXPECT_EQ(part.Width(), 4);
    }
    // Both navigators are gone here, so each must have released its hold on the pixels.
    EXPECT_EQ(img.HoldCount(), 0);
    // The fault switch is static and affects holds made elsewhere too, so it is turned off right
    // after the one construction that should fail.
    CSpoolMem::SetHoldFaultForTest(true);
    CImNavigator failed(&img);
    CSpoolMem::SetHoldFaultForTest(false);
    EXPECT_EQ(failed.Error(), kErrMemory);
    EXPECT_EQ(CImNavigator(nullptr).Error(), kErrMemory);
}

} // namespace

namespace {

// A 4 x 3 view over the part of a 10 x 8 picture from (3, 2): rows 10 pixels apart.
struct ViewFixture {
    // Declared before the view so that it is destroyed after it; the view points into these
    // pixels.
    CImage whole = Numbered(10, 8);
    CImage view;
    // The check is an EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    ViewFixture() { EXPECT_TRUE(view.View(&whole.At(3, 2), 4, 3, whole.Stride())); }
};

}  // namespace

TEST(ImageView, ReadsAndWritesTheRowsItLiesOverAndNothingElse)
{
    ViewFixture f;
    const CImage before = f.whole;
    ASSERT_TRUE(f.view.IsView());
    EXPECT_EQ(f.view.Width(), 4);
    EXPECT_EQ(f.view.Height(), 3);
    EXPECT_EQ(f.view.StrideBytes(), 40);
    EXPECT_EQ(f.view.At(0, 0), before.At(3, 2));
    EXPECT_EQ(f.view.At(3, 2), before.At(6, 4));

    // A fill, a blend, a blur and a copy into the view land inside it only.
    f.view.SetIVs(CImVector(255, 1, 2, 3));
    CImage over(4, 3);
    over.SetIVs(CImVector(128, 200, 0, 0));
    f.view.BlendIVs(over);
    f.view.BlurIVsRGB(1, 1);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            if (inside) EXPECT_EQ(f.whole.At(x, y), f.view.At(x - 3, y - 2)) << x << "," << y;
            else EXPECT_EQ(f.whole.At(x, y), before.At(x, y)) << x << "," << y;
        }
    // Red starts at 1 and becomes (200*128 + 1*127 + 127) / 255 = 101. The blur leaves this flat
    // area as it is, so the limit of 90 has room to spare.
    const uint32_t mixed = f.view.At(1, 1);
    EXPECT_EQ(mixed >> 24, 255u);
    EXPECT_GT((mixed >> 16) & 255u, 90u);

    // A copy out of the view takes its rows, not the next pixels of the picture.
    CImage out(4, 3);
    out.CopyIVs(f.view);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(out.At(x, y), f.whole.At(x + 3, y + 2));
}

TEST(ImageView, CopiesOwnTheirPixelsAndResizeEndsTheView)
{
    ViewFixture f;
    // Copying gathers the rows into memory of its own, so the stride drops from 10 to the width of
    // 4 and clearing the copy leaves the picture alone.
    CImage copy = f.view;
    EXPECT_FALSE(copy.IsView());
    EXPECT_EQ(copy.Stride(), 4);
    EXPECT_EQ(copy.At(2, 1), f.whole.At(5, 3));
    copy.SetIVs(0);
    EXPECT_EQ(f.whole.At(5, 3), Numbered(10, 8).At(5, 3));

    // Moving, unlike copying, hands over the view itself, still on the same pixels.
    CImage moved = std::move(f.view);
    EXPECT_TRUE(moved.IsView());
    EXPECT_EQ(&moved.At(0, 0), &f.whole.At(3, 2));

    // Resizing gives the object its own pixels, so the fill below no longer reaches the picture it
    // used to lie over.
    ASSERT_EQ(moved.Resize(2, 2), kNoErr);
    EXPECT_FALSE(moved.IsView());
    moved.SetIVs(0);
    EXPECT_EQ(f.whole.At(3, 2), Numbered(10, 8).At(3, 2));

    // A view cannot be narrower in its stride than its width, and the codec refuses rows apart.
    CImage bad;
    EXPECT_FALSE(bad.View(&f.whole.At(0, 0), 5, 2, 4));
    EXPECT_FALSE(bad.IsView());
    ViewFixture g;
    unsigned char stream[256];
    unsigned long length = 0;
    EXPECT_NE(CImage::ARLECompress(&g.view, stream, length), kNoErr);
}

TEST(ImageView, OpaqueOnlyWhenEveryAlphaIs255)
{
    ViewFixture f;
    EXPECT_TRUE(f.view.IsOpaque());
    // Outside the view does not count; one pixel inside does.
    f.whole.At(9, 7) = 0x00FFFFFFu;
    EXPECT_TRUE(f.view.IsOpaque());
    EXPECT_FALSE(f.whole.IsOpaque());
    // This is the view's last pixel, (3, 2), and an alpha of 254 is already enough to lose
    // opacity.
    f.whole.At(6, 4) = 0xFEFFFFFFu;
    EXPECT_FALSE(f.view.IsOpaque());
    // With no pixels there is none that could be transparent.
    EXPECT_TRUE(CImage().IsOpaque());
}
