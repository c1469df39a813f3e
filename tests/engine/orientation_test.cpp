/*
 * Checks how CImFlip turns and mirrors pictures, either into a new image, into a target with a
 * background, or in place. A matrix is rounded to one of eight cases, and a table pairs matrices
 * with the angle and mirroring expected of them. Small numbered pictures are compared pixel by
 * pixel against maps written out separately, while red-and-blue pictures show which way a scaled
 * drawing went. The rectangle functions are tested on their own, with the same fitting and
 * centring rules. CiRect takes top, left, bottom, right, with the last two exclusive.
 */
#include "engine/common/CImFlip.h"

#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr C22Matrix kIdentity{1, 0, 0, 1};
constexpr C22Matrix kTurn90{0, 1, -1, 0};
constexpr C22Matrix kTurn180{-1, 0, 0, -1};
constexpr C22Matrix kTurn270{0, -1, 1, 0};
constexpr C22Matrix kMirror{-1, 0, 0, 1};
// A mirrored case is the turn followed by a left-right mirror. Here the mirror cancels the h - 1 -
// y of the turn, so source (x, y) lands at (y, x).
constexpr C22Matrix kTurn90Mirror{0, 1, 1, 0};
constexpr C22Matrix kTurn180Mirror{1, 0, 0, -1};
constexpr C22Matrix kTurn270Mirror{0, -1, -1, 0};

constexpr uint32_t kRed = CImVector(255, 255, 0, 0).Word();
constexpr uint32_t kBlue = CImVector(255, 0, 0, 255).Word();
constexpr CImVector kGreen(255, 0, 255, 0);
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Every pixel different, so any misplaced pixel shows.
std::unique_ptr<CImage> Numbered(int32_t w, int32_t h)
{
    auto img = std::make_unique<CImage>(w, h);
    // The values stay distinct up to a width of 256. Pixel (2, 1) becomes 256 + 2 + 1 = 259, or
    // 0xFF000103; none is 0, so an untouched pixel cannot pass for a copied one.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img->At(x, y) = 0xFF000000u | uint32_t(y * 256 + x + 1);
    return img;
}

