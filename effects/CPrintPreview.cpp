/*
 * Draws the filmstrip's slides as printed pages on screen and hands the same tables to the print
 * code. Init comes first: it finds the elements and attaches the handlers. Open reads the page,
 * builds parallel tables of links, names and matrices, and lets LayoutPaper size the paper and
 * RenderPage draw it. The buttons change grid, labels or page and draw again. Accept prints from
 * the tables and Cancel does not; both then free them and hide the panel. PrintSlides prints
 * without a preview, building and freeing tables within the call.
 */
#include "effects/CPrintPreview.h"

#include "collect/CNanoFilmstrip.h"
#include "effects/PrintPictureSource.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTxElement.h"
#include "os/CairoCalls.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPrintImageEnhance.h"
#include "pixwell/CPrintLabelFont.h"
#include "pixwell/PrintPage.h"
#include "shell/kit/AppString.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/CAskTablet.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

using vornos::Cairo;

namespace {

// What Open and PrintSlides return when there is no filmstrip.
constexpr long kNoStrip = 1;
// Application strings: empty show, a picture that cannot be loaded, a PDF that cannot be written, a
// print the printing system refused.
constexpr long kStringNoSlides = 4, kStringPictureFailed = 46, kStringPdfFailed = 147, kStringPrintFailed = 136;
constexpr size_t kNameBytes = 256;
const CImVector kWhitePaper(0, 255, 255, 255);

// The static handlers receive just an element; Init put the preview's address in its user data
// slot 0. Null for an empty slot or a preview that is no longer valid.
CPrintPreview *PreviewOf(CElement *e)
{
    auto *preview = e ? reinterpret_cast<CPrintPreview *>(e->UserData(0)) : nullptr;
    return preview && preview->IsValid() ? preview : nullptr;
}

// A null start, a missing path and an element of another class all give kErrNotFound with out set
// to null, so callers need a single test.
template <typename T> long FindBelow(CElement *from, const char *path, T *&out)
{
    CElement *e = from ? from->FindByPathName(path) : nullptr;
    out = dynamic_cast<T *>(e);
    return out ? kNoErr : kErrNotFound;
}

void WhitePaper(CImage &paper)
{
    // The active area and origin are reset first so that limits left by earlier drawing do not
    // confine the fill.
    paper.ResetActiveArea();
    paper.SetOrigin(0, 0);
    paper.SetIVs(kWhitePaper);
}

// The paper's own picture, made to the element's size when it has none yet.
CImage *PaperImage(CImElement *paper)
{
    if (!paper) return nullptr;
    if (CImage *im = paper->Image()) return im;
    auto *made = new (std::nothrow) CImage(paper->Location().Width(), paper->Location().Height());
    if (!made || !made->IsValid()) {
        // An object can be allocated and still be invalid, so it is deleted here; deleting null is
        // harmless.
        delete made;
        return nullptr;
    }
    paper->SetImage(made, 0, 1, 1, 1, 0);
    return made;
}

std::string NoExtension(std::string leaf)
{
    // Cuts at the last dot but keeps a name that merely begins with one: "trip.v2.show" becomes
    // "trip.v2", ".show" stays.
    if (size_t dot = leaf.rfind('.'); dot != std::string::npos && dot > 0) leaf.erase(dot);
    return leaf;
}

// The save dialog offers the show's name in the show's folder.
void NameTheDocument()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (strip && !strip->untitled && !strip->showFile.IsEmpty()) {
        const std::filesystem::path path = strip->showFile.PosixPath();
        CPrintImageEnhance::SetDocument(NoExtension(path.filename().string()), path.parent_path().string());
        return;
    }
    // An untitled show has no folder to offer, so the folder is left empty.
    CPrintImageEnhance::SetDocument(AppStringCopy(145, "Untitled"), std::string());
}

// What a print that failed tells the user; a cancel tells nothing.
void ReportPrint(long rc)
{
    if (rc == kNoErr || rc == kErrCancelled) return;
    // The return code does not say which stage failed; LastFailure does. The code itself appears
    // only in the PDF message.
    switch (CPrintImageEnhance::LastFailure()) {
    case EPrintFailure::kPicture: CAppl::Notify(AppStringCopy(kStringPictureFailed).c_str()); break;
    case EPrintFailure::kFile:
        CAppl::Notify((AppStringCopy(kStringPdfFailed) + " (" + std::to_string(rc) + ")").c_str());
        break;
    case EPrintFailure::kPrinter: CAppl::Notify(AppStringCopy(kStringPrintFailed).c_str()); break;
    default: break;
    }
}

