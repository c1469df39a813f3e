/*
 * Exercises rounding, aspect sizing, picture fitting, border filling and scaled centring on small
 * in-memory images. Most drawing tests fill a target with a stale value, draw a red picture into
 * it, then compare the bounding box and the pixel count of a colour with figures worked out by
 * hand. The sizing tests come first because the fitted rectangles follow from the same rounding
 * and the same minimum of 2. Rectangles are given as top, left, bottom, right, while sizes are
 * width, height.
 */
#include "engine/common/FitPicture.h"

#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Pixels are alpha, red, green, blue from the top byte down. kStale equals neither of the drawn
// colours, so a pixel that nobody wrote can still be told apart afterwards.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kStale = 0x12345678u;

CImage Solid(int32_t w, int32_t h, uint32_t pixel)
{
    CImage p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.At(x, y) = pixel;
    return p;
}

// The bounding box of the pixels that have the value.
CiRect BoundsOf(const CImage &p, uint32_t pixel)
{
    CiRect r;
    bool any = false;
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            if (p.At(x, y) == pixel) {
                CiRect one(y, x, y + 1, x + 1);
                // The first match replaces the box instead of joining it, so the result does not
                // depend on how Union treats an empty rectangle. With no match the default
                // rectangle is returned.
                if (!any) r = one; else r.Union(one);
                any = true;
            }
    return r;
}

// Complements BoundsOf: a box alone would accept holes, but a box whose area equals this count
// must be solid.
int Count(const CImage &p, uint32_t pixel)
{
    int n = 0;
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x) n += p.At(x, y) == pixel;
    return n;
}

