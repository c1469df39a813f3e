/*
 * Turns one print request into drawn pages and sends them down one of two routes: the GTK print
 * dialog, where it is built in and DialogRoute allows it, or a PDF file picked in a save dialog.
 * PrintImages gathers the tables, the label font and the page into a Job on its stack, and both
 * routes come back to Job::Draw for each page, so they share one layout and one mapping of errors.
 * The document name, the export path and the outcome of the last print are file-level state: set
 * the first two before PrintImages, and read the outcome before the next call resets it.
 */
#include "pixwell/CPrintImageEnhance.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CTxElement.h"
#include "os/CFileDialog.h"
#include "pixwell/CPrintImage.h"
#include "pixwell/CPrintLabelFont.h"
#include "pixwell/PrintPage.h"

#include "os/CairoCalls.h"
#ifdef VORN_HAVE_GTK
#include "os/GtkCalls.h"
#endif

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using vornos::Cairo;

namespace {

// Reset at the start of each PrintImages. PrintThroughDialog also reads it, to tell whether a page
// has already recorded its own reason.
EPrintFailure gFailure = EPrintFailure::kNone;
// Means something only while gFailure is kPicture; entry 0 is also a valid index.
size_t gFailedEntry = 0;
CPrintCall gCall;
std::string gDocumentName = "Untitled", gDocumentFolder;
std::string gExportPath;

// Records the reason and hands the code back unchanged, so a failing path can do both in one
// return.
long Fail(EPrintFailure why, long code)
{
    gFailure = why;
    return code;
}

// One print run as every route draws it: the tables, the labels' font and the page it goes on.
struct Job {
    // Holds borrowed pointers to the caller's tables and to the font below, so a Job must not
    // outlive the PrintImages call that fills it.
    CPrintRun run;
    std::unique_ptr<CPrintLabelFont> font;
    CPrintPage *page = nullptr;
    // Points per layout unit. Cells divides the area by them and Draw scales cairo by the same
    // factors, so the layout fills the area again.
    float scaleX = 1.0f, scaleY = 1.0f;
    long pages = 1;
    CPrintCells fitted;     // the cells the font was last fitted to

    // The cells of a printable area of w x h points; the labels are fitted again when they change.
    CPrintCells Cells(double w, double h)
    {
        // A width of 540 points at scaleX 0.5 becomes 1080 layout units, which Draw's scaling
        // brings back to 540 points. The cast drops a fraction of a unit.
        CPrintCells cells = PrintCells(int32_t(w / scaleX), int32_t(h / scaleY), run.columns, run.margin, run.bandHalf);
        // Fitting goes through the labels of the whole run, so it is repeated only when the cells
        // differ. The margin and band are fixed for a run and need no comparison.
        if (cells.cellW != fitted.cellW || cells.cellH != fitted.cellH || cells.n != fitted.n) {
            FitPrintLabels(run, cells);
            fitted = cells;
        }
        return cells;
    }