// Top half red, bottom half blue: after a turn the red side tells where the former top row went.
std::unique_ptr<CImage> TopRed(int32_t w, int32_t h)
{
    auto img = std::make_unique<CImage>(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img->At(x, y) = y < h / 2 ? kRed : kBlue;
    return img;
}

bool SamePixels(const CImage &a, const CImage &b)
{
    // Sizes are compared first, because the loops use the sides of a to index b as well.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// Angle and mirror state the expected result independently of the matrix, so Lands can predict it
// without using the classification under test.
struct TurnCase {
    const char *name;
    C22Matrix matrix;
    int angle;
    bool mirror;
};

// The all-zero row expects the same result as the identity; the other rows are the eight distinct
// cases.
const TurnCase kTurns[] = {
    {"unturned", kIdentity, 0, false},
    {"zero", {0, 0, 0, 0}, 0, false},
    {"turn90", kTurn90, 90, false},
    {"turn180", kTurn180, 180, false},
    {"turn270", kTurn270, 270, false},
    {"mirror", kMirror, 0, true},
    {"turn90mirror", kTurn90Mirror, 90, true},
    {"turn180mirror", kTurn180Mirror, 180, true},
    {"turn270mirror", kTurn270Mirror, 270, true},
};

// The pixel maps written out: where source (x, y) of a W x H picture lands.
std::pair<int32_t, int32_t> Lands(const TurnCase &c, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // outW is the width after the turn, which the mirror needs. For a 3 x 2 source turned 90,
    // pixel (0, 0) goes to (1, 0) and pixel (2, 1) to (0, 2); with the mirror they go to (0, 0)
    // and (1, 2).
    int32_t tx = x, ty = y, outW = w;
    switch (c.angle) {
    case 90: tx = h - 1 - y; ty = x; outW = h; break;
    case 180: tx = w - 1 - x; ty = h - 1 - y; break;
    case 270: tx = y; ty = w - 1 - x; outW = h; break;
    }
    // The mirror works on the turned picture. Applying it before the turn would exchange the two
    // mirrored quarter turns.
    if (c.mirror) tx = outW - 1 - tx;
    return {tx, ty};
}

} // namespace

TEST(Orientation, MakeOrientedImageFollowsThePixelMapsOfAllEightCases)
{
    const int32_t w = 3, h = 2;
    auto source = Numbered(w, h);
    for (const TurnCase &c : kTurns) {
        SCOPED_TRACE(c.name);
        CImFlip flip;
        CImage *made = nullptr;
        ASSERT_EQ(flip.MakeOrientedImage(&made, source.get(), c.matrix), kNoErr);
        // The caller owns the image handed out. Taking it over at once frees it even when one of
        // the size assertions below leaves the test early.
        std::unique_ptr<CImage> owned(made);
        const bool quarter = c.angle == 90 || c.angle == 270;
        ASSERT_EQ(made->Width(), quarter ? h : w);
        ASSERT_EQ(made->Height(), quarter ? w : h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                auto [tx, ty] = Lands(c, x, y, w, h);
                EXPECT_EQ(made->At(tx, ty), source->At(x, y)) << "source pixel " << x << "," << y;
            }
    }
    // The source is left as it was.
    EXPECT_TRUE(SamePixels(*source, *Numbered(w, h)));
}

TEST(Orientation, MakeOrientedImageSizes)
{
    CImage photo(640, 480);
    CImFlip flip;
    CImage *made = nullptr;
    ASSERT_EQ(flip.MakeOrientedImage(&made, &photo, kTurn270Mirror), kNoErr);
    EXPECT_EQ(made->Width(), 480);
    EXPECT_EQ(made->Height(), 640);
    delete made;
    // All zeros draws unturned, so it keeps the sides rather than exchanging them.
    ASSERT_EQ(flip.MakeOrientedImage(&made, &photo, C22Matrix{0, 0, 0, 0}), kNoErr);
    EXPECT_EQ(made->Width(), 640);
    EXPECT_EQ(made->Height(), 480);
    delete made;
}

TEST(Orientation, RoundingPicksTheCaseAndUnknownMatricesDrawNothing)
{
    auto source = TopRed(40, 20);
    // The identity drawing is the reference, so the loop below shows that other matrices choose
    // the same case, not that the drawing itself is right.
    CImage expected(30, 30);
    CImFlip flip;
    ASSERT_EQ(flip.Render(&expected, source.get(), kGreen, kIdentity), kNoErr);

    // Each element is rounded on its own, with halves going away from zero: 0.5 becomes 1 and
    // -0.49 becomes 0. The first matrix therefore rounds to 1, 0, 0, 1.
    const C22Matrix likeIdentity[] = {{0.6f, 0.4f, -0.4f, 0.6f}, {0.5f, 0, 0, 0.5f}, {0, 0, 0, 0}, {1.4f, -0.49f, 0.3f, 0.5f}};
    for (const C22Matrix &m : likeIdentity) {
        CImage target(30, 30);
        EXPECT_EQ(flip.Render(&target, source.get(), kGreen, m), kNoErr);
        EXPECT_TRUE(SamePixels(target, expected)) << m.m00 << " " << m.m01 << " " << m.m10 << " " << m.m11;
    }
    EXPECT_EQ(ClassifyOrientation({-0.5f, 0, 0, -0.5f}), EOrientation::kTurn180);
    // Rounds to 0, 1, -1, 0, which is kTurn90.
    EXPECT_EQ(ClassifyOrientation({0.2f, 0.7f, -1.3f, -0.3f}), EOrientation::kTurn90);

    // 1.5 rounds to 2, which belongs to no case, and {1, 1, 0, 1} is made of allowed values in a
    // pattern that is not one. NaN and 1e30 have no integer to round to and must end up here too.
    const C22Matrix unknown[] = {{2, 0, 0, 1}, {0, 1.5f, -1, 0}, {1, 1, 0, 1}, {NAN, 0, 0, 1}, {1e30f, 0, 0, 1}};
    for (const C22Matrix &m : unknown) {
        CImage target(30, 30);
        target.SetIVs(CImVector(255, 255, 255, 255));
        EXPECT_EQ(flip.Render(&target, source.get(), kGreen, m), kNoErr);
        // An unknown matrix is no error, yet not even the green background is drawn, so the whole
        // target must stay white.
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(target.At(x, y), kWhite);
        CImage *made = nullptr;
        ASSERT_EQ(flip.MakeOrientedImage(&made, source.get(), m), kNoErr);
        EXPECT_EQ(made->At(0, 0), 0u);  // left as made
        delete made;
    }
}

// Turned, the 200 x 100 source is 100 x 200 and is scaled by half to 50 x 100. Centred in the cell
// it covers columns 25 to 74, with 25 green columns on either side. A 90 degree turn sends row y
// to column h - 1 - y, so the red top goes to the right; 270 or a mirror reverses that.
TEST(Orientation, QuarterTurnIntoASquareCellIsFittedCentredWithTheTopRowOnTheRight)
{
    auto source = TopRed(200, 100);
    struct Case {
        const char *name;
        C22Matrix matrix;
        bool redOnRight;
    } cases[] = {
        {"turn90", kTurn90, true},
        {"turn270", kTurn270, false},
        {"turn90mirror", kTurn90Mirror, false},
        {"turn270mirror", kTurn270Mirror, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CImage cell(100, 100);
        CImFlip flip;
        ASSERT_EQ(flip.Render(&cell, source.get(), kGreen, c.matrix), kNoErr);
        for (int32_t y : {0, 50, 99}) {
            EXPECT_EQ(cell.At(0, y), kGreen.Word());
            EXPECT_EQ(cell.At(24, y), kGreen.Word());
            EXPECT_EQ(cell.At(75, y), kGreen.Word());
            EXPECT_EQ(cell.At(99, y), kGreen.Word());
            // Columns 30 and 69 lie a few pixels inside the drawing, away from its edges and from
            // the colour change in the middle, where scaling could blend colours.
            EXPECT_EQ(cell.At(30, y), c.redOnRight ? kBlue : kRed);
            EXPECT_EQ(cell.At(69, y), c.redOnRight ? kRed : kBlue);
        }
    }

    // Cells of other shapes: the drawing stays centred both ways.
    // A wide cell: drawn 50 x 100 in columns 55 to 104.
    CImage wide(160, 100);
    CImFlip flip;
    ASSERT_EQ(flip.Render(&wide, source.get(), kGreen, kTurn90), kNoErr);
    for (int32_t y : {0, 99}) {
        EXPECT_EQ(wide.At(54, y), kGreen.Word());
        EXPECT_EQ(wide.At(58, y), kBlue);
        EXPECT_EQ(wide.At(101, y), kRed);
        EXPECT_EQ(wide.At(105, y), kGreen.Word());
    }
    // A tall cell: drawn 80 x 160 in columns 10 to 89.
    CImage tall(100, 160);
    ASSERT_EQ(flip.Render(&tall, source.get(), kGreen, kTurn90), kNoErr);
    for (int32_t y : {0, 159}) {
        EXPECT_EQ(tall.At(9, y), kGreen.Word());
        EXPECT_EQ(tall.At(14, y), kBlue);
        EXPECT_EQ(tall.At(85, y), kRed);
        EXPECT_EQ(tall.At(90, y), kGreen.Word());
    }
}

TEST(Orientation, RenderFillsWithTheFrameAndStaysInsideTheActiveArea)
{
    auto source = TopRed(200, 100);
    CImage frame(4, 4);
    frame.SetIVs(CImVector(255, 255, 255, 0));
    CImage target(120, 110);
    target.SetIVs(CImVector(255, 255, 255, 255));
    // Rows 5 to 104 and columns 10 to 109 of the 120 x 110 target, which leaves a white rim to
    // reveal drawing outside the area.
    const CiRect box(5, 10, 105, 110);
    target.SetActiveArea(box);
    target.SetOrigin(3, 4);
    CImFlip flip;

    // The identity must come last, because the checks after the loop read the unturned drawing
    // left in target.
    for (const C22Matrix &m : {kTurn90, kIdentity}) {
        ASSERT_EQ(flip.Render(&target, source.get(), kGreen, m, &frame), kNoErr);
        EXPECT_EQ(target.ActiveArea(), box);
        EXPECT_EQ(target.origin, (C2iVector{3, 4}));
        for (int32_t y = 0; y < 110; ++y) {
            ASSERT_EQ(target.At(9, y), kWhite);
            ASSERT_EQ(target.At(110, y), kWhite);
        }
        EXPECT_EQ(target.At(10, 0), kWhite);
        EXPECT_EQ(target.At(60, 105), kWhite);
    }
    // The unturned fit leaves strips top and bottom, filled with the frame, not the colour.
    EXPECT_EQ(target.At(60, 6), CImVector(255, 255, 255, 0).Word());
    EXPECT_EQ(target.At(60, 103), CImVector(255, 255, 255, 0).Word());
    // The 200 x 100 source is fitted to 100 x 50 and covers rows 30 to 79, with red giving way to
    // blue at row 55.
    EXPECT_EQ(target.At(60, 40), kRed);
    EXPECT_EQ(target.At(60, 70), kBlue);
}

TEST(Orientation, InPlaceTurnsAreExactAndFourQuarterTurnsGiveTheOriginalBack)
{
    const auto original = Numbered(5, 3);
    for (const TurnCase &c : kTurns) {
        SCOPED_TRACE(c.name);
        auto picture = Numbered(5, 3);
        CImFlip flip;
        // Source and target are the same object, so a quarter turn must also change its sides from
        // 5 x 3 to 3 x 5. The comparison with MakeOrientedImage covers size and pixels.
        ASSERT_EQ(flip.Render(picture.get(), picture.get(), kGreen, c.matrix), kNoErr);
        CImage *expected = nullptr;
        ASSERT_EQ(flip.MakeOrientedImage(&expected, original.get(), c.matrix), kNoErr);
        EXPECT_TRUE(SamePixels(*picture, *expected));
        EXPECT_EQ(picture->ActiveArea(), picture->TotalArea());
        delete expected;
    }

    auto picture = Numbered(5, 3);
    CImFlip flip;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(flip.Render(picture.get(), picture.get(), kGreen, kTurn90), kNoErr);
    EXPECT_TRUE(SamePixels(*picture, *original));
}

TEST(Orientation, AZeroSidedPictureGivesBadDataWhereARatioIsTaken)
{
    CImage empty(0, 0);
    // The empty picture counts as valid, so the callers must find the zero side themselves before
    // dividing by it.
    ASSERT_TRUE(empty.IsValid());
    CImage target(50, 50);
    CImFlip flip;
    EXPECT_EQ(flip.Render(&target, &empty, kGreen, kIdentity), kErrBadData);
    EXPECT_EQ(flip.Render(&target, &empty, kGreen, kTurn90), kErrBadData);

    // Starts with other values, so the check below proves that a failing call clears the
    // rectangle.
    CiRect rect(1, 2, 3, 4);
    EXPECT_EQ(OrientedRect(&rect, CiRect(0, 0, 100, 100), CiRect(0, 0, 100, 0), kTurn90), kErrBadData);
    EXPECT_EQ(rect, CiRect());
    EXPECT_EQ(TurnedOrientedRect(&rect, CiRect(0, 0, 100, 100), CiRect(0, 0, 0, 100), kIdentity), kErrBadData);

    // No ratio is taken when the picture is only copied turned.
    CImage *made = nullptr;
    EXPECT_EQ(flip.MakeOrientedImage(&made, &empty, kTurn90), kNoErr);
    delete made;
}

TEST(Orientation, OrientedRectGivesTheUnturnedSizeAndTheTurnedVariantTheShownOne)
{
    const CiRect container(10, 20, 110, 120);
    const CiRect wide(0, 0, 100, 200);
    CiRect rect;
    // The container is 100 x 100. Turned, the 200 x 100 picture shows as 50 x 100, so its unturned
    // size is 100 x 50: rows 35 to 84, columns 20 to 119. The turned variant exchanges those sides
    // around the same centre.
    ASSERT_EQ(OrientedRect(&rect, container, wide, kTurn90), kNoErr);
    EXPECT_EQ(rect, CiRect(35, 20, 85, 120));
    ASSERT_EQ(TurnedOrientedRect(&rect, container, wide, kTurn90), kNoErr);
    EXPECT_EQ(rect, CiRect(10, 45, 110, 95));
    for (const C22Matrix &m : {kIdentity, C22Matrix{0, 0, 0, 0}, kTurn180Mirror}) {
        ASSERT_EQ(OrientedRect(&rect, container, wide, m), kNoErr);
        EXPECT_EQ(rect, CiRect(35, 20, 85, 120));
        ASSERT_EQ(TurnedOrientedRect(&rect, container, wide, m), kNoErr);
        EXPECT_EQ(rect, CiRect(35, 20, 85, 120));
    }
    // A sliver is never fitted narrower than 2 pixels.
    ASSERT_EQ(OrientedRect(&rect, CiRect(0, 0, 100, 100), CiRect(0, 0, 1000, 1), kIdentity), kNoErr);
    EXPECT_EQ(rect, CiRect(0, 49, 100, 51));
}
