// The print preview in the running program: opened from the out room's panel, paged, printed to PDF,
// and the direct prints of the print key, the menus and the out room's buttons.
#include "../pixwell/PrintFixture.h"
#include "../shell/rooms_fixture.h"

#include "collect/CNanoFilmstrip.h"
#include "effects/CPrintPreview.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/ui/CTxElement.h"
#include "os/CFileDialog.h"
#include "pixwell/CPrintImageEnhance.h"
#include "pixwell/PrintLayout.h"
#include "shell/kit/AppString.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/CRoomData.h"
#include "shell/kit/MenuServices.h"
#include "shell/RoomSeams.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using printfx::Mean;
using printfx::Near;

// Runs the print preview inside the whole program, with slides of one plain colour each, and
// recognises a slide on paper by the mean colour at the middle of its cell. Page setup waits for a
// key and the file dialog is answered by a responder, so the key has to be queued before the call
// that opens the page setup. Once accepted, that setup is kept, and later prints in the same test
// need no key. Results are read from the preview's paper, from the PDF written and from the
// recorded notifications.
const uint32_t kColours[] = {0xD03020, 0x20A040, 0x2040C0, 0xE0C020, 0x802080, 0x20C0C0, 0x604020, 0xC06090};

// Puts the program in the out room with an empty scratch folder, and answers the file dialog with
// a PDF path there unless a test changes the answer.
class PrintRoom : public RoomsFixture {
protected:
    void SetUp() override
    {
        scratch = fs::temp_directory_path() / ("vorn-print-room-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(scratch);
        fs::create_directories(scratch / "config");
        ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        pdf = (scratch / "show.pdf").string();
        answer = pdf;
        // Installed before the program starts, and counts every request. An empty answer returns
        // the result untouched, with neither code nor path set.
        CFileDialog::SetResponder([this](const CFileDialogRequest &) {
            ++asked;
            CFileDialogResult r;
            if (!answer.empty()) {
                r.code = 0;
                r.path = answer;
            }
            return r;
        });
        RoomsFixture::SetUp();
        GoTo(kOutRoom);
        preview = PrintPreview();
        ASSERT_NE(preview, nullptr);
        strip = NanoFilmstrip();
        ASSERT_NE(strip, nullptr);
    }
    void TearDown() override
    {
        // The program is taken down first; then the responder, which captured this object, is
        // removed before the object goes.
        RoomsFixture::TearDown();
        CFileDialog::SetResponder(nullptr);
        fs::remove_all(scratch);
    }
    std::string Picture(int k) const { return (scratch / ("slide" + std::to_string(k) + ".png")).string(); }
    // Slides 0 .. n-1, each a picture of one colour.
    void AddSlides(int n, int32_t w = 160, int32_t h = 120)
    {
        for (int k = 0; k < n; ++k) {
            // Slide k gets colour k, starting again after eight. The alpha byte is set to full.
            std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | kColours[k % 8]);
            ASSERT_EQ(SavePng(Picture(k), px.data(), w, h, w * 4), 0);
            CImLink *link = nullptr;
            ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(Picture(k))), 0);
            ASSERT_NE(strip->SlideAt(k), nullptr);
            strip->SlideAt(k)->SetImageLink(link);
        }
    }
    // A click on the element's middle; with answer set, Enter follows it (for the page setup it opens).
    void Click(CElement *e, bool answer = false)
    {
        // Input is injected in desktop coordinates, so the element's own rectangle is converted
        // first.
        const CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
        Off().InjectButton((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, true);
        Off().InjectButton((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, false);
        // Queued before the beat that handles the click: the page setup opens within that beat and
        // would otherwise wait for an answer.
        if (answer) Off().InjectKey(kVkReturn, 13);
        Beat();
    }
    // The page setup answers Enter (its shown choice, A4 portrait at first).
    long Open()
    {
        // Queued first, since Open runs the page setup and returns when it has been answered.
        Off().InjectKey(kVkReturn, 13);
        return preview->Open(1.0f, 0);
    }
    // Lets one beat pass before the text is read, so the counter reflects the last change.
    std::string Counter()
    {
        Beat();
        return preview->pageCounter->TxText();
    }
    // Cell k's picture middle on the paper of an n x n preview.
    std::array<double, 3> PaperCell(long n, long k)
    {
        CImage *paper = preview->paperPage->Image();
        const CPrintCells cells = PrintCells(paper->Width(), paper->Height(), n, 32, 24);
        const int32_t cx = int32_t(k % n) * cells.cellW + cells.cellW / 2, cy = int32_t(k / n) * cells.cellH + cells.boxH / 2;
        return Mean(*paper, CiRect(cy - 3, cx - 3, cy + 3, cx + 3));
    }
    int Notified(long string)
    {
        return Count("notify", AppStringCopy(string));
    }

    fs::path scratch;
    std::string pdf, answer;
    // How many times the file dialog was asked for; a cancelled page setup leaves it alone.
    int asked = 0;
    CPrintPreview *preview = nullptr;
    CNanoFilmstrip *strip = nullptr;
};

// Four cells to a page put slide 4 alone on page 2, in cell 0, and slide 3 in the last cell of
// page 1.
TEST_F(PrintRoom, FiveSlidesInTwoByTwoPageForwardAndBackWithinTheRun)
{
    AddSlides(5);
    ASSERT_EQ(Open(), 0);
    ASSERT_TRUE(preview->IsShown());
    Click(preview->layoutButtons[1]);
    EXPECT_EQ(preview->pageCount, 2);
    EXPECT_EQ(Counter(), "1 of 2");
    EXPECT_FALSE(preview->backButton->Visible());
    Click(preview->forwardButton);
    EXPECT_EQ(Counter(), "2 of 2");
    EXPECT_FALSE(preview->forwardButton->Visible());
    EXPECT_TRUE(Near(PaperCell(2, 0), kColours[4]));
    // Called directly, because the button is hidden on the last page; the handler has to keep to
    // the range by itself.
    preview->OnPreviewForward(preview->forwardButton, nullptr, {}, {});
    EXPECT_EQ(preview->currentPage, 2) << "forward stops at the last page";
    Click(preview->backButton);
    EXPECT_EQ(Counter(), "1 of 2");
    preview->OnPreviewBack(preview->backButton, nullptr, {}, {});
    EXPECT_EQ(preview->currentPage, 1) << "back stops at the first";
    EXPECT_TRUE(Near(PaperCell(2, 3), kColours[3]));
}

TEST_F(PrintRoom, ALayoutOrToggleChangeGoesToPageOne)
{
    AddSlides(5);
    ASSERT_EQ(Open(), 0);
    Click(preview->layoutButtons[1]);
    // The last entry is the layout already chosen: pressing it again also returns to page one.
    for (CImElement *change : {preview->fileNamesToggle, preview->frameNumbersToggle, preview->layoutButtons[1]}) {
        Click(preview->forwardButton);
        ASSERT_EQ(preview->currentPage, 2);
        Click(change);
        EXPECT_EQ(preview->currentPage, 1) << change->Name();
        EXPECT_EQ(Counter(), "1 of 2");
    }
    // One click each turned both off.
    EXPECT_EQ(preview->fileNamesOn, 0);
    EXPECT_EQ(preview->frameNumbersOn, 0);
    EXPECT_EQ(preview->fileNamesToggle->ImageIndex(), 0);
}

TEST_F(PrintRoom, SevenSlidesInThreeByThreeAreOnePageWithTheLastCellsWhite)
{
    AddSlides(7);
    ASSERT_EQ(Open(), 0);
    Click(preview->layoutButtons[2]);
    EXPECT_EQ(preview->pageCount, 1);
    EXPECT_FALSE(preview->forwardButton->Visible());
    EXPECT_FALSE(preview->backButton->Visible());
    for (long k = 0; k < 7; ++k) EXPECT_TRUE(Near(PaperCell(3, k), kColours[k])) << k;
    // The two cells past the last slide are bare paper, so the tolerance is just 1.
    for (long k : {7, 8}) EXPECT_TRUE(Near(PaperCell(3, k), 0xFFFFFF, 1)) << k;
}

TEST_F(PrintRoom, AcceptPrintsWhatThePreviewShowsIntoThePdfAndCloses)
{
    // Upright pictures, 90 x 120, so that the fitting in the cells is put to use.
    AddSlides(4, 90, 120);
    ASSERT_EQ(Open(), 0);
    Click(preview->layoutButtons[1]);
    CImage *paper = preview->paperPage->Image();
    ASSERT_LT(paper->Width(), paper->Height()) << "an A4 portrait page is taller than wide";
    // Enter accepts the preview, which prints and closes it.
    Off().InjectKey(kVkReturn, 13);
    Beat();
    EXPECT_FALSE(preview->IsShown());
    EXPECT_EQ(preview->linkTable, nullptr);
    ASSERT_EQ(printfx::PdfPages(pdf), 1);
    CImage page = printfx::PdfPage(pdf, 1, scratch.string());
    // An A4 page is 595 x 842 points. Less a margin of 18 on each side that leaves 559 x 806, and
    // the 18 is added back below to get from the printed area to the page.
    const CPrintCells printed = PrintCells(559, 806, 2, 32, 24);
    for (long k = 0; k < 4; ++k) {
        const C2iVector size = FitPrintPicture(90, 120, printed.boxW, printed.boxH);
        CiRect r = PlacePrintPicture(printed, k / 2, k % 2, size);
        const int32_t cx = 18 + (r.left + r.right) / 2, cy = 18 + (r.top + r.bottom) / 2;
        EXPECT_TRUE(Near(Mean(page, CiRect(cy - 5, cx - 5, cy + 5, cx + 5)), kColours[k])) << "pdf cell " << k;
        // The paper's picture outlives the closing, so both can be compared with the same colour.
        EXPECT_TRUE(Near(PaperCell(2, k), kColours[k])) << "paper cell " << k;
    }
}

TEST_F(PrintRoom, DirectPrintsRunThePageSetupOnlyWhenNoneIsKept)
{
    AddSlides(3);
    Off().InjectKey(kVkEscape, 27);
    // Escape ends the print before any file is asked for, and no page setup is kept, so the next
    // print has to run it.
    EXPECT_EQ(preview->PrintSlides(-1, 0), 24) << "a cancelled page setup";
    EXPECT_EQ(asked, 0);

    Off().InjectKey(kVkReturn, 13);
    ASSERT_EQ(preview->PrintSlides(-1, 0), 0);
    EXPECT_EQ(CPrintImageEnhance::LastCall().pageReused, 0) << "the page setup ran in this call";
    EXPECT_EQ(CPrintImageEnhance::LastCall().entries, 3u);

    // No key is queued for this print: the page setup accepted above has to be reused. Slot 1
    // prints that slide alone, whereas -1 prints them all.
    preview->columns = preview->rows = 0;
    ASSERT_EQ(preview->PrintSlides(1, 0), 0);
    EXPECT_EQ(CPrintImageEnhance::LastCall().pageReused, 1) << "the kept page setup";
    EXPECT_EQ(CPrintImageEnhance::LastCall().columns, 1) << "columns never set print 1 x 1";
    EXPECT_EQ(CPrintImageEnhance::LastCall().entries, 1u) << "only the slot asked for";
    EXPECT_EQ(printfx::PdfPages(pdf), 1);
    EXPECT_EQ(preview->linkTable, nullptr);
}

TEST_F(PrintRoom, ADirectPrintCancelsAShownPreviewFirst)
{
    AddSlides(2);
    ASSERT_EQ(Open(), 0);
    ASSERT_TRUE(preview->IsShown());
    // Needs no key either, as opening the preview already ran the page setup.
    ASSERT_EQ(preview->PrintSlides(-1, 0), 0);
    EXPECT_FALSE(preview->IsShown());
    // With the tables released, drawing a page has to return an error code and not touch them.
    EXPECT_EQ(preview->linkTable, nullptr);
    // Paging the closed preview has no tables to use.
    EXPECT_EQ(preview->RenderPage(0), 9);
}

TEST_F(PrintRoom, APictureWithoutANameIsLabelledWithTheStringsEntry)
{
    AddSlides(1);
    auto *nameless = new CImLink;
    // A path ending in a slash has no file name after it, which makes the label fall back on the
    // string.
    nameless->SetFileSpec(CFileSp(scratch.string() + "/"));
    ASSERT_EQ(GetImLinkMgr()->AddLink(nameless), 0);
    strip->SlideAt(1)->link = nameless;
    ASSERT_EQ(Open(), 0);
    ASSERT_NE(preview->nameTable, nullptr);
    ASSERT_EQ(preview->nameTable->Count(), 2u);
    EXPECT_STREQ((*preview->nameTable)[0], "slide0.png");
    EXPECT_STREQ((*preview->nameTable)[1], "untitled picture");
}

TEST_F(PrintRoom, EnterAndEscDoNothingWhileThePreviewIsHidden)
{
    AddSlides(2);
    ASSERT_FALSE(preview->IsShown());
    for (int32_t key : {kVkReturn, kVkEscape}) {
        Off().InjectKey(key, uint8_t(key));
        Beat();
    }
    // Enter on a shown preview would print, so no request and no PDF show that the key was
    // ignored.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(fs::exists(pdf));
}

// The preview opens at one slide to a page and so meets the gap at 2 x 2. Slides 0 and 1 make row
// 0; slide 2 fails in row 1, and cell 3 stays white too although its picture exists.
TEST_F(PrintRoom, AMissingPictureClosesThePreviewWithTheRowsDrawnSoFar)
{
    AddSlides(4);
    fs::remove(Picture(2));
    ASSERT_EQ(Open(), 0);
    Click(preview->layoutButtons[1]);
    EXPECT_EQ(Notified(46), 1);
    EXPECT_FALSE(preview->IsShown());
    EXPECT_TRUE(Near(PaperCell(2, 0), kColours[0])) << "row 0 was drawn";
    EXPECT_TRUE(Near(PaperCell(2, 3), 0xFFFFFF, 1)) << "row 1 was not";
}

TEST_F(PrintRoom, ADirectPrintWithAMissingOrDamagedPictureLeavesNoPdf)
{
    AddSlides(3);
    for (bool damaged : {false, true}) {
        if (damaged) std::ofstream(Picture(1), std::ios::trunc) << "not a picture any more";
        else fs::rename(Picture(1), Picture(9));
        // The second pass finds the page setup kept and needs no key.
        if (!damaged) Off().InjectKey(kVkReturn, 13);   // the first print runs the page setup
        EXPECT_NE(preview->PrintSlides(-1, 0), 0) << damaged;
        // The notifications add up over both passes: one after the first, two after the second.
        EXPECT_EQ(Notified(46), damaged ? 2 : 1);
        EXPECT_FALSE(fs::exists(pdf)) << damaged;
        // Looks at the whole folder, so a half-written PDF under another name would be found as
        // well.
        for (const auto &e : fs::directory_iterator(scratch)) EXPECT_NE(e.path().extension(), ".pdf") << e.path();
        if (!damaged) fs::rename(Picture(9), Picture(1));
    }
}

TEST_F(PrintRoom, APdfInAFolderThatCannotBeWrittenTellsTheFileCode)
{
    AddSlides(1);
    answer = (scratch / "missing" / "show.pdf").string();
    Off().InjectKey(kVkReturn, 13);
    const long rc = preview->PrintSlides(-1, 0);
    // The file code is negative and is shown in brackets after the message; the missing folder
    // must not be created on the way.
    EXPECT_LT(rc, 0);
    EXPECT_EQ(Count("notify", AppStringCopy(147) + " (" + std::to_string(rc) + ")"), 1);
    EXPECT_FALSE(fs::exists(scratch / "missing"));
}

TEST_F(PrintRoom, ALongNameInFourByFourShrinksTheLabelsAndThePrintEnds)
{
    AddSlides(3);
    // 251 letters and the four of the extension make 255, the longest file name common Linux file
    // systems take.
    const std::string longName = (scratch / (std::string(251, 'w') + ".png")).string();
    fs::copy_file(Picture(0), longName);
    CImLink *link = nullptr;
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(longName)), 0);
    strip->SlideAt(3)->SetImageLink(link);
    // The narrowest cells tried here, sixteen to the page, so all four slides still fit on one.
    preview->columns = preview->rows = 4;
    Off().InjectKey(kVkReturn, 13);
    ASSERT_EQ(preview->PrintSlides(-1, 0), 0);
    EXPECT_EQ(printfx::PdfPages(pdf), 1);
}