// The pressed face while the pointer button is held, or for 50 ms after a click.
void PressFeedback(CImElement *button)
{
    if (!button) return;
    // Needs a second image for the pressed face; a button with fewer keeps its present one.
    if (button->ImageCount() > 1) button->SetImage(1, 0, 1, 1, 1);
    // The button can disappear during the wait, so it is tested in the loop and again before its
    // normal face is restored.
    if (CPlatform::ButtonDown()) {
        while (CPlatform::ButtonDown() && CElement::IsLive(button)) CTimer::DelayMilliSeconds(10);
    } else {
        CTimer::DelayMilliSeconds(50);
    }
    if (CElement::IsLive(button) && button->ImageCount() > 0) button->SetImage(0, 0, 1, 1, 1);
}

// What ShowRow needs while a page is being drawn: the element to repaint and the surface over its
// pixels. Owns neither.
struct PaperRows {
    CImElement *paper;
    cairo_surface_t *surface;
};

void ShowRow(void *context, long)
{
    auto *rows = static_cast<PaperRows *>(context);
    // Cairo may hold back drawing; the flush puts it into the pixels before the element is told
    // they changed.
    Cairo()->cairo_surface_flush(rows->surface);
    rows->paper->ImChanged(1, 0, 1);
}

} // namespace

CPrintPreview::CPrintPreview()
{
    // Paired with RemovePrintPictureSource in the destructor.
    InstallPrintPictureSource();
    valid = 1;
}

CPrintPreview::~CPrintPreview()
{
    FreeTables();
    delete printText;
    printText = nullptr;
    RemovePrintPictureSource();
    valid = 0;
}

const char *CPrintPreview::StringEntry(int32_t n) const
{
    // Gives an empty string, not null, for a missing list or entry, so the result can go straight
    // to snprintf. Entry 0 is the caption, 1 the name of a picture without one, 3 the text between
    // page number and page count.
    const char *text = strings ? strings->ListText("_strings", n) : nullptr;
    return text ? text : "";
}

