// Printing to PDF files: pages counted by pdfinfo, cells read back through pdftoppm, and what a failed
// print leaves behind (nothing).
#include "PrintFixture.h"

#include "os/CFileDialog.h"
#include "pixwell/CPrintImageEnhance.h"
#include "pixwell/CPrintLabelFont.h"
#include "pixwell/PrintLayout.h"
#include "pixwell/PrintPage.h"

#include <cairo.h>

#include <fstream>
#include <sstream>

namespace {

using printfx::Mean;
using printfx::Near;

// Runs a print with the file chooser replaced by a responder: a test sets the path the chooser
// will give, calls Print, then reads the PDF back and compares colours at places worked out with
// the same layout functions the print uses.
class PrintPdf : public printfx::PrintRun {
protected:
    void SetUp() override
    {
        PrintRun::SetUp();
        pdf = Dir() + "/show.pdf";
        // The responder reads the answer when the chooser is asked, not when it is installed, so a
        // test may change the answer up to its Print call. An empty answer returns the untouched
        // result, which the print takes as a cancel.
        CFileDialog::SetResponder([this](const CFileDialogRequest &request) {
            asked.push_back(request);
            CFileDialogResult r;
            if (answer.empty()) return r;
            r.code = 0;
            r.path = answer;
            r.folder = CFileDialog::FolderOf(answer);
            return r;
        });
        answer = pdf;
        // A page choice has to be accepted before printing, as there may be no page without one.
        // The default is A4 portrait, 595 x 842 points.
        print.Accept(CPageChoice{});
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture and must not outlive it.
        CFileDialog::SetResponder(nullptr);
        PrintRun::TearDown();
    }
    // Returns the print's own code: 0 when done, 24 when the chooser is cancelled. The call takes
    // names before numbers, the reverse of this helper, and the bool parameter hides the fixture's
    // list of names, which is why that one is reached through this. The 32 and 24 must match those
    // given to PrintCells in the expectations.
    long Print(long columns, bool numbers = true, bool names = true)
    {
        return CPrintImageEnhance::PrintImages(&print, links.get(), 0, CImVector(255, 255, 255, 255), columns, columns,
                                               32, 24, names, numbers, nullptr, this->names.get(), "Trip", 72, 0, 1.0f,
                                               0, 1, matrices.get());
    }
    // The folder's entries other than the pictures and the kept choice.
    std::vector<std::string> Leftovers()
    {
        // The folder is read in no particular order, so the result can be compared directly only
        // while one entry at most is expected.
        std::vector<std::string> found;
        for (const auto &e : printfx::fs::directory_iterator(Dir()))
            if (e.path().extension() != ".png" && e.path().filename() != "config") found.push_back(e.path().filename());
        return found;
    }
    // Cell e's picture on page 1 of an A4 portrait print, in page pixels at 72 dpi.
    CiRect PictureOnPage(long columns, long e, int32_t pw, int32_t ph)
    {
        // 559 x 806 is A4 less 18 points on each side. Adding 18 moves from the printable area to
        // the page, and the further 3 pixels on each side keep blended edge pixels out of the
        // mean. The entry is reduced to its place on its own page: in a 2 x 2 layout entry 4
        // becomes cell 0, row 0, column 0.
        const CPrintCells cells = PrintCells(559, 806, columns, 32, 24);
        const long k = e % long(cells.PerPage());
        CiRect r = PlacePrintPicture(cells, k / columns, k % columns, FitPrintPicture(pw, ph, cells.boxW, cells.boxH));
        return CiRect(r.top + 18 + 3, r.left + 18 + 3, r.bottom + 18 - 3, r.right + 18 - 3);
    }