TEST_F(PrintRoom, AQuarterTurnedSlideIsPrintedTurned)
{
    AddSlides(1, 160, 80);
    strip->SlideAt(0)->Rotate90();
    ASSERT_EQ(Open(), 0);
    CImage *paper = preview->paperPage->Image();
    // Starts inside out, with top and left at the far edges, so the first matching pixel sets all
    // four sides.
    CiRect ink(paper->Height(), paper->Width(), 0, 0);
    const CPrintCells cells = PrintCells(paper->Width(), paper->Height(), 1, 32, 24);
    // Stops at the picture's box, leaving the label below it out of the measurement.
    for (int32_t y = 0; y < cells.boxH; ++y)
        for (int32_t x = 0; x < paper->Width(); ++x)
            if (Near({double((paper->At(x, y) >> 16) & 255), double((paper->At(x, y) >> 8) & 255), double(paper->At(x, y) & 255)},
                     kColours[0], 30)) {
                ink.top = std::min(ink.top, y), ink.left = std::min(ink.left, x);
                ink.bottom = std::max(ink.bottom, y + 1), ink.right = std::max(ink.right, x + 1);
            }
    // Turned, 160 x 80 stands at twice its width; asking for more than one and a half times leaves
    // room for blurred edges.
    EXPECT_GT(ink.Height(), ink.Width() * 3 / 2) << "a wide picture turned a quarter stands upright";
}