long CPrintPreview::Init(CElement *root_, uint8_t show)
{
    if (!root_) return kErrMemory;
    if (!root_->Descendency()) return kErrNothing;
    root = root_;
    if (long rc = FindBelow(root, "ppContainer", ppContainer)) return rc;
    if (long rc = FindBelow(root, "_strings", strings)) return rc;
    // Needs the strings element found just above. A longer text is cut to the caption buffer.
    std::snprintf(caption, sizeof caption, "%s", StringEntry(0));

    CElement *paperContainer = nullptr;
    if (long rc = FindBelow(ppContainer, "paperContainer", paperContainer)) return rc;
    // The lookups run in table order and the first that fails ends Init with its code. The grid
    // buttons are stored so that index n - 1 is the n x n grid, which Open relies on.
    struct Find {
        CElement *from;
        const char *path;
        CImElement **out;
    } finds[] = {
        {paperContainer, "paperPage", &paperPage},     {ppContainer, "1x1", &layoutButtons[0]},
        {ppContainer, "2x2", &layoutButtons[1]},       {ppContainer, "3x3", &layoutButtons[2]},
        {ppContainer, "4x4", &layoutButtons[3]},       {ppContainer, "accept", &acceptButton},
        {ppContainer, "cancel", &cancelButton},        {ppContainer, "filenames", &fileNamesToggle},
        {ppContainer, "transitions", &frameNumbersToggle}, {paperContainer, "back", &backButton},
        {paperContainer, "forward", &forwardButton},
    };
    for (const Find &f : finds)
        if (long rc = FindBelow(f.from, f.path, *f.out)) return rc;
    if (long rc = FindBelow(paperContainer, "subOfTotal", pageCounter)) return rc;

    CResourceEnv *env = nullptr;
    pageCounter->LastSetupResEnv(env);
    // Lets Init run again without losing the earlier text element.
    delete printText;
    printText = CTxElement::CreateFromRes("printText", env);
    if (!printText) return kErrMemory;

    CImage *paper = PaperImage(paperPage);
    if (!paper) return kErrMemory;
    // A picture the element already had may be of another size; one just made by PaperImage fits.
    if (paper->Width() != paperPage->Location().Width() || paper->Height() != paperPage->Location().Height())
        if (paper->Resize(paperPage->Location().Width(), paperPage->Location().Height()) != kNoErr) return kErrMemory;
    WhitePaper(*paper);
    paperPage->ImChanged(0, 0, 1);

    // The handlers find this object through slot 0, so the elements that PreviewOf is asked about
    // get the address before any handler is attached.
    for (CElement *e : {root, ppContainer, static_cast<CElement *>(acceptButton), static_cast<CElement *>(cancelButton),
                        static_cast<CElement *>(backButton), static_cast<CElement *>(forwardButton),
                        static_cast<CElement *>(fileNamesToggle), static_cast<CElement *>(frameNumbersToggle),
                        static_cast<CElement *>(pageCounter)})
        e->SetUserData(0, reinterpret_cast<intptr_t>(this));
    for (CImElement *b : layoutButtons) b->SetUserData(0, reinterpret_cast<intptr_t>(this));
    root->SetKeyHandler(OnPreviewKey);
    ppContainer->SetButtonHandler(OnContainerPress);
    layoutButtons[0]->SetButtonHandler(OnLayout1x1);
    layoutButtons[1]->SetButtonHandler(OnLayout2x2);
    layoutButtons[2]->SetButtonHandler(OnLayout3x3);
    layoutButtons[3]->SetButtonHandler(OnLayout4x4);
    acceptButton->SetButtonHandler(OnPreviewAccept);
    cancelButton->SetButtonHandler(OnPreviewCancel);
    backButton->SetButtonHandler(OnPreviewBack);
    forwardButton->SetButtonHandler(OnPreviewForward);
    fileNamesToggle->SetButtonHandler(OnFileNamesToggle);
    frameNumbersToggle->SetButtonHandler(OnFrameNumbersToggle);
    // The counter is refreshed by its heartbeat, so the paging code just changes currentPage and
    // pageCount.
    pageCounter->SetHeartbeatHandler(UpdatePageCounter);

    // Starting choices: one picture per page with both kinds of label. Open keeps later choices
    // from one preview to the next.
    columns = rows = 1;
    fileNamesOn = frameNumbersOn = 1;
    horizontalMargin = 32;
    labelHalfHeight = 24;
    if (show == 1) root->Show(1);
    return kNoErr;
}

// Index -1 takes every slot, any other value just that slot. Entry i of the three tables belongs
// to the same picture. Slots without a link are skipped, so entries and slots can differ: with no
// link in slot 1 of 0 .. 2, entry 1 is slot 2.
long CPrintPreview::BuildTables(long index)
{
    // Drops the tables of an earlier call before the pointers are overwritten.
    FreeTables();
    nameTable = new (std::nothrow) CDynTable<char *>(CMemPool::Objects(), 64, 64, 1.0f);
    matrixTable = new (std::nothrow) CDynTable<C22Matrix>(CMemPool::Objects(), 64, 64, 1.0f);
    linkTable = new (std::nothrow) CSpoolDynTable<CImLink *>(CAppl::SpoolEnv(), 64, 64, 1.0f);
    if (!nameTable || !matrixTable || !linkTable || !nameTable->IsValid() || !matrixTable->IsValid() ||
        !linkTable->IsValid()) {
        FreeTables();
        return kErrMemory;
    }
    const size_t slots = slideTable ? slideTable->Count() : 0;
    for (size_t slot = 0; slot < slots; ++slot) {
        CAppl::PointerHeart(1);
        if (index != -1 && long(slot) != index) continue;
        CSeqElement *slide = (*slideTable)[slot];
        CImLink *link = slide ? slide->ImageLink() : nullptr;
        if (!link) continue;
        // A failed append may leave the tables with different counts, so they are all freed rather
        // than used.
        if (!matrixTable->Append(slide->matrix) || !linkTable->Append(link)) {
            FreeTables();
            return kErrMemory;
        }
        auto *name = static_cast<char *>(std::malloc(kNameBytes));
        // Once appended, the name is freed by FreeTables. If the append fails the table does not
        // hold it, so it is freed here.
        if (!name || !nameTable->Append(name)) {
            std::free(name);
            FreeTables();
            return kErrMemory;
        }
        const std::string own = link->ImageName();
        // The name is cut to 255 bytes and a closing zero.
        std::snprintf(name, kNameBytes, "%s", own.empty() ? StringEntry(1) : own.c_str());
    }
    return kNoErr;
}

