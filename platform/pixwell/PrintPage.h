// The one drawing of a printed page: the print preview's paper, every PDF page and every page sent to a
// printer are drawn by DrawPrintPage onto a cairo surface, from the run's tables and the shared layout.
//
// Pictures are fetched one row at a time, turned by their matrices and decoded at the size they are
// drawn, so at most one row of pictures exists at once.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"
#include "pixwell/PrintLayout.h"

#include <cstddef>
#include <cstdint>

class CImLink;
class CPrintLabelFont;
typedef struct _cairo cairo_t;

// One print run: a link, a name and an orientation matrix per entry, and how the cells are labelled.
struct CPrintRun {
    CSpoolDynTable<CImLink *> *links = nullptr;
    CDynTable<char *> *names = nullptr;
    CDynTable<C22Matrix> *matrices = nullptr;
    long columns = 1;
    long margin = 32;        // per side of a cell
    long bandHalf = 24;      // the label band is twice this
    bool fileNames = true;
    bool frameNumbers = true;
    CPrintLabelFont *font = nullptr;   // sized by FitPrintLabels
    CImVector paper{255, 255, 255, 255};

    size_t Entries() const { return links ? links->Count() : 0; }
    bool Labelled() const { return fileNames || frameNumbers; }
    const char *Name(size_t entry) const;
    std::string Label(size_t entry) const;
};

// Fits the font to the cells over every label of the run (not only a page's), from twice the band half
// height down; returns the size. Nothing to do when the run has no labels.
float FitPrintLabels(const CPrintRun &run, const CPrintCells &cells);

// What went wrong on a page that could not be drawn whole.
struct CPrintPageTrouble {
    bool pictureFailed = false;   // a picture could not be had: the page stops at its row
    size_t entry = 0;
};

// Called after each row is on the surface (the preview shows it before the next row is drawn).
using CPrintRowProc = void (*)(void *context, long row);

// Draws page k (0-based): the paper's colour over the cells' area, then row by row the pictures and
// labels. 0 (also for a page past the last, which stays blank); 9 when a picture or the surface fails;
// a picture that cannot be had stops the drawing with its code and trouble.pictureFailed set, the rows
// before it drawn.
long DrawPrintPage(cairo_t *cr, const CPrintRun &run, const CPrintCells &cells, size_t page,
                   CPrintPageTrouble *trouble = nullptr, CPrintRowProc rowDone = nullptr, void *context = nullptr);

// Gives the picture of a link for printing: turned by the matrix and fitted inside boxW x boxH as it
// shows once turned, fully opaque; the caller owns it. 0, or the load's code (out null).
using CPrintPictureProc = long (*)(CImLink *link, const C22Matrix &matrix, int32_t boxW, int32_t boxH, CImage *&out);
// The program installs its own (it finds moved files and turns pictures); without one the link's file is
// loaded as it stands and drawn unturned. Null goes back to that.
void SetPrintPictureProc(CPrintPictureProc proc);
long LoadPrintPicture(CImLink *link, const C22Matrix &matrix, int32_t boxW, int32_t boxH, CImage *&out);
