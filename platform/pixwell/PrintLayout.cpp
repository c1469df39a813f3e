/*
 * Works out the grid, picture sizes and places, label texts and page counts by plain arithmetic,
 * with no state of its own. PrintCells makes the cells whose box FitPrintPicture is given and in
 * which PlacePrintPicture sets the result. PrintLabelText joins number and name with '\r', and
 * PrintLabelLines parts them again for measuring and drawing.
 */
#include "pixwell/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t RoundHalfAway(double v) { return int32_t(std::lround(v)); }

} // namespace

CPrintCells PrintCells(int32_t paperW, int32_t paperH, long columns, long margin, long bandHalf)
{
    CPrintCells cells;
    cells.n = columns < 1 ? 1 : int32_t(std::min(columns, 4L));
    cells.paperW = std::max(paperW, 0);
    cells.paperH = std::max(paperH, 0);
    // A paper 550 wide with 4 columns gives 137.5, so cells of 138.
    cells.cellW = RoundHalfAway(double(cells.paperW) / cells.n);
    cells.cellH = RoundHalfAway(double(cells.paperH) / cells.n);
    cells.band = int32_t(2 * bandHalf);
    // Wide margins can bring the box to 0 or below; FitPrintPicture answers that with 0 x 0.
    cells.boxW = cells.cellW - int32_t(2 * margin);
    cells.boxH = cells.cellH - cells.band;
    return cells;
}

C2iVector FitPrintPicture(int32_t pw, int32_t ph, int32_t bw, int32_t bh)
{
    if (pw <= 0 || ph <= 0 || bw <= 0 || bh <= 0) return {0, 0};
    const int32_t h = RoundHalfAway(double(bw) * ph / pw);
    // A 400 x 600 picture in a 200 x 150 box would be 300 tall at full width, so it becomes 200 *
    // 150 / 300 = 100 wide and 150 tall. The product is taken in 64 bits to avoid overflow.
    C2iVector size = h <= bh ? C2iVector{bw, h} : C2iVector{int32_t(int64_t(bw) * bh / h), bh};
    if (size.x <= 0 || size.y <= 0) return {0, 0};
    return size;
}

CiRect PlacePrintPicture(const CPrintCells &cells, long row, long column, C2iVector size)
{
    if (size.x <= 0 || size.y <= 0) return CiRect();
    const int32_t x = int32_t(column) * cells.cellW + (cells.cellW - size.x) / 2;
    const int32_t y = int32_t(row) * cells.cellH + (size.y < cells.boxH ? (cells.boxH - size.y) / 2 : 0);
    return CiRect(y, x, y + size.y, x + size.x);
}

std::string PrintLabelText(size_t entry, bool frameNumbers, bool fileNames, const char *name)
{
    std::string text;
    if (frameNumbers) text = std::to_string(entry + 1) + "\r";
    if (fileNames && name && *name) {
        // Leaves the first line empty, so the name is on the second line with or without a number.
        if (!frameNumbers) text += "\r";
        text += name;
    }
    return text + "\n";
}

std::vector<std::string> PrintLabelLines(const std::string &label)
{
    std::vector<std::string> lines(1);
    for (char ch : label) {
        if (ch == '\r') lines.emplace_back();
        else if (ch != '\n') lines.back() += ch;
    }
    return lines;
}

long PrintPageCount(size_t entries, long n)
{
    // Clamped as in PrintCells, so both agree on a page's capacity. Ten entries at n = 3 give (10
    // + 8) / 9 = 2 pages.
    const size_t perPage = size_t(std::clamp(n, 1L, 4L) * std::clamp(n, 1L, 4L));
    return std::max(1L, long((entries + perPage - 1) / perPage));
}
