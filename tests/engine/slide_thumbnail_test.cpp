/*
 * Draws slides into small images that stand for filmstrip cells and checks which pixels changed. A
 * cell is first filled with a marker colour, then BoundsOf gives the box that a colour covers, so
 * placement, fitting and leftover pixels show up as rectangles. The frame images and the
 * application folder are global state, so the fixture resets them and a test that needs frames
 * calls LoadFrames first.
 */
#include "engine/studio/CSeqElement.h"
#include "kelvo/core/CSpoolTable.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFileSp.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kStale = 0x12345678u;

// Pixels are 0xAARRGGBB, taken apart high byte first: kRed becomes 0xFF, 0xFF, 0, 0.
CImage Solid(int32_t w, int32_t h, uint32_t pixel)
{
    CImage p(w, h);
    p.SetIVs(CImVector(uint8_t(pixel >> 24), uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)));
    return p;
}

// Joins a one-pixel box for each match, given as top, left, bottom, right with the far edges
// exclusive. Without a match the result stays a default CiRect, which is how a test proves a
// colour is gone.
CiRect BoundsOf(const CImage &p, uint32_t pixel)
{
    CiRect r;
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            if (p.At(x, y) == pixel) r.Union(CiRect(y, x, y + 1, x + 1));
    return r;
}

// The expected colour of a selected grey pixel: one channel indexes the gamma table, and the entry
// t becomes (t + 1) * 255 / 256, so 0, 128 and 255 stay as they are.
uint32_t Tinted(uint32_t pixel)
{
    const uint32_t t = CSeqElement::SelectionGamma()[(pixel >> 8) & 0xFF];
    const uint32_t v = ((t + 1) * 255) / 256;
    return 0xFF000000u | v << 8 | v;
}

class SlideThumbnail : public ::testing::Test {
protected:
    void SetUp() override { FreeSlideFrameImages(); }
    void TearDown() override
    {
        FreeSlideFrameImages();
        CFileSp::SetApplicationFolder("");
    }
    void LoadFrames()
    {
        CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");
        ASSERT_EQ(LoadSlideFrameImages(CSpoolSys::Default()), kNoErr);
    }
};

TEST_F(SlideThumbnail, EmptySlotInBothStripsAndTintedWhenSelected)
{
    CSeqElement slide;
    CImage cell = Solid(20, 10, kStale);
    ASSERT_EQ(slide.RenderThumbnail(1, &cell, 1), kNoErr);
    EXPECT_EQ(BoundsOf(cell, SlideEmptySlotColour()), cell.TotalArea());

    LoadFrames();
    EXPECT_EQ(SlideEmptySlotColour(), 0xFF3F3F3Fu);
    CImage *frame = SlideEmptyFrameImage();
    ASSERT_NE(frame, nullptr);
    CImage big = Solid(frame->Width(), frame->Height(), kStale);
    ASSERT_EQ(slide.RenderThumbnail(1, &big, 0), kNoErr);
    for (int32_t y = 0; y < big.Height(); ++y)
        for (int32_t x = 0; x < big.Width(); ++x) ASSERT_EQ(big.At(x, y), frame->At(x, y));

    slide.selectionState = CSeqElement::kSelected;
    ASSERT_EQ(slide.RenderThumbnail(1, &cell, 1), kNoErr);
    EXPECT_EQ(BoundsOf(cell, Tinted(0xFF3F3F3Fu)), cell.TotalArea());
}

TEST_F(SlideThumbnail, OnlyReasonOneDraws)
{
    CSeqElement slide;
    CImage cell = Solid(8, 8, kStale);
    EXPECT_EQ(slide.RenderThumbnail(0, &cell, 1), kNoErr);
    EXPECT_EQ(slide.RenderThumbnail(2, &cell, 1), kNoErr);
    EXPECT_EQ(BoundsOf(cell, kStale), cell.TotalArea());
}

TEST_F(SlideThumbnail, ThumbnailIsTurnedFittedAndFramed)
{
    // Declared before the slide so that it outlives the slide pointing to it.
    CImLink link;
    link.SetFileSpec(CFileSp("/nowhere/pic.png"));
    CSeqElement slide(new CImage(Solid(20, 10, kRed)));
    slide.link = &link;
    CImage cell = Solid(10, 10, kStale);
    ASSERT_EQ(slide.RenderThumbnail(1, &cell, 1), kNoErr);
    // 20x10 fits a 10x10 cell at half size, 10x5; the five spare rows split into 2 above and 3
    // below.
    EXPECT_EQ(BoundsOf(cell, kRed), CiRect(2, 0, 7, 10));
    EXPECT_EQ(BoundsOf(cell, kStale), CiRect());

    slide.Rotate90();
    ASSERT_EQ(slide.RenderThumbnail(1, &cell, 1), kNoErr);
    // Turned, the picture is 5x10 and the spare columns split into 3 left and 2 right.
    EXPECT_EQ(BoundsOf(cell, kRed), CiRect(0, 3, 10, 8));

    // The big filmstrip lays the overlay over the picture as it shows, turned: its edges change the
    // picture's outer pixels only.
    LoadFrames();
    CImage big = Solid(SlideEmptyFrameImage()->Width(), SlideEmptyFrameImage()->Height(), kStale);
    ASSERT_EQ(slide.RenderThumbnail(1, &big, 0), kNoErr);
    const CiRect red = BoundsOf(big, kRed);
    EXPECT_GT(red.Height(), red.Width());
    // The frame around it is tiled in the cell's own position, not turned with the picture.
    for (int32_t x : {0, 2, 3, 10})
        EXPECT_EQ(big.At(x, big.Height() / 2), SlideEmptyFrameImage()->At(x, big.Height() / 2)) << x;
    EXPECT_EQ(big.At(4, 3), SlideEmptyFrameImage()->At(4, 3));
    // The overlay's light top edge over the red picture, which fills the cell's height.
    const uint32_t top = big.At(big.Width() / 2, 0);
    // kRed has no green, so green above 0x40 comes from the overlay.
    EXPECT_EQ((top >> 16) & 0xFF, 0xFFu);
    EXPECT_GT((top >> 8) & 0xFF, 0x40u);
    EXPECT_EQ(big.At(big.Width() / 2, big.Height() / 2), kRed);

    // A greyed slide is desaturated; drawing leaves the ownership mark alone.
    slide.greyed = 1;
    slide.unsharedMark = 1;
    ASSERT_EQ(slide.RenderThumbnail(1, &cell, 1), kNoErr);
    EXPECT_EQ(BoundsOf(cell, kRed), CiRect());
    const uint32_t p = cell.At(4, 5);
    // Equal red and blue mean grey; kRed would give 0xFF against 0.
    EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
    EXPECT_EQ(slide.unsharedMark, 1);
}

TEST_F(SlideThumbnail, FrameLoadingRefusesBadSpoolSystemsAndMissingFiles)
{
    // Starts as a junk non-null value, so the null check below proves that a refused load clears
    // it.
    CImage *picture = reinterpret_cast<CImage *>(1);
    EXPECT_EQ(LoadResourceImage(&picture, nullptr, 6025), kErrState);
    EXPECT_EQ(picture, nullptr);
    CFileSp::SetApplicationFolder("/nonexistent-folder-for-vorn");
    EXPECT_EQ(LoadSlideFrameImages(CSpoolSys::Default()), kErrResource);
    EXPECT_EQ(SlideEmptyFrameImage(), nullptr);
    CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");
    EXPECT_EQ(LoadResourceImage(&picture, CSpoolSys::Default(), 9999), kErrNotFound);
    EXPECT_EQ(picture, nullptr);
}

} // namespace