    CPrintImage print;
    std::string pdf, answer;
    std::vector<CFileDialogRequest> asked;
};

// One colour for each entry, so a picture in the wrong cell shows up as a wrong mean. The seven
// entries of the row by row test use them all.
const uint32_t kColours[] = {0xD03020, 0x20A040, 0x2040C0, 0xE0C020, 0x802080, 0x20C0C0, 0x604020};

TEST_F(PrintPdf, FiveSlidesInTwoByTwoGiveTwoPagesWithEachPictureInItsCell)
{
    // The third picture is taller than wide, so its box is limited by another side than its
    // neighbours' and a fit that ignored the aspect would miss the sampled area.
    for (int k = 0; k < 5; ++k) Add(kColours[k], k == 2 ? 90 : 160, 120);
    CPrintImageEnhance::SetDocument("Trip", Dir());
    ASSERT_EQ(Print(2), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initialName, "Trip.pdf");
    EXPECT_EQ(asked[0].initialFolder, Dir());
    ASSERT_EQ(printfx::PdfPages(pdf), 2);

    CImage one = printfx::PdfPage(pdf, 1, Dir());
    ASSERT_EQ(one.Width(), 595);
    ASSERT_EQ(one.Height(), 842);
    for (long e = 0; e < 4; ++e) {
        const CiRect r = PictureOnPage(2, e, e == 2 ? 90 : 160, 120);
        EXPECT_TRUE(Near(Mean(one, r), kColours[e])) << "cell " << e;
    }
    CImage two = printfx::PdfPage(pdf, 2, Dir());
    // Entry 4 is the first on page 2. Entry 5 does not exist, and its place is checked for white
    // with a tolerance of 1.
    EXPECT_TRUE(Near(Mean(two, PictureOnPage(2, 4, 160, 120)), kColours[4]));
    EXPECT_TRUE(Near(Mean(two, PictureOnPage(2, 5, 160, 120)), 0xFFFFFF, 1)) << "cells after the last stay white";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"show.pdf"});
}

// Numbers ink the upper half of the band and names the lower half. With both off the band has to
// stay free of ink.
TEST_F(PrintPdf, LabelsInkTheLinesTheirToggleSetsUnderEveryPicture)
{
    Add(kColours[0], 160, 120, "first.jpg");
    struct Case { bool numbers, names, top, bottom; } cases[] = {
        {true, true, true, true}, {true, false, true, false}, {false, true, false, true}, {false, false, false, false},
    };
    const CPrintCells cells = PrintCells(559, 806, 2, 32, 24);
    for (const Case &c : cases) {
        ASSERT_EQ(Print(2, c.numbers, c.names), 0);
        CImage page = printfx::PdfPage(pdf, 1, Dir());
        // The band is the lowest 48 points of the cell. In 2 x 2 the cell is 403 high, so it runs
        // from 18 + 403 - 48 = 373, with its middle at 397.
        const int32_t bandTop = 18 + cells.cellH - cells.band, middle = bandTop + cells.band / 2;
        // Ink is told by the blue byte alone. The picture's blue, 0x20, would pass as ink too, so
        // the scan must start at the band's top, below the picture's box.
        auto dark = [&](int32_t from, int32_t to) {
            for (int32_t y = from; y < to; ++y)
                for (int32_t x = 18; x < 18 + cells.cellW; ++x)
                    if ((page.At(x, y) & 0xFF) < 96) return true;
            return false;
        };
        EXPECT_EQ(dark(bandTop, middle), c.top) << c.numbers << c.names;
        EXPECT_EQ(dark(middle, bandTop + cells.band), c.bottom) << c.numbers << c.names;
    }
}