TEST(Rounding, HalfAwayFromZero)
{
    // The negative halves matter: adding 0.5 and truncating would turn -1.5 into -1, where -2 is
    // wanted.
    const struct { float in; long out; } cases[] = {
        {0.5f, 1}, {-0.5f, -1}, {0.4999f, 0}, {-0.4999f, 0}, {1.5f, 2}, {-1.5f, -2},
        {2.5f, 3}, {479.5f, 480}, {0.0f, 0}, {-2.6f, -3},
    };
    for (const auto &c : cases) EXPECT_EQ(RoundHalfAway(c.in), c.out) << c.in;
    // Out-of-range values are clamped rather than converted with undefined results.
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<float>::quiet_NaN()), 0);
    // The limits are those of int32_t even where long is wider.
    EXPECT_EQ(RoundHalfAway(1e20f), long(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(RoundHalfAway(-1e20f), long(std::numeric_limits<int32_t>::min()));
}

TEST(FitAspectTest, SizesOfTheRatio)
{
    // The side that binds keeps its full length and the other follows from the ratio: for 100:400
    // in 640 x 480 the width is 480 * 100 / 400 = 120. For 1000:1 the height would be 0.64, which
    // the minimum lifts to 2.
    const struct { int32_t w, h; unsigned aw, ah; int32_t ew, eh; } cases[] = {
        {640, 480, 100, 400, 120, 480},   // tall: height binds
        {640, 480, 800, 100, 640, 80},    // wide: width binds
        {640, 480, 640, 479, 640, 479},
        {640, 480, 4, 3, 640, 480},
        {640, 480, 1000, 1, 640, 2},      // never below 2
        {640, 480, 1, 1000, 2, 480},
        {100, 100, 3, 2, 100, 67},        // 66.67 rounds up
    };
    for (const auto &c : cases) {
        C2iVector s{c.w, c.h};
        ASSERT_EQ(FitAspect(&s, c.aw, c.ah), kNoErr);
        EXPECT_EQ(s.x, c.ew) << c.aw << ":" << c.ah;
        EXPECT_EQ(s.y, c.eh) << c.aw << ":" << c.ah;
    }
}

TEST(FitAspectTest, EmptyAspectIsRefusedWithoutDividing)
{
    C2iVector s{640, 480};
    EXPECT_EQ(FitAspect(&s, 0, 480), kErrBadData);
    EXPECT_EQ(FitAspect(&s, 640, 0), kErrBadData);
    // A refused call must leave the size as it was.
    EXPECT_EQ(s, (C2iVector{640, 480}));
}

// Fitting a solid red picture into a 640 x 480 target filled with stale pixels: where the picture lands,
// and that everything else became the border colour.
TEST(FitPictureTest, GeometryTable)
{
    // The 100 x 400 picture becomes 120 x 480, and its left edge is 320 - 60 = 260, so it spans
    // columns 260 to 380. The 1000 x 1 picture is lifted to two rows around the middle, 239 to
    // 241.
    const struct { const char *what; int32_t pw, ph; CiRect red; } cases[] = {
        {"tall gives side strips", 100, 400, CiRect(0, 260, 480, 380)},
        {"wide gives top and bottom strips", 800, 100, CiRect(200, 0, 280, 640)},
        // Top is the middle less half the height (240 - 239), not (480 - 479) / 2.
        {"640 x 479 is fitted", 640, 479, CiRect(1, 0, 480, 640)},
        {"never smaller than 2 x 2", 1000, 1, CiRect(239, 0, 241, 640)},
        {"small pictures are enlarged", 320, 240, CiRect(0, 0, 480, 640)},
    };
    for (const auto &c : cases) {
        CImage target = Solid(640, 480, kStale);
        CImage picture = Solid(c.pw, c.ph, kRed);
        const CImVector black(255, 0, 0, 0);
        ASSERT_EQ(FitPicture(&target, &picture, true, &black, CImage::kFilterStretch), kNoErr) << c.what;
        EXPECT_EQ(BoundsOf(target, kRed), c.red) << c.what;
        EXPECT_EQ(Count(target, kRed), c.red.Width() * c.red.Height()) << c.what;
        EXPECT_EQ(Count(target, kBlack), 640 * 480 - c.red.Width() * c.red.Height()) << c.what;
        // The target's active area is left on the fitted picture, so a caller that goes on drawing
        // there is confined to it.
        EXPECT_EQ(target.ActiveArea(), c.red) << c.what;
    }
}

TEST(FitPictureTest, SameSizeIsCopiedExactlyWithoutBorder)
{
    CImage target = Solid(64, 48, kStale);
    // Each pixel gets a different value, so a shift, a crop or any smoothing by the filter passed
    // below would show up as a mismatch.
    CImage picture(64, 48);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) picture.At(x, y) = uint32_t(y * 64 + x) | 0xFF000000u;
    // Even a picture whose active area is a part of it is copied whole, and its state is kept.
    picture.SetActiveArea(CiRect(4, 4, 10, 10));
    picture.SetOrigin(3, 3);
    const CImVector black(255, 0, 0, 0);
    ASSERT_EQ(FitPicture(&target, &picture, true, &black, CImage::kFilterSmooth), kNoErr);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(target.At(x, y), picture.At(x, y));
    EXPECT_EQ(picture.ActiveArea(), CiRect(4, 4, 10, 10));
    EXPECT_EQ(picture.origin, (C2iVector{3, 3}));
}

TEST(FitPictureTest, WithoutFillTheBorderStays)
{
    CImage target = Solid(640, 480, kStale);
    CImage picture = Solid(100, 400, kRed);
    // With filling off the colour may be null. The fitted picture covers 120 x 480 pixels and the
    // rest keep their stale value.
    ASSERT_EQ(FitPicture(&target, &picture, false, nullptr, CImage::kFilterStretch), kNoErr);
    EXPECT_EQ(Count(target, kStale), 640 * 480 - 120 * 480);
}

TEST(FitPictureTest, WorksInsideTheActiveAreaOnly)
{
    CImage target = Solid(200, 200, kStale);
    // Fitting is relative to this 100 x 100 area: the picture becomes 50 x 100 and is centred on
    // column 100, giving columns 75 to 125. The black strips on both sides reach the edges of the
    // area but not beyond.
    target.SetActiveArea(CiRect(50, 50, 150, 150));
    CImage picture = Solid(50, 100, kRed);
    const CImVector black(255, 0, 0, 0);
    ASSERT_EQ(FitPicture(&target, &picture, true, &black, CImage::kFilterStretch), kNoErr);
    EXPECT_EQ(BoundsOf(target, kRed), CiRect(50, 75, 150, 125));
    EXPECT_EQ(BoundsOf(target, kBlack), CiRect(50, 50, 150, 150));
    EXPECT_EQ(Count(target, kStale), 200 * 200 - 100 * 100);
}