TEST_F(PrintRoom, AScaleThatWouldDivideByNothingKeepsThePagesOwn)
{
    AddSlides(1);
    Off().InjectKey(kVkReturn, 13);
    // Calls the preview directly, since the helper passes a scale of 1.
    EXPECT_EQ(preview->Open(0.001f, 0), 0);
    ASSERT_NE(preview->printImage.Page(), nullptr);
    EXPECT_EQ(preview->printImage.Page()->ScaleX(), 1.0f);
}

TEST_F(PrintRoom, ThePanelButtonOpensThePreviewAndLeavingTheRoomClosesIt)
{
    AddSlides(2);
    CInOutRoomButtons *panel = RoomSeams::GetOutRoomButtons();
    ASSERT_NE(panel, nullptr);
    // The button leads to the page setup, so Enter is queued along with the click.
    Click(panel->panelButton, true);
    EXPECT_TRUE(preview->IsShown());
    EXPECT_TRUE(RoomSeams::PrintPreviewShown());
    GoTo(kInRoom);
    EXPECT_FALSE(preview->IsShown());
}

TEST_F(PrintRoom, ThePrintKeyTheMenuAndThePrintButtonsPrintDirectly)
{
    AddSlides(2);
    Off().InjectKey('P', 'p', false, true);
    // The print key and the answer to its page setup are queued together and handled in the same
    // beat.
    Off().InjectKey(kVkReturn, 13);
    Beat();
    EXPECT_EQ(CPrintImageEnhance::LastCall().entries, 2u);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(MenuCalls::PrintPreviewExists());
    // The page setup is kept by now, so this and the buttons below need no key.
    ASSERT_EQ(MenuCalls::PrintSlides(-1), 0);
    EXPECT_EQ(asked, 2);

    CInOutRoomButtons *panel = RoomSeams::GetOutRoomButtons();
    strip->SetCurrentIndex(1);
    for (long button : {3, 4}) {
        CImElement *b = panel->bigButtons[button];
        b->Show(1);
        b->SetImOpacity(1.0f, 1);
        Click(b);
        // With slide 1 current, button 3 prints that one slide and button 4 both.
        EXPECT_EQ(CPrintImageEnhance::LastCall().entries, button == 3 ? 1u : 2u) << button;
    }
    // One file request for each print: the key, the menu and the two buttons.
    EXPECT_EQ(asked, 4);
}

} // namespace