long CPrintPreview::FreeTables()
{
    if (nameTable) {
        // The names come from malloc and are released one by one. The links belong to the slides,
        // so just their table goes. The pointers become null, which makes a second call harmless.
        for (size_t i = 0; i < nameTable->Count(); ++i) std::free((*nameTable)[i]);
        delete nameTable;
        nameTable = nullptr;
    }
    delete matrixTable;
    matrixTable = nullptr;
    delete linkTable;
    linkTable = nullptr;
    return kNoErr;
}

void CPrintPreview::SelectLayoutButton(CImElement *button)
{
    // The grid buttons act as one choice: each goes to its normal face before the chosen one gets
    // the pressed face.
    for (CImElement *b : layoutButtons)
        if (b) b->SetImage(0, 0, 1, 1, 1);
    if (button) button->SetImage(1, 0, 1, 1, 1);
}

long CPrintPreview::Open(float scale_, long)
{
    CPointerBusy busy;
    CAppl::PointerHeart(0);
    if (!root) return kErrMemory;
    // Stays hidden until LayoutPaper has given it the shape of the new page.
    ppContainer->Hide(1);
    currentPage = 1;
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoStrip;
    slideTable = strip->Slides();
    if (!slideTable || slideTable->Count() == 0) {
        // The user has been told, so an empty show is not returned as an error.
        AskTablet(AppStringCopy(kStringNoSlides).c_str(), 0);
        return kNoErr;
    }
    // Only a cancel ends here; the page test further down decides whether the setup left a usable
    // page.
    if (printImage.PageSetup(0, resolution, 0) == kErrCancelled) return kNoErr;

    // Keeps the index columns - 1 within the four buttons.
    if (columns < 1 || columns > 4) columns = rows = 1;
    SelectLayoutButton(layoutButtons[columns - 1]);
    fileNamesToggle->SetImage(fileNamesOn ? 1 : 0, 0, 1, 1, 1);
    frameNumbersToggle->SetImage(frameNumbersOn ? 1 : 0, 0, 1, 1, 1);

    CPrintPage *page = printImage.Page();
    if (!page || !page->Valid()) return kErrMemory;
    pageHeight = page->Height();
    pageWidth = page->Width();
    // A scale under 1/72 would divide by nothing: the page keeps its own scale then.
    const long divisor = long(std::trunc(double(scale_) * 72.0));
    const float pageScale = divisor != 0 ? float(double(resolution) / double(divisor)) * scale_ : 1.0f;
    page->SetScale(pageScale, pageScale);
    landscape = pageWidth > pageHeight ? 1 : 0;
    scale = scale_;

    if (long rc = BuildTables(-1)) return rc;
    // There were slides, but none had a link to print.
    if (linkTable->Count() == 0) {
        root->Hide(1);
        return kNoErr;
    }
    if (CImage *paper = PaperImage(paperPage)) WhitePaper(*paper);
    paperPage->ImChanged(0, 0, 1);
    root->Show(1);
    // LayoutPaper takes portrait, the opposite of landscape; a square page counts as portrait. Any
    // failure is passed on as kErrMemory.
    return LayoutPaper(landscape ? 0 : 1) == kNoErr ? kNoErr : kErrMemory;
}

// Shared by Accept and PrintSlides. BuildTables must have run; the tables are read here and remain
// for the caller to free.
long CPrintPreview::Print(uint8_t pageReused, long passThrough)
{
    NameTheDocument();
    long rc = CPrintImageEnhance::PrintImages(&printImage, linkTable, landscape, CImVector(255, 255, 255, 255),
                                              columns, rows, horizontalMargin, labelHalfHeight, fileNamesOn,
                                              frameNumbersOn, printText, nameTable, caption, resolution, 0, scale,
                                              passThrough, pageReused, matrixTable);
    ReportPrint(rc);
    return rc;
}