// A cancel is not a failure: the code is 24 and the recorded failure stays kNone, so a caller can
// tell it from an error worth reporting.
TEST_F(PrintPdf, ACancelledChooserPrintsNothing)
{
    Add(kColours[0]);
    answer.clear();
    EXPECT_EQ(Print(1), 24);
    EXPECT_EQ(CPrintImageEnhance::LastFailure(), EPrintFailure::kNone);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(PrintPdf, AFolderThatCannotBeWrittenGivesTheFileCodeAndWritesNothing)
{
    Add(kColours[0]);
    answer = Dir() + "/no such folder/show.pdf";
    // The exact code depends on the file error; only its sign is fixed here, which sets it apart
    // from the positive 24 of a cancel.
    const long rc = Print(1);
    EXPECT_LT(rc, 0) << "the file error's code";
    EXPECT_EQ(CPrintImageEnhance::LastFailure(), EPrintFailure::kFile);
    EXPECT_TRUE(Leftovers().empty());
}

// With four cells a page, entry 4 is the first on page 2, so the failure comes after a full page
// has been drawn. A file already at the chosen path must come through unchanged, and nothing half
// written may remain next to it.
TEST_F(PrintPdf, AMissingPictureStopsThePrintAndLeavesNoPdfNotEvenTheOldOne)
{
    for (int k = 0; k < 6; ++k) Add(kColours[k]);
    std::ofstream(pdf) << "kept";
    printfx::fs::remove(Dir() + "/p4.png");
    EXPECT_NE(Print(2), 0);
    EXPECT_EQ(CPrintImageEnhance::LastFailure(), EPrintFailure::kPicture);
    EXPECT_EQ(CPrintImageEnhance::LastFailedEntry(), 4u);
    std::ifstream in(pdf);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "kept") << "the file chosen keeps what it held";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"show.pdf"}) << "no partial file beside it";
}

// Letter on its side is 792 x 612, which less 36 leaves 756 x 576 to lay out. Its single box is
// 692 x 528, so the 60 x 200 picture is enlarged to 158 x 528 and sits at the top of the cell.
TEST_F(PrintPdf, ALandscapePageAndTheCallsArgumentsAreKept)
{
    Add(kColours[0]);
    Add(kColours[1], 60, 200);
    print.Accept(CPageChoice{EPrintPaper::kLetter, true});
    ASSERT_EQ(Print(1), 0);
    EXPECT_EQ(printfx::PdfPages(pdf), 2);
    CImage page = printfx::PdfPage(pdf, 2, Dir());
    EXPECT_EQ(page.Width(), 792);
    EXPECT_EQ(page.Height(), 612);
    const CPrintCells cells = PrintCells(756, 576, 1, 32, 24);
    CiRect r = PlacePrintPicture(cells, 0, 0, FitPrintPicture(60, 200, cells.boxW, cells.boxH));
    EXPECT_EQ(r.top, 0) << "the portrait picture fills the box's height";
    EXPECT_TRUE(Near(Mean(page, CiRect(r.top + 21, r.left + 21, r.bottom + 15, r.right + 15)), kColours[1]));
    // The last call's arguments are kept after the print ends, which lets the values passed
    // through the long parameter list be checked one by one.
    const CPrintCall &call = CPrintImageEnhance::LastCall();
    EXPECT_EQ(call.entries, 2u);
    EXPECT_EQ(call.caption, "Trip");
    EXPECT_EQ(call.pageReused, 1);
    EXPECT_EQ(call.margin, 32);
    EXPECT_EQ(call.bandHalf, 24);
}

