// The page layout every print shares: cells, picture boxes, fitting, labels and the labels' font.
#include "kelvo/ui/CFoStyle.h"
#include "pixwell/CPrintLabelFont.h"
#include "pixwell/PrintLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// PrintCells divides the page by the column count in both directions, so n columns also mean n
// rows. A box is its cell less the margin on both sides (2 x 32) and less one label band of 2 x 24
// at the foot: 559 x 806 in one cell leaves 559 - 64 = 495 by 806 - 48 = 758.
TEST(PrintLayout, CellsRoundHalfAwayAndBoxesLeaveTheMarginsAndTheBand)
{
    struct Case { int32_t w, h; long columns; int32_t n, cellW, cellH, boxW, boxH; } cases[] = {
        {559, 806, 1, 1, 559, 806, 495, 758},
        {270, 390, 4, 4, 68, 98, 4, 50},      // 67.5 and 97.5 round up
        {559, 806, 3, 3, 186, 269, 122, 221}, // 186.33 and 268.67
        {559, 806, 0, 1, 559, 806, 495, 758}, // never set: 1 x 1
        {559, 806, 7, 4, 140, 202, 76, 154},  // at most 4 x 4
        {100, 100, 4, 4, 25, 25, -39, -23},   // boxes with no room
    };
    for (const Case &c : cases) {
        const CPrintCells cells = PrintCells(c.w, c.h, c.columns, 32, 24);
        EXPECT_EQ(cells.n, c.n) << c.columns;
        EXPECT_EQ(cells.cellW, c.cellW) << c.w << " " << c.columns;
        EXPECT_EQ(cells.cellH, c.cellH) << c.h << " " << c.columns;
        // Box sizes come back unclamped, so 25 - 64 gives -39. Code that draws into a box has to
        // test for zero or less first.
        EXPECT_EQ(cells.boxW, c.boxW);
        EXPECT_EQ(cells.boxH, c.boxH);
        EXPECT_EQ(cells.band, 48);
    }
}

// One scale serves both sides, taken from whichever side runs out first. 1600 x 1200 in 122 x 221
// scales by 122 / 1600, so the height is 91.5 and rounds to 92. When either side rounds to 0, as
// 5000 x 1 does, both come back 0 and there is no size with only one side left.
TEST(PrintLayout, PicturesKeepTheirAspectInsideTheBox)
{
    struct Case { int32_t pw, ph, bw, bh, w, h; const char *what; } cases[] = {
        {1600, 1200, 122, 221, 122, 92, "landscape picture in a portrait box: the width binds"},
        {1200, 1600, 300, 100, 75, 100, "portrait picture in a landscape box: the height binds"},
        {400, 300, 200, 150, 200, 150, "exactly as tall as the box"},
        {100, 100, 50, 80, 50, 50, "square"},
        {1000, 999, 100, 100, 100, 100, "rounds half away from zero to the box"},
        {0, 100, 50, 50, 0, 0, "a picture without width gets nothing"},
        {100, 100, 0, 50, 0, 0, "a box without width gets nothing"},
        {100, 100, 50, -3, 0, 0, "a box with no height gets nothing"},
        {5000, 1, 50, 50, 0, 0, "a picture that fits as no pixel at all"},
    };
    for (const Case &c : cases) {
        const C2iVector size = FitPrintPicture(c.pw, c.ph, c.bw, c.bh);
        EXPECT_EQ(size.x, c.w) << c.what;
        EXPECT_EQ(size.y, c.h) << c.what;
        // A box side may be negative while the fitted size is then 0, hence the limit is raised to
        // 0 before comparing.
        EXPECT_LE(size.x, std::max(c.bw, 0)) << c.what;
        EXPECT_LE(size.y, std::max(c.bh, 0)) << c.what;
    }
}

// The arguments after the cells are row, then column, both from 0. Across, the 136 wide picture
// starts 32 into its 200 wide cell. Down, it is centred in the 152 high box and not in the whole
// cell: (152 - 100) / 2 = 26, which keeps it clear of the label band.
TEST(PrintLayout, PicturesAreCentredAcrossAndDownTheBoxUnlessAsTallAsIt)
{
    const CPrintCells cells = PrintCells(400, 400, 2, 32, 24);   // cells 200 x 200, boxes 136 x 152
    const CiRect shorter = PlacePrintPicture(cells, 1, 1, C2iVector{136, 100});
    EXPECT_EQ(shorter.left, 200 + 32);
    EXPECT_EQ(shorter.top, 200 + 26);
    const CiRect tall = PlacePrintPicture(cells, 0, 1, C2iVector{114, 152});
    EXPECT_EQ(tall.top, 0) << "as tall as the box: at the cell's top";
    EXPECT_EQ(tall.left, 200 + 43);
    EXPECT_TRUE(PlacePrintPicture(cells, 0, 0, C2iVector{0, 0}).IsEmpty());
}