TEST(FitPictureTest, EmptyPictureGivesTwoAndDrawsNothing)
{
    CImage target = Solid(64, 48, kStale);
    CImage empty(0, 0);
    CImage picture = Solid(10, 10, kRed);
    // This picture has pixels, but its active area has no height (top and bottom are both 5),
    // which counts as empty too.
    picture.SetActiveArea(CiRect(5, 5, 5, 9));
    const CImVector black(255, 0, 0, 0);
    EXPECT_EQ(FitPicture(&target, &empty, true, &black, CImage::kFilterStretch), kErrBadData);
    EXPECT_EQ(FitPicture(&target, &picture, true, &black, CImage::kFilterStretch), kErrBadData);
    EXPECT_EQ(FitPictureTiled(&target, &empty, &picture, CImage::kFilterStretch), kErrBadData);
    EXPECT_EQ(Count(target, kStale), 64 * 48);
}

TEST(FitPictureTest, TiledBorderRepeatsTheTile)
{
    CImage target = Solid(40, 20, kStale);
    CImage tile(2, 1);
    tile.At(0, 0) = 0xFF00FF00u;
    tile.At(1, 0) = 0xFF0000FFu;
    CImage picture = Solid(10, 20, kRed);
    ASSERT_EQ(FitPictureTiled(&target, &picture, &tile, CImage::kFilterStretch), kNoErr);
    EXPECT_EQ(BoundsOf(target, kRed), CiRect(0, 15, 20, 25));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // The picture hides columns 15 to 24. The right strip starts at the odd column 25 and
            // must show the tile's second pixel, so the pattern runs on from the target's left
            // edge and does not restart at each strip.
            if (x >= 15 && x < 25) continue;
            ASSERT_EQ(target.At(x, y), x % 2 ? 0xFF0000FFu : 0xFF00FF00u) << x << "," << y;
        }
}

TEST(FillBorderTest, StripsAroundTheActiveAreaCornersIncluded)
{
    CImage grid = Solid(10, 10, kStale);
    grid.SetActiveArea(CiRect(2, 3, 5, 7));
    grid.SetOrigin(1, 2);
    FillBorderColour(&grid, 0xFF000000u);
    EXPECT_EQ(BoundsOf(grid, kStale), CiRect(2, 3, 5, 7));
    // The active area is 3 rows by 4 columns, so 12 of the 100 pixels stay stale.
    EXPECT_EQ(Count(grid, kBlack), 100 - 12);
    EXPECT_EQ(grid.ActiveArea(), CiRect(2, 3, 5, 7));
    EXPECT_EQ(grid.origin, (C2iVector{1, 2}));
}

TEST(ScaleAndCentreTest, ScaledAndCentredOnTheColour)
{
    CImage target = Solid(200, 100, kStale);
    CImage picture = Solid(101, 60, kRed);
    const CImVector black(255, 0, 0, 0);
    ASSERT_EQ(ScaleAndCentre(&target, &picture, &black, 0.5f), kNoErr);
    // 50.5 x 30 truncates to 50 x 30.
    EXPECT_EQ(BoundsOf(target, kRed), CiRect(35, 75, 65, 125));
    EXPECT_EQ(Count(target, kBlack), 200 * 100 - 50 * 30);
    // A scale that is not a number is no error: nothing is drawn, yet the whole target is filled,
    // which also wipes the red of the previous call.
    EXPECT_EQ(ScaleAndCentre(&target, &picture, &black, std::nanf("")), kNoErr);
    EXPECT_EQ(Count(target, kBlack), 200 * 100);
}

} // namespace