// The page drawing on a picture, as the preview uses it: rows reported as they are drawn, cells whose
// boxes have no room left without pictures, a page past the last left blank.
TEST_F(PrintPdf, ThePageDrawingOnAPictureRowByRow)
{
    for (int k = 0; k < 7; ++k) Add(kColours[k]);
    // The run holds bare pointers to the fixture's tables and to the font below, so all of them
    // must stay alive until the last page is drawn.
    CPrintRun run;
    run.links = links.get();
    run.names = names.get();
    run.matrices = matrices.get();
    CPrintLabelFont font(nullptr);
    run.font = &font;
    struct Case { int32_t w, h; long n; size_t page; std::vector<long> rows; bool pictures; } cases[] = {
        {400, 560, 3, 0, {0, 1, 2}, true},   // 7 entries: rows 0 to 2, cells 7 and 8 white
        {400, 560, 2, 1, {0, 1}, true},
        {400, 560, 2, 2, {}, false},         // past the last page
        {120, 120, 4, 0, {0, 1}, false},     // boxes of no size: labels only
    };
    for (const Case &c : cases) {
        CImage paper(c.w, c.h);
        // Cairo draws straight into the paper's own pixels, without a copy. The paper must
        // therefore outlive the surface, and the row length must be the image's own.
        cairo_surface_t *surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char *>(paper.Pixels()), CAIRO_FORMAT_RGB24, c.w, c.h, paper.StrideBytes());
        cairo_t *cr = cairo_create(surface);
        run.columns = c.n;
        const CPrintCells cells = PrintCells(c.w, c.h, c.n, 32, 24);
        // The cells change size with each case, so the labels are fitted again before drawing,
        // after the column count has been set.
        FitPrintLabels(run, cells);
        std::vector<long> rows;
        CPrintPageTrouble trouble;
        const long rc = DrawPrintPage(cr, run, cells, c.page, &trouble,
                                      [](void *context, long row) { static_cast<std::vector<long> *>(context)->push_back(row); },
                                      &rows);
        // Destroying the context and then the surface finishes all pending drawing, so the pixels
        // read below are complete.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        EXPECT_EQ(rc, 0);
        EXPECT_FALSE(trouble.pictureFailed);
        EXPECT_EQ(rows, c.rows) << c.n << " page " << c.page;
        const size_t first = c.page * cells.PerPage();
        bool anyPicture = false;
        for (size_t k = 0; k < cells.PerPage(); ++k) {
            const long r = long(k) / c.n, col = long(k) % c.n;
            const CiRect box(r * cells.cellH + 4, col * cells.cellW + 34, r * cells.cellH + cells.boxH - 4,
                             col * cells.cellW + cells.cellW - 34);
            const bool entry = first + k < 7;
            // At 120 x 120 in 4 x 4 a cell is 30 x 30 and its box -34 x -18, so there is no area
            // to sample.
            if (cells.boxW <= 0 || cells.boxH <= 0) continue;
            // Only the middle third of the box is averaged. A fitted picture is centred and may
            // leave white on two sides, which would pull the mean away from its colour.
            const auto mean = Mean(paper, CiRect(box.top + box.Height() / 3, box.left + box.Width() / 3,
                                                 box.bottom - box.Height() / 3, box.right - box.Width() / 3));
            if (entry) EXPECT_TRUE(Near(mean, kColours[first + k])) << "cell " << k;
            else EXPECT_TRUE(Near(mean, 0xFFFFFF, 1)) << "cell " << k << " stays white";
            anyPicture = anyPicture || entry;
        }
        EXPECT_EQ(anyPicture, c.pictures);
    }
}

TEST_F(PrintPdf, ThePrintDialogsExportReachesAPdfTooUnderADisplay)
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    for (int k = 0; k < 3; ++k) Add(kColours[k]);
    const std::string exported = Dir() + "/exported.pdf";
    CPrintImageEnhance::SetPrintDialogExport(exported);
    const long rc = Print(2);
    // The export path is cleared before the first ASSERT, since a failed one leaves the test at
    // once and the path would carry over into later prints.
    CPrintImageEnhance::SetPrintDialogExport("");
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(asked.empty()) << "no file chooser on this route";
    ASSERT_EQ(printfx::PdfPages(exported), 1);
    CImage page = printfx::PdfPage(exported, 1, Dir());
    ASSERT_GT(page.Width(), 0);
    // The dialog's page has margins of its own: the first cell's middle holds the first picture.
    const int32_t cx = page.Width() / 4, cy = page.Height() / 4 - 24;
    EXPECT_TRUE(Near(Mean(page, CiRect(cy - 4, cx - 4, cy + 4, cx + 4)), kColours[0]));
}

} // namespace