// The number printed is the entry's index plus one, so index 2 shows as 3. A carriage return parts
// the number line from the name line and a newline ends the label. With either toggle on, both
// lines exist even if one is empty, so a name stays on the second line when numbers are off.
TEST(PrintLayout, LabelsForEveryCombinationOfNumbersAndNames)
{
    struct Case { bool numbers, names; const char *name; const char *text; std::vector<std::string> lines; } cases[] = {
        {true, true, "a.jpg", "3\ra.jpg\n", {"3", "a.jpg"}},
        {true, false, "a.jpg", "3\r\n", {"3", ""}},
        {false, true, "a.jpg", "\ra.jpg\n", {"", "a.jpg"}},
        {false, false, "a.jpg", "\n", {""}},
        {true, true, "", "3\r\n", {"3", ""}},
        {true, true, nullptr, "3\r\n", {"3", ""}},
    };
    for (const Case &c : cases) {
        const std::string text = PrintLabelText(2, c.numbers, c.names, c.name);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(PrintLabelLines(text), c.lines) << c.text;
    }
}

// A page holds n x n entries and the count rounds up: 1000 entries at 16 a page make 62.5, so 63.
// The n here follows the same limits as the cells: 0 counts as 1, and 9 counts as 4. No entries
// still give one page.
TEST(PrintLayout, PageCounts)
{
    struct Case { size_t entries; long n, pages; } cases[] = {
        {5, 2, 2}, {4, 2, 1}, {7, 3, 1}, {10, 3, 2}, {0, 2, 1}, {1000, 4, 63}, {3, 0, 3}, {20, 9, 2},
    };
    for (const Case &c : cases) EXPECT_EQ(PrintPageCount(c.entries, c.n), c.pages) << c.entries << " in " << c.n;
}

// Fit returns a single size for the whole list, so the most demanding label decides how every
// other one is drawn.
TEST(PrintLabelFont, FitsEveryLabelOfTheRunAndEndsAtOneWhenNothingFits)
{
    CFoStyle style;
    ASSERT_TRUE(style.IsValid());
    CPrintLabelFont font(&style);
    ASSERT_TRUE(font.Usable());

    font.SetSize(20);
    const C2iVector one = font.Measure("12\r\n");
    const C2iVector two = font.Measure("12\rlonger name\n");
    EXPECT_GT(two.x, one.x);
    // The empty second line still takes up height, which keeps the number line in the same place
    // whether or not a name follows.
    EXPECT_EQ(one.y, two.y) << "two lines either way";
    EXPECT_GT(one.y, font.Measure("\n").y);

    const std::vector<std::string> plain = {"1\ra.jpg\n", "2\rb.jpg\n"};
    const float roomy = font.Fit(plain, 48, 140, 48);
    EXPECT_LT(roomy, 48.0f) << "two lines of 48 never fit a band of 48";
    for (const std::string &label : plain) {
        const C2iVector m = font.Measure(label);
        EXPECT_LE(m.x, 140);
        EXPECT_LE(m.y, 48);
    }
    // Measure works at the size last set, so the size is raised by one here before measuring
    // again. The height is what stops these short labels from growing, not the width of 140.
    font.SetSize(roomy + 1);
    EXPECT_GT(font.Measure(plain[0]).y, 48) << "the largest size that fits";

    // One 255-character name shrinks the whole run, wherever it stands.
    std::vector<std::string> run = plain;
    run.insert(run.begin() + 1, "2\r" + std::string(255, 'w') + "\n");
    const float shrunk = font.Fit(run, 48, 140, 48);
    EXPECT_EQ(shrunk, 1.0f) << "a label that never fits stops at size 1";
    std::vector<std::string> reversed(run.rbegin(), run.rend());
    EXPECT_EQ(font.Fit(reversed, 48, 140, 48), shrunk);

    // Forty letters fall between the two extremes, which shows that the size is searched for and
    // does not just jump from the roomy size to 1.
    const float medium = font.Fit({"1\r" + std::string(40, 'w') + "\n", "2\ra\n"}, 48, 140, 48);
    EXPECT_GT(medium, 1.0f);
    EXPECT_LT(medium, roomy);
}

} // namespace