long CPrintPreview::PrintSlides(long index, long passThrough)
{
    // The preview's tables are its own: a direct print never shares or frees them under it.
    if (IsShown()) Cancel();
    currentPage = 1;
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoStrip;
    slideTable = strip->Slides();
    if (!slideTable || slideTable->Count() == 0) {
        AskTablet(AppStringCopy(kStringNoSlides).c_str(), 0);
        return kNoErr;
    }
    if (long rc = BuildTables(index)) return rc;
    // The direct print uses the grid last chosen in the preview; this covers a count that was not
    // set.
    if (columns <= 0) columns = rows = 1;

    // Tells the print code whether the page comes from an earlier setup (1) or from the one just
    // run below (0).
    uint8_t pageReused = 1;
    CPrintPage *page = printImage.Page();
    if (!page || !page->Valid()) {
        // Any nonzero code ends the print, a cancel included. From BuildTables on, each way out
        // has to free the tables.
        if (long rc = printImage.PageSetup(0, resolution, 0)) {
            FreeTables();
            return rc;
        }
        page = printImage.Page();
        pageReused = 0;
    }
    if (!page || !page->Valid()) {
        FreeTables();
        return kErrMemory;
    }
    pageHeight = page->Height();
    pageWidth = page->Width();
    landscape = pageWidth > pageHeight ? 1 : 0;
    long rc = Print(pageReused, passThrough);
    FreeTables();
    return rc;
}

long CPrintPreview::PageSetup() { return printImage.PageSetup(0, resolution, 0); }

uint8_t CPrintPreview::IsShown() const { return root && root->Visible() ? 1 : 0; }

void CPrintPreview::Hide()
{
    if (root) root->Hide(1);
}

long CPrintPreview::Accept()
{
    PressFeedback(acceptButton);
    // Must come before FreeTables, since the print reads the tables. The preview closes even when
    // the print fails; ReportPrint has already spoken to the user.
    long rc = Print(0, 0);
    FreeTables();
    Hide();
    return rc;
}

long CPrintPreview::Cancel()
{
    PressFeedback(cancelButton);
    FreeTables();
    Hide();
    return kNoErr;
}

// Draws page k, counted from 0, whereas currentPage counts from 1. Sets the back and forward
// buttons and pageCount on the way.
long CPrintPreview::RenderPage(unsigned long k)
{
    if (!root) return kErrMemory;
    if (k != 0) backButton->Show(1);
    else backButton->Hide(1);
    CPointerBusy busy;
    CAppl::PointerHeart(0);
    if (!linkTable || !linkTable->IsValid()) return kErrMemory;
    if (linkTable->Count() == 0) return kNoErr;

    // The grid is square and at most 4 x 4.
    columns = rows = std::min(columns, 4L);
    CImage *paper = PaperImage(paperPage);
    if (!paper) return kErrMemory;
    WhitePaper(*paper);

    // The run borrows the tables and the font for this one draw.
    CPrintRun run;
    run.links = linkTable;
    run.names = nameTable;
    run.matrices = matrixTable;
    run.columns = columns;
    run.margin = horizontalMargin;
    run.bandHalf = labelHalfHeight;
    run.fileNames = fileNamesOn != 0;
    run.frameNumbers = frameNumbersOn != 0;
    CPrintLabelFont font(printText ? printText->TxStyle() : nullptr);
    run.font = &font;
    // The cells are measured on the screen paper's pixels, not on the printer's page.
    const CPrintCells cells = PrintCells(paper->Width(), paper->Height(), columns, horizontalMargin, labelHalfHeight);
    // Fitted again on every draw, over the whole run, so every page's labels have the same size.
    FitPrintLabels(run, cells);

    pageCount = PrintPageCount(linkTable->Count(), columns);
    // With pageCount 3, k = 2 is the last page and hides the forward button.
    if (long(k) == pageCount - 1) forwardButton->Hide(1);
    else forwardButton->Show(1);
    paperPage->Invalidated(0);
    // A page past the end shows as blank white paper.
    if (long(k) >= pageCount) {
        paperPage->ImChanged(1, 0, 1);
        return kNoErr;
    }

    // Without cairo there is no paper to draw on: the page stays as it is.
    if (!Cairo()) return kErrMemory;
    // The surface draws straight into the paper's pixels without a copy, so the picture must not
    // be resized or freed before the surface is destroyed.
    cairo_surface_t *surface = Cairo()->cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(paper->Pixels()), CAIRO_FORMAT_RGB24, paper->Width(), paper->Height(),
        paper->StrideBytes());
    cairo_t *cr = Cairo()->cairo_create(surface);
    PaperRows rowsShown{paperPage, surface};
    CPrintPageTrouble trouble;
    // ShowRow repaints the element during the drawing, so the page fills in as it is made.
    long rc = DrawPrintPage(cr, run, cells, k, &trouble, ShowRow, &rowsShown);
    // The context goes first, then the flush completes the pixels that the repaint below shows.
    Cairo()->cairo_destroy(cr);
    Cairo()->cairo_surface_flush(surface);
    Cairo()->cairo_surface_destroy(surface);
    paperPage->ImChanged(1, 0, 1);
    // Tested after the cairo objects are released, so this early return leaks nothing. The user
    // has been told, hence kNoErr.
    if (trouble.pictureFailed) {
        CAppl::Notify(AppStringCopy(kStringPictureFailed).c_str());
        Hide();
        return kNoErr;
    }
    return rc;
}

