/*
 * Draws one page of the grid on a cairo context, getting its pictures through a replaceable
 * loader. DrawPrintPage fills the paper and then takes the rows in turn: FetchCell loads, fits and
 * copies a row's pictures before the first of them is drawn, and each cell's label follows its
 * picture. FitPrintLabels has to run beforehand for the cells in use, since drawing takes the font
 * at its current size. Failures come back as codes, and the trouble record names the entry when a
 * picture was the cause.
 */
#include "pixwell/PrintPage.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/PixelRows.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPrintLabelFont.h"

#include "os/CairoCalls.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

using vornos::Cairo;

namespace {

// Shared by the whole process; null selects LinkAsItStands.
CPrintPictureProc gPictureProc = nullptr;

// The default loader, which leaves the matrix unapplied. The image it hands out becomes the
// caller's to delete.
long LinkAsItStands(CImLink *link, const C22Matrix &, int32_t boxW, int32_t boxH, CImage *&out)
{
    out = nullptr;
    if (!link) return kErrFileNotFound;
    if (long rc = link->LoadImage(out, boxW, boxH)) return rc;
    out->SetIVsA(255);
    return kNoErr;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t *s) const { Cairo()->cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cairo-owned copy, so a surface that keeps its sources until the page ends (PDF) never reads freed pixels.
Surface OpaqueCopy(const CImage &picture)
{
    Surface s(Cairo()->cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.Width(), picture.Height()));
    // cairo returns an error surface instead of null; the unique_ptr releases it on this return.
    if (Cairo()->cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // it may work from stale data.
    Cairo()->cairo_surface_flush(s.get());
    unsigned char *data = Cairo()->cairo_image_surface_get_data(s.get());
    const int stride = Cairo()->cairo_image_surface_get_stride(s.get());
    for (int32_t y = 0; y < picture.Height(); ++y) {
        // Rows are found by cairo's stride, which may be larger than the width times four.
        auto *row = reinterpret_cast<uint32_t *>(data + size_t(y) * size_t(stride));
        PixelRows::CopyOpaque(picture.Row(y), row, size_t(picture.Width()));
    }
    Cairo()->cairo_surface_mark_dirty(s.get());
    return s;
}

// The picture of one cell at its exact place and size, or none for a cell that gets no picture.
struct CellPicture {
    Surface surface;
    CiRect place;
};

// Success with an empty surface means a cell without a picture; its label is still drawn.
long FetchCell(const CPrintRun &run, const CPrintCells &cells, size_t entry, long row, long column, CellPicture &cell)
{
    // Checked before loading, so no file is read for a cell that has no room.
    if (cells.boxW <= 0 || cells.boxH <= 0) return kNoErr;
    // Entries beyond the end of the matrix table, or a run without one, get a default matrix.
    const C22Matrix matrix = run.matrices && entry < run.matrices->Count() ? (*run.matrices)[entry] : C22Matrix();
    CImage *loaded = nullptr;
    if (long rc = LoadPrintPicture((*run.links)[entry], matrix, cells.boxW, cells.boxH, loaded)) return rc;
    std::unique_ptr<CImage> picture(loaded);
    if (!picture || !picture->IsValid()) return kErrBadData;
    const C2iVector size = FitPrintPicture(picture->Width(), picture->Height(), cells.boxW, cells.boxH);
    if (size.x <= 0) return kNoErr;
    cell.place = PlacePrintPicture(cells, row, column, size);
    // The loader is told the box but may return another size, so the exact fit is made here. Equal
    // sizes skip the resample.
    if (size.x != picture->Width() || size.y != picture->Height()) {
        std::unique_ptr<CImage> scratch;
        try {
            scratch = std::make_unique<CImage>(size.x, size.y);
        } catch (const std::bad_alloc &) {
            return kErrMemory;
        }
        if (!scratch->IsValid()) return kErrMemory;
        picture->ResetActiveArea();
        if (scratch->Resample(*picture, CImage::kFilterSmooth) != kNoErr) return kErrMemory;
        // Frees the loaded picture before the cairo copy is made, so three versions are not held
        // at once.
        picture = std::move(scratch);
    }
    cell.surface = OpaqueCopy(*picture);
    return cell.surface ? kNoErr : kErrMemory;
}

} // namespace

const char *CPrintRun::Name(size_t entry) const
{
    return names && entry < names->Count() ? (*names)[entry] : nullptr;
}

std::string CPrintRun::Label(size_t entry) const { return PrintLabelText(entry, frameNumbers, fileNames, Name(entry)); }

float FitPrintLabels(const CPrintRun &run, const CPrintCells &cells)
{
    // Without a font or labels the font's size is left as it was and 0 is returned.
    if (!run.font || !run.Labelled()) return 0.0f;
    std::vector<std::string> labels;
    labels.reserve(run.Entries());
    for (size_t i = 0; i < run.Entries(); ++i) labels.push_back(run.Label(i));
    // Uses the labels of the whole run, so its pages share one size. The search starts at the
    // band's height and allows the full cell width, not the narrower picture box.
    return run.font->Fit(labels, float(cells.band), cells.cellW, cells.band);
}

long DrawPrintPage(cairo_t *cr, const CPrintRun &run, const CPrintCells &cells, size_t page, CPrintPageTrouble *trouble,
                   CPrintRowProc rowDone, void *context)
{
    if (!cr || !Cairo() || Cairo()->cairo_status(cr) != CAIRO_STATUS_SUCCESS) return kErrMemory;
    Cairo()->cairo_save(cr);
    Cairo()->cairo_set_source_rgb(cr, run.paper.r / 255.0, run.paper.g / 255.0, run.paper.b / 255.0);
    Cairo()->cairo_rectangle(cr, 0, 0, cells.paperW, cells.paperH);
    Cairo()->cairo_fill(cr);

    long rc = kNoErr;
    const size_t entries = run.Entries();
    // On page 1 with n = 3 the first entry is 9, and row 2 then starts at entry 15.
    const size_t first = page * cells.PerPage();
    for (long r = 0; r < cells.n && rc == kNoErr && first + size_t(r) * size_t(cells.n) < entries; ++r) {
        // Fetching the row first means a failing picture leaves nothing of its own row on the
        // page, though earlier rows are already drawn.
        std::vector<CellPicture> row(size_t(cells.n));
        for (long c = 0; c < cells.n; ++c) {
            const size_t e = first + size_t(r) * size_t(cells.n) + size_t(c);
            if (e >= entries) break;
            if ((rc = FetchCell(run, cells, e, r, c, row[size_t(c)])) != kNoErr) {
                // Lack of memory is not blamed on the picture, which lets Job::Draw report it as
                // kMemory.
                if (trouble && rc != kErrMemory) {
                    trouble->pictureFailed = true;
                    trouble->entry = e;
                }
                break;
            }
        }
        if (rc != kNoErr) break;
        for (long c = 0; c < cells.n; ++c) {
            const size_t e = first + size_t(r) * size_t(cells.n) + size_t(c);
            if (e >= entries) break;
            const CellPicture &cell = row[size_t(c)];
            if (cell.surface) {
                // The source is shifted to the cell's place, so the rectangle of the same size
                // shows the picture whole, one pixel to one layout unit.
                Cairo()->cairo_set_source_surface(cr, cell.surface.get(), cell.place.left, cell.place.top);
                Cairo()->cairo_rectangle(cr, cell.place.left, cell.place.top, cell.place.Width(), cell.place.Height());
                Cairo()->cairo_fill(cr);
            }
            if (run.Labelled() && run.font) {
                const std::string label = run.Label(e);
                const int32_t height = run.font->Measure(label).y;
                // Centres the label in the band: row 0 with cellH 300, band 40 and a height of 28
                // gives 260 + 6 = 266.
                const double top = double((r + 1) * cells.cellH - cells.band) + double((cells.band - height) / 2);
                run.font->Draw(cr, label, double(c) * cells.cellW + cells.cellW / 2.0, top);
            }
        }
        // A cairo context keeps its first error, so one test covers the whole row. The callback is
        // reached only for a row that was drawn without one.
        if (Cairo()->cairo_status(cr) != CAIRO_STATUS_SUCCESS) rc = kErrMemory;
        else if (rowDone) rowDone(context, r);
    }
    Cairo()->cairo_restore(cr);
    return rc;
}

// Passing null brings back the default loader.
void SetPrintPictureProc(CPrintPictureProc proc) { gPictureProc = proc; }

long LoadPrintPicture(CImLink *link, const C22Matrix &matrix, int32_t boxW, int32_t boxH, CImage *&out)
{
    return (gPictureProc ? gPictureProc : LinkAsItStands)(link, matrix, boxW, boxH, out);
}