    // Page k of the printable area w x h, already translated to its top-left corner.
    long Draw(cairo_t *cr, double w, double h, long k)
    {
        const CPrintCells cells = Cells(w, h);
        Cairo()->cairo_save(cr);
        Cairo()->cairo_scale(cr, scaleX, scaleY);
        CPrintPageTrouble trouble;
        long rc = DrawPrintPage(cr, run, cells, size_t(k), &trouble);
        Cairo()->cairo_restore(cr);
        if (rc == kNoErr) return kNoErr;
        // Set only when a picture gave a code other than kErrMemory; what else DrawPrintPage
        // returns is reported as a memory failure.
        if (trouble.pictureFailed) {
            gFailedEntry = trouble.entry;
            return Fail(EPrintFailure::kPicture, rc);
        }
        return Fail(EPrintFailure::kMemory, rc);
    }
};

// ---- PDF files

struct PdfSink {
    // Carries the file and the first write error through cairo's C callback, which has no other
    // way to reach WritePdf's locals.
    FILE *file = nullptr;
    int error = 0;
};

cairo_status_t WriteToSink(void *closure, const unsigned char *data, unsigned int length)
{
    auto *sink = static_cast<PdfSink *>(closure);
    // After one failed write the rest is refused, so the errno of the first failure is the one
    // reported.
    if (sink->error) return CAIRO_STATUS_WRITE_ERROR;
    if (std::fwrite(data, 1, length, sink->file) != length) {
        // A short write may leave errno at 0. EIO then stands in, because a non-zero error is how
        // WritePdf recognises the failure.
        sink->error = errno ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

std::string HomeFolder()
{
    // An unset and an empty HOME both give "/", so the result is never empty.
    const char *home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// A file's URI, every byte outside the unreserved ones escaped.
std::string FileUri(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The unsigned type keeps bytes above 127 non-negative for isalnum and the shift. A space,
    // 0x20, has the halves 2 and 0 and becomes "%20".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

long AskForPdf(std::string &path)
{
    CFileDialogRequest request;
    request.kind = CFileDialogRequest::Kind::Save;
    request.title = "Print to a PDF file";
    request.initialFolder = gDocumentFolder.empty() ? HomeFolder() : gDocumentFolder;
    request.initialName = gDocumentName + ".pdf";
    request.defaultExtension = "pdf";
    request.filters = {{"PDF file (*.pdf)", {"*.pdf"}}};
    request.overwritePrompt = true;
    CFileDialogResult answer = CFileDialog::Run(request);
    // A successful answer without a path counts as a cancel, so WritePdf is not started with an
    // empty name.
    if (answer.code == kNoErr && answer.path.empty()) answer.code = kErrCancelled;
    path = answer.path;
    return answer.code;
}

// Writes every page into a temporary file beside the chosen one and renames it into place once it is
// whole; on any failure the temporary file is removed and the chosen one is left as it was.
long WritePdf(Job &job, const std::string &path, const char *caption)
{
    if (!Cairo()) return Fail(EPrintFailure::kMemory, kErrMemory);
    std::string temp = path + ".XXXXXX";
    // mkstemp fills in the X's in place and creates the file for its owner alone. The mode is
    // widened to 0644 straight after, since the rename carries it over to the final file.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Fail(EPrintFailure::kFile, KelvoWinError_(errno));
    ::fchmod(fd, 0644);
    PdfSink sink;
    sink.file = ::fdopen(fd, "wb");
    if (!sink.file) {
        // Kept before the clean-up, as close and unlink may overwrite errno. The descriptor is
        // closed by hand because no FILE has taken it over.
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(EPrintFailure::kFile, KelvoWinError_(error));
    }

    const CPageChoice &sheet = job.page->Choice();
    // The sheet is the whole paper and the page its printable area; half the difference centres
    // one in the other. A sheet 600 points wide with 560 printable gets 20 on each side.
    const double marginX = (sheet.SheetWidth() - job.page->Width()) / 2.0;
    const double marginY = (sheet.SheetHeight() - job.page->Height()) / 2.0;
    // The surface keeps a pointer to sink and may write until it is finished, so sink has to
    // outlive it.
    cairo_surface_t *surface =
        Cairo()->cairo_pdf_surface_create_for_stream(WriteToSink, &sink, sheet.SheetWidth(), sheet.SheetHeight());
    if (caption && *caption) Cairo()->cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, caption);
    cairo_t *cr = Cairo()->cairo_create(surface);
    long rc = kNoErr;
    for (long k = 0; k < job.pages && rc == kNoErr; ++k) {
        // Without this save and the matching restore the margins would add up, as cairo_show_page
        // does not reset the matrix.
        Cairo()->cairo_save(cr);
        Cairo()->cairo_translate(cr, marginX, marginY);
        rc = job.Draw(cr, job.page->Width(), job.page->Height(), k);
        Cairo()->cairo_restore(cr);
        if (rc == kNoErr) Cairo()->cairo_show_page(cr);
        if (rc == kNoErr && sink.error) rc = Fail(EPrintFailure::kFile, KelvoWinError_(sink.error));
    }
    Cairo()->cairo_destroy(cr);
    // Finishing writes out what is left of the PDF through WriteToSink, so errors are looked at
    // again below. The status has to be read before the surface is destroyed.
    Cairo()->cairo_surface_finish(surface);
    const cairo_status_t status = Cairo()->cairo_surface_status(surface);
    Cairo()->cairo_surface_destroy(surface);
    // Tested before the cairo status: a failed write spoils that status too and would otherwise be
    // reported as a lack of memory.
    if (rc == kNoErr && sink.error) rc = Fail(EPrintFailure::kFile, KelvoWinError_(sink.error));
    if (rc == kNoErr && status != CAIRO_STATUS_SUCCESS) rc = Fail(EPrintFailure::kMemory, kErrMemory);
    // Pushes the data to the disk before the rename, so the final name does not come to stand for
    // a file still in buffers. An earlier failure keeps its code.
    if (std::fflush(sink.file) != 0 || ::fsync(::fileno(sink.file)) != 0)
        if (rc == kNoErr) rc = Fail(EPrintFailure::kFile, KelvoWinError_(errno));
    // The close comes first in the condition so that it runs whatever rc is.
    if (std::fclose(sink.file) != 0 && rc == kNoErr) rc = Fail(EPrintFailure::kFile, KelvoWinError_(errno));
    if (rc == kNoErr && std::rename(temp.c_str(), path.c_str()) != 0)
        rc = Fail(EPrintFailure::kFile, KelvoWinError_(errno));
    if (rc != kNoErr) ::unlink(temp.c_str());
    return rc;
}

// ---- the system print dialog

#ifdef VORN_HAVE_GTK
long DrawDialogPage(void *context, void *cairo, double width, double height, long page)
{
    // Restores the types the dialog's callback leaves out. The context is the Job given in
    // PrintThroughDialog, which is alive only while PrintImages runs.
    return static_cast<Job *>(context)->Draw(static_cast<cairo_t *>(cairo), width, height, page);
}

long PrintThroughDialog(Job &job, const char *caption)
{
    const vornos::GtkCalls *gtk = vornos::Gtk();
    if (!gtk) return Fail(EPrintFailure::kPrinter, kErrGeneric);
    vornos::PrintDialogJob dialog;
    dialog.name = caption && *caption ? caption : gDocumentName;
    dialog.pages = job.pages;
    // Papers other than Letter and A5 are offered as A4.
    switch (job.page->Choice().paper) {
    case EPrintPaper::kLetter: dialog.paper = vornos::PrintDialogJob::Paper::kLetter; break;
    case EPrintPaper::kA5: dialog.paper = vornos::PrintDialogJob::Paper::kA5; break;
    default: dialog.paper = vornos::PrintDialogJob::Paper::kA4; break;
    }
    dialog.landscape = job.page->Choice().landscape;
    // Printing to a file is offered with the show's name in its folder.
    const std::string folder = gDocumentFolder.empty() ? HomeFolder() : gDocumentFolder;
    dialog.outputUri = FileUri(folder + "/" + gDocumentName + ".pdf");
    dialog.exportPath = gExportPath;
    dialog.draw = DrawDialogPage;
    dialog.context = &job;
    std::string why;
    // Text in why is logged even after a success. A failing code is passed on as it is only when a
    // page has recorded its reason; otherwise it becomes kErrGeneric with kPrinter.
    const long rc = gtk->runPrintDialog(dialog, &why);
    if (!why.empty()) CAppl::Say("tell", "printing: " + why);
    // A page that failed has said what failed.
    if (rc == kNoErr || rc == kErrCancelled || gFailure != EPrintFailure::kNone) return rc;
    return Fail(EPrintFailure::kPrinter, kErrGeneric);
}

// An export path forces the dialog route even where system dialogs are not shown.
bool DialogRoute() { return !gExportPath.empty() || CFileDialog::ShowsSystemDialogs(); }
#endif

} // namespace

// Resets the outcome and records the call before the first check, so LastFailure and LastCall
// describe this call even when it returns early. The grid comes from columns and the sheet and
// scaling from the page object; rows, landscape, resolution and scale go only into the record.
long CPrintImageEnhance::PrintImages(CPrintImage *print, CSpoolDynTable<CImLink *> *links, uint8_t landscape,
                                     const CImVector &colour, long columns, long rows, long margin, long bandHalf,
                                     uint8_t fileNames, uint8_t frameNumbers, CTxElement *printText,
                                     CDynTable<char *> *names, const char *caption, long resolution, long,
                                     float scale, long passThrough, uint8_t pageReused, CDynTable<C22Matrix> *matrices)
{
    gFailure = EPrintFailure::kNone;
    gFailedEntry = 0;
    gCall = CPrintCall{links ? links->Count() : 0, landscape, columns, rows, margin, bandHalf, fileNames,
                       frameNumbers, caption ? caption : "", resolution, scale, passThrough, pageReused};

    CPrintPage *page = print ? print->Page() : nullptr;
    if (!page || !page->Valid() || !links || !names) return Fail(EPrintFailure::kMemory, kErrMemory);
    // An empty run succeeds without a dialog, although PrintPageCount would give one page.
    if (links->Count() == 0) return kNoErr;

    Job job;
    job.page = page;
    job.run.links = links;
    job.run.names = names;
    job.run.matrices = matrices;
    job.run.columns = columns;
    job.run.margin = margin;
    job.run.bandHalf = bandHalf;
    job.run.fileNames = fileNames != 0;
    job.run.frameNumbers = frameNumbers != 0;
    job.run.paper = colour;
    // The Job owns the font and the run only borrows it. A missing text element leads to the
    // font's fallback style.
    job.font = std::make_unique<CPrintLabelFont>(printText ? printText->TxStyle() : nullptr);
    job.run.font = job.font.get();
    // Cells divides by these, so a scale of 0 or less is replaced by 1.
    job.scaleX = page->ScaleX() > 0 ? page->ScaleX() : 1.0f;
    job.scaleY = page->ScaleY() > 0 ? page->ScaleY() : 1.0f;
    job.pages = PrintPageCount(links->Count(), columns);

#ifdef VORN_HAVE_GTK
    // Final once chosen: a dialog that fails does not fall back to the PDF route.
    if (DialogRoute()) return PrintThroughDialog(job, caption);
#endif
    std::string path;
    // A cancel is returned without a recorded reason, so LastFailure stays kNone.
    if (long rc = AskForPdf(path)) return rc == kErrCancelled ? rc : Fail(EPrintFailure::kFile, rc);
    return WritePdf(job, path, caption);
}

void CPrintImageEnhance::SetDocument(const std::string &name, const std::string &folder)
{
    // The name gets its default here, while an empty folder is kept and becomes the home folder
    // only when a dialog is prepared.
    gDocumentName = name.empty() ? "Untitled" : name;
    gDocumentFolder = folder;
}

EPrintFailure CPrintImageEnhance::LastFailure() { return gFailure; }
size_t CPrintImageEnhance::LastFailedEntry() { return gFailedEntry; }
// Refers to the shared record, which the next PrintImages overwrites; copy it to keep it.
const CPrintCall &CPrintImageEnhance::LastCall() { return gCall; }
void CPrintImageEnhance::SetPrintDialogExport(const std::string &path) { gExportPath = path; }