// Gives the longer side of the paper half the parent's width and derives the other from the page's
// proportions. For a parent 1000 wide and a page of 1100 x 850 the paper is 500 x 386; for 850 x
// 1100 in portrait it is 386 x 500. Ends by drawing the first page.
long CPrintPreview::LayoutPaper(uint8_t portrait)
{
    if (!ppContainer || !ppContainer->Parent()) return kErrMemory;
    ppContainer->Hide(1);
    CElement *parent = ppContainer->Parent();
    const int32_t W = parent->Location().Width(), H = parent->Location().Height();
    const int32_t half = int32_t(std::trunc(W * 0.5));
    // Rules out the divisions by zero below.
    if (W <= 0 || H <= 0 || pageWidth <= 0 || pageHeight <= 0) return kErrMemory;
    int32_t paperW, paperH;
    if (!portrait) {
        landscape = 1;
        paperW = half;
        paperH = int32_t(std::trunc(double(half) * pageHeight / pageWidth));
    } else {
        landscape = 0;
        paperH = half;
        paperW = int32_t(std::trunc(double(half) * pageWidth / pageHeight));
    }

    CPositioner placement = ppContainer->Positioner() ? *ppContainer->Positioner() : CPositioner();
    // The size is a share of the parent: 500 of 1000 is 0.5.
    placement.relSize = C2Vector{float(paperW) / float(W), float(paperH) / float(H)};
    // Centred: the anchors put the middle of the element on the middle of its parent.
    placement.relPos = C2Vector{0.0f, 0.0f};
    placement.anchor = C2Vector{0.5f, 0.5f};
    ppContainer->SetPositioner(placement);
    ppContainer->SetLocation(C2iVector{ppContainer->Location().left, ppContainer->Location().top}, 0);

    CImage *paper = PaperImage(paperPage);
    // The picture follows the element's size, so this comes after the container has its new
    // placement.
    if (!paper || paper->Resize(paperPage->Location().Width(), paperPage->Location().Height()) != kNoErr)
        return kErrMemory;
    paperPage->ResizeAroundIm(0, 0, 0, C2iVector{0, 0}, C2iVector{0, 0});
    WhitePaper(*paper);
    paperPage->ImChanged(0, 0, 1);

    ppContainer->Show(0);
    parent->Invalidated(1);
    return RenderPage(0);
}

long CPrintPreview::UpdatePageCounter(CElement *counter, C2iVector)
{
    CPrintPreview *p = PreviewOf(counter);
    if (!p || !p->pageCounter) return kNoErr;
    // The heartbeat comes again and again; the text is set anew only when the page or the count
    // has changed.
    if (p->currentPage == p->pageShownLast && p->pageCount == p->countShownLast) return kNoErr;
    char text[300];
    std::snprintf(text, sizeof text, "%ld %s %ld", p->currentPage, p->StringEntry(3), p->pageCount);
    p->pageCounter->SetText(text, 0);
    p->pageCounter->Show(0);
    p->pageCounter->TxChanged(0, 0, 1);
    p->pageShownLast = p->currentPage;
    p->countShownLast = p->pageCount;
    return kNoErr;
}

