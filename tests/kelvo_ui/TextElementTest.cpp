// Font styles and text elements: measuring and drawing into the canvas.
#include "UiFixtures.h"

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CFoStyle.h"
#include "kelvo/ui/CTxElement.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures text with CFoStyle, draws it into bare pictures and canvases, and judges the result by
// counting pixels. Exact glyph shapes are not compared, so the checks use bounds, colours and
// loose minimum counts. The element tests set up a CTxElement's style and text first, then add it
// to a canvas and show that, and read the back buffer.
TEST(FoStyleTest, BoundsGrowWithTheText)
{
    CFoStyle style(std::string(), 16.0f, CImVector(255, 255, 0, 0));
    ASSERT_TRUE(style.IsValid());
    CiRect one = style.Bounds("W");
    CiRect three = style.Bounds("WWW");
    EXPECT_FALSE(one.IsEmpty());
    // Bounds are measured from the drawing origin with y growing downward, so ink above the origin
    // has a negative top.
    EXPECT_LT(one.top, 0);
    EXPECT_GT(three.Width(), 2 * one.Width());
    EXPECT_TRUE(style.Bounds("").IsEmpty());
    // Windows-1252 bytes above 0x7F are drawn as their Unicode characters (0x80 is the euro sign).
    EXPECT_FALSE(style.Bounds("\x80").IsEmpty());
    // The style measured before is resized in place, so this also shows that Bounds does not keep
    // answers from the old size.
    style.SetSize(32.0f);
    EXPECT_GT(style.Bounds("WWW").Width(), three.Width());
}

TEST(FoStyleTest, DrawsIntoTransparentPicturesAndStaysInTheActiveArea)
{
    CFoStyle style(std::string(), 20.0f, CImVector(255, 0, 0, 255));
    CImage pic(60, 30);
    std::fill(pic.Pixels(), pic.Pixels() + 60 * 30, 0u);
    // Top, left, bottom, right: the active area is 20 columns wide in a picture of 60, and the
    // text is long enough to run past it.
    pic.SetActiveArea(CiRect(0, 0, 30, 20));
    style.Draw(pic, "HHHH", C2iVector{0, 22});
    int covered = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            uint32_t p = pic.At(x, y);
            if (p >> 24) {
                EXPECT_LT(x, 20);
                // Half covered edge pixels must hold the full blue too, with the coverage in the
                // alpha byte alone. Blending with the transparent black beneath would darken them.
                EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu);
                ++covered;
            }
        }
    EXPECT_GT(covered, 20);
}

TEST(TxElementTest, DrawsItsColourIntoTheCanvas)
{
    CCanvas canvas(CiRect(0, 0, 60, 200), 1, 0x80000000u, 0x3fffffffu, nullptr);
    auto *tx = new CTxElement("label", CiRect(10, 10, 50, 190));
    tx->TxStyle()->SetSize(24.0f);
    tx->TxStyle()->colour = CImVector(255, 255, 0, 0);
    tx->SetText("Hello", 0);
    canvas.RootElement()->AddDescendent(tx, 0);
    canvas.Show(1);
    int red = 0, outside = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (canvas.BackBuffer().At(x, y) & 0xFF0000) {
                ++red;
                if (!tx->PhLocation().Contains(x, y)) ++outside;
            }
    EXPECT_GT(red, 30);
    EXPECT_EQ(outside, 0);
    // Fully opaque glyph cores carry exactly the style's colour.
    bool pure = false;
    for (int32_t y = 0; y < 60 && !pure; ++y)
        for (int32_t x = 0; x < 200 && !pure; ++x) pure = (canvas.BackBuffer().At(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_TRUE(pure);

    // The canvas is already shown, so the text has to be wiped from the back buffer, not merely
    // left out of the next drawing.
    tx->SetTxOpacity(0.0f, 1);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(canvas.BackBuffer().At(x, y) & 0xFFFFFF, 0u);

    // A text block taken by the element, cut at its NUL.
    auto *block = new CMemBlock(CMemPool::Objects(), 8);
    // Eight bytes are the two letters, the NUL, "junk" and the literal's own closing NUL, which
    // fills the block exactly.
    std::memcpy(block->Data(), "Hi\0junk", 8);
    tx->SetTxString(block, 1, 1, 1, 1);
    EXPECT_EQ(tx->TxText(), "Hi");
    tx->ResizeAroundTx(1, 0, 1, C2iVector{0, 0}, C2iVector{0, 0});
    CiRect b = tx->TxStyle()->Bounds("Hi");
    EXPECT_EQ(tx->Location().Width(), b.Width());
    EXPECT_EQ(tx->Location().Height(), b.Height());
}

// A wrapping text (the ask tablet's) breaks at CR, LF and CR LF and at blanks where a line would pass
// the element's width, and every line is drawn inside the element; without wrapping it is one line.
TEST(TxElementTest, AWrappingTextBreaksIntoLinesThatStayInside)
{
    CCanvas canvas(CiRect(0, 0, 100, 200), 1, 0x80000000u, 0x3fffffffu, nullptr);
    auto *tx = new CTxElement("message", CiRect(10, 10, 90, 190));
    tx->TxStyle()->SetSize(14.0f);
    tx->TxStyle()->colour = CImVector(255, 255, 0, 0);
    // 90 is half of the element's width of 180, so centred lines spread evenly to both sides.
    tx->SetTxLogicalOrigin(C2Vector{90.0f, 45.0f});
    tx->SetTxAlign(CTxElement::kAlignCenter);
    tx->SetText("one\rtwo\r\nthree\nfour", 0);
    EXPECT_EQ(tx->TxLines(), std::vector<std::string>{"one\rtwo\r\nthree\nfour"}) << "no wrapping: one line";
    tx->SetTxWrap(true);
    // CR LF counts as one break. Taken as two it would leave an empty line between "two" and
    // "three".
    EXPECT_EQ(tx->TxLines(), (std::vector<std::string>{"one", "two", "three", "four"}));
    const std::string words = "a long message that cannot be shown on one line of this width";
    tx->SetText(words, 0);
    const std::vector<std::string> lines = tx->TxLines();
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string &line : lines) {
        EXPECT_LE(tx->TxStyle()->Bounds(line).Width(), 180) << line;
        // A wrapped line gives up the blank it broke at, so one blank is put back between lines
        // before comparing with the original.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, words) << "nothing lost";
    canvas.RootElement()->AddDescendent(tx, 0);
    canvas.Show(1);
    int red = 0, outside = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (canvas.BackBuffer().At(x, y) & 0xFF0000) {
                ++red;
                if (!tx->PhLocation().Contains(x, y)) ++outside;
            }
    EXPECT_GT(red, 100);
    EXPECT_EQ(outside, 0);
}

}  // namespace
