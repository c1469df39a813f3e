// The page layout every print shares (the preview's paper, PDF pages, the system printer's pages):
// n x n cells, each a picture box over a label band, and the labels' texts.
//
// All sizes are in the units of the surface drawn on (paper pixels, or points on a printed page).
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The grid of one page.
struct CPrintCells {
    int32_t n = 1;                  // columns = rows
    int32_t paperW = 0, paperH = 0;
    int32_t cellW = 0, cellH = 0;   // paper / n, rounded half away from zero
    int32_t boxW = 0, boxH = 0;     // the picture box: cell width less both margins, cell height less the band
    int32_t band = 0;               // the label band at the bottom of a cell

    // Entry e of page k lies at row r and column c: e = k n^2 + r n + c.
    size_t PerPage() const { return size_t(n) * size_t(n); }
};

// columns outside 1 .. 4 are taken as 1 (never set) or 4 (the most a page holds).
CPrintCells PrintCells(int32_t paperW, int32_t paperH, long columns, long margin, long bandHalf);

// The size a picture of pw x ph gets in a box of bw x bh: the box's width with the height that keeps the
// aspect, or, when that is taller than the box, the box's height. 0 x 0 when the picture or the box has
// no area, or the fitted picture would have none: such a cell gets no picture.
C2iVector FitPrintPicture(int32_t pw, int32_t ph, int32_t bw, int32_t bh);

// Where a picture of the fitted size sits in cell (row, column): centred across, centred down the box
// when it is less tall than the box, else at the cell's top. Empty for an empty size.
CiRect PlacePrintPicture(const CPrintCells &cells, long row, long column, C2iVector size);

// The label of entry i (0-based): "%d\r" with i + 1 when frame numbers are on, then the name when names
// are on and there is one (after "\r" when frame numbers are off), then "\n". '\r' parts the two lines.
std::string PrintLabelText(size_t entry, bool frameNumbers, bool fileNames, const char *name);
// The label's lines: parted at '\r', with '\n' dropped.
std::vector<std::string> PrintLabelLines(const std::string &label);

// Pages of a run of that many entries: at least 1.
long PrintPageCount(size_t entries, long n);