long CPrintPreview::OnPreviewKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CPrintPreview *p = PreviewOf(element);
    if (!p || !p->IsShown()) return kNoErr;
    // A key-down carries a virtual key, other messages a character; Return and Escape have the
    // same values, 13 and 27, in both.
    const int32_t code = key.message == kMsgKeyDown ? key.vk : key.ch;
    if (code != kVkReturn && code != kVkEscape) return kNoErr;
    if (taken) *taken = element;
    key.taken = 1;
    // Claimed above without acting, so one key press does not accept or cancel twice.
    if (key.message != kMsgKeyDown) return kNoErr;
    if (code == kVkReturn) p->Accept();
    else p->Cancel();
    return kNoErr;
}

long CPrintPreview::OnContainerPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // Claims presses on the panel's background so they are not offered further.
    if (taken) *taken = element;
    return kNoErr;
}

void CPrintPreview::Layout(CImElement *button, long n)
{
    SelectLayoutButton(button);
    // Another grid changes the number of pages, so the old page may no longer exist; the preview
    // starts again at the first.
    currentPage = 1;
    columns = rows = n;
    RenderPage(0);
}

// A button handler has no parameter for a grid size, so each size gets its own function, which
// passes n to Layout.
#define VORN_LAYOUT_HANDLER(name, n)                                                                       \
    long CPrintPreview::name(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)       \
    {                                                                                                      \
        if (taken) *taken = element;                                                                       \
        if (CPrintPreview *p = PreviewOf(element)) p->Layout(dynamic_cast<CImElement *>(element), n);      \
        return kNoErr;                                                                                     \
    }
VORN_LAYOUT_HANDLER(OnLayout1x1, 1)
VORN_LAYOUT_HANDLER(OnLayout2x2, 2)
VORN_LAYOUT_HANDLER(OnLayout3x3, 3)
VORN_LAYOUT_HANDLER(OnLayout4x4, 4)
#undef VORN_LAYOUT_HANDLER

long CPrintPreview::OnPreviewAccept(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = element;
    if (CPrintPreview *p = PreviewOf(element)) p->Accept();
    return kNoErr;
}

long CPrintPreview::OnPreviewCancel(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = element;
    if (CPrintPreview *p = PreviewOf(element)) p->Cancel();
    return kNoErr;
}

void CPrintPreview::Step(CImElement *button, long by)
{
    // Nothing changes unless the tracked press counts as a click.
    if (!TrackButtonPress(button)) return;
    button->SetImage(0, 0, 1, 1, 1);
    // The page stays within 1 .. pageCount: on page 3 of 3 the test for a step forward is 2 < 2,
    // which fails, and the same page is drawn again.
    if (by < 0 && currentPage >= 2) --currentPage;
    if (by > 0 && currentPage - 1 < pageCount - 1) ++currentPage;
    RenderPage((unsigned long)(currentPage - 1));
}

long CPrintPreview::OnPreviewBack(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = element;
    if (CPrintPreview *p = PreviewOf(element)) p->Step(p->backButton, -1);
    return kNoErr;
}

long CPrintPreview::OnPreviewForward(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = element;
    if (CPrintPreview *p = PreviewOf(element)) p->Step(p->forwardButton, 1);
    return kNoErr;
}

void CPrintPreview::Toggle(CImElement *button, uint8_t &state)
{
    // The state is the caller's own flag, changed through the reference. It becomes exactly 0 or
    // 1, because it also picks the button's image.
    state = state ? 0 : 1;
    button->SetImage(state, 0, 1, 1, 1);
    currentPage = 1;
    RenderPage(0);
}

long CPrintPreview::OnFileNamesToggle(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = element;
    if (CPrintPreview *p = PreviewOf(element)) p->Toggle(p->fileNamesToggle, p->fileNamesOn);
    return kNoErr;
}

long CPrintPreview::OnFrameNumbersToggle(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = element;
    if (CPrintPreview *p = PreviewOf(element)) p->Toggle(p->frameNumbersToggle, p->frameNumbersOn);
    return kNoErr;
}
