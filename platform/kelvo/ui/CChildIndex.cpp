/*
 * Draws the children of a crowded element by looking up only the grid cells an area touches. Add
 * and Remove keep the cells, the list of wide children and the recorded spans in step with the
 * children's places. DrawChildren collects the candidates, sorts them into drawing order, marks
 * from the top down which opaque child owns each pixel, and then draws from the bottom up. The
 * mask in force is shared by all drawing, so whoever sets it has to put the earlier one back.
 */
#include "kelvo/ui/CChildIndex.h"

#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CElement.h"

#include <algorithm>

namespace {

const CDrawMask *g_mask = nullptr;
bool g_shortcuts = true;
// Raised for every DrawChildren and stamped on the children seen, which saves clearing a flag on
// each of them.
uint32_t g_visit = 0;

} // namespace

const CDrawMask *CDrawMask::Current() { return g_mask; }
void CDrawMask::SetCurrent(const CDrawMask *mask) { g_mask = mask; }

void CChildIndex::SetShortcuts(bool on) { g_shortcuts = on; }
bool CChildIndex::Shortcuts() { return g_shortcuts; }

CChildIndex::CChildIndex(CElement *owner) : owner_(owner)
{
    const CiRect &r = owner->Location();
    // Rounded up so a partial cell at the edge counts: a width of 100 gives (100 + 31) / 32 = 4
    // columns. At least one cell exists even for an empty owner.
    cols_ = std::max(1, (r.Width() + kCell - 1) / kCell);
    rows_ = std::max(1, (r.Height() + kCell - 1) / kCell);
    cells_.resize(size_t(cols_) * size_t(rows_));
    for (CElement *c : owner->Children()) Add(c);
}

// A child from x 40 to 100 covers columns 1 to 3, since 40 / 32 is 1 and (100 + 31) / 32 is 4,
// exclusive.
CiRect CChildIndex::Span(const CiRect &r) const
{
    // Cells as a rectangle of cell numbers, right and bottom exclusive; empty outside the owner.
    CiRect s(std::max(0, r.top / kCell), std::max(0, r.left / kCell), std::min(rows_, (r.bottom + kCell - 1) / kCell),
             std::min(cols_, (r.right + kCell - 1) / kCell));
    if (r.IsEmpty() || r.right <= 0 || r.bottom <= 0) return CiRect();
    return s.IsEmpty() ? CiRect() : s;
}

void CChildIndex::Add(CElement *child)
{
    CiRect s = Span(child->Location());
    // A child over very many cells is looked at always rather than filed in each.
    if (int64_t(s.Width()) * s.Height() > 64) {
        wide_.push_back(child);
        spans_[child] = CiRect();
        return;
    }
    spans_[child] = s;
    for (int32_t y = s.top; y < s.bottom; ++y)
        for (int32_t x = s.left; x < s.right; ++x) cells_[size_t(y) * size_t(cols_) + size_t(x)].push_back(child);
}

void CChildIndex::Remove(CElement *child)
{
    auto it = spans_.find(child);
    if (it == spans_.end()) return;
    // The recorded span is used rather than the child's Location, because Move is called after the
    // rectangle has changed.
    const CiRect s = it->second;
    spans_.erase(it);
    auto drop = [child](std::vector<CElement *> &v) {
        auto at = std::find(v.begin(), v.end(), child);
        if (at != v.end()) {
            *at = v.back();
            v.pop_back();
        }
    };
    // An empty span means either a wide child or one outside the owner; for the latter the search
    // in wide_ finds nothing.
    if (s.IsEmpty()) drop(wide_);
    for (int32_t y = s.top; y < s.bottom; ++y)
        for (int32_t x = s.left; x < s.right; ++x) drop(cells_[size_t(y) * size_t(cols_) + size_t(x)]);
}

void CChildIndex::DrawChildren(CImage &dest, const CiRect &clip, C2iVector origin)
{
    CiRect local = clip;
    local.Offset(-origin.x, -origin.y);
    const CiRect s = Span(local);
    // Each child once, whatever number of cells hold it; only those shown and within the area.
    const uint32_t visit = ++g_visit;
    std::vector<CElement *> found;
    auto take = [&](CElement *e) {
        if (e->visit_ == visit) return;
        e->visit_ = visit;
        const CiRect &r = e->rect_;
        if (e->visible_ && r.left < local.right && r.top < local.bottom && r.right > local.left && r.bottom > local.top)
            found.push_back(e);
    };
    for (CElement *e : wide_) take(e);
    for (int32_t y = s.top; y < s.bottom; ++y)
        for (int32_t x = s.left; x < s.right; ++x)
            for (CElement *e : cells_[size_t(y) * size_t(cols_) + size_t(x)]) take(e);
    std::sort(found.begin(), found.end(), [](const CElement *a, const CElement *b) {
        return a->priority_ != b->priority_ ? a->priority_ < b->priority_ : a->orderStamp_ < b->orderStamp_;
    });
    const int32_t n = int32_t(found.size());
    if (n == 0) return;

    // Top down, each pixel takes the place of the first child whose opaque picture covers it.
    const int32_t w = clip.Width();
    // A mark is an index into found. Only unmarked pixels are written, so the topmost opaque child
    // keeps its claim.
    std::vector<int32_t> marks(size_t(w) * size_t(clip.Height()), -1);
    size_t unmarked = marks.size();
    int32_t lowest = n;
    for (int32_t j = n - 1; j >= 0 && unmarked > 0; --j) {
        CiRect opaque;
        if (!found[size_t(j)]->OpaqueArea(opaque)) continue;
        opaque.Offset(origin.x + found[size_t(j)]->Location().left, origin.y + found[size_t(j)]->Location().top);
        opaque = opaque.Intersect(clip);
        for (int32_t y = opaque.top; y < opaque.bottom; ++y) {
            int32_t *row = &marks[size_t(y - clip.top) * size_t(w)];
            for (int32_t x = opaque.left; x < opaque.right; ++x)
                if (row[x - clip.left] < 0) {
                    row[x - clip.left] = j;
                    --unmarked;
                    lowest = j;
                }
        }
    }
    // A pixel no opaque child covers may show any child, so drawing starts at the bottom.
    // Otherwise it starts at the lowest child that claimed a pixel: with five found and the fourth
    // covering the whole clip, lowest is 3 and places 0 to 2 are skipped.
    if (unmarked > 0) lowest = -1;

    const CDrawMask *outer = CDrawMask::Current();
    for (int32_t i = std::max(lowest, 0); i < n; ++i) {
        CElement *child = found[size_t(i)];
        C2iVector at{origin.x + child->Location().left, origin.y + child->Location().top};
        CiRect r = child->Location();
        r.Offset(origin.x, origin.y);
        r = r.Intersect(clip);
        // Only where the child shows: the box round its pixels that no opaque picture above covers.
        CiRect shows;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const int32_t *row = &marks[size_t(y - clip.top) * size_t(w)];
            int32_t first = r.right, last = r.left - 1;
            // A pixel counts when it is unmarked or claimed by this child or one below it. The box
            // may still enclose hidden pixels, which is why the mask is passed along as well.
            for (int32_t x = r.left; x < r.right; ++x)
                if (row[x - clip.left] <= i) {
                    first = std::min(first, x);
                    last = x;
                }
            if (first <= last) shows.Union(CiRect(y, first, y + 1, last + 1));
        }
        if (shows.IsEmpty()) continue;
        CDrawMask mask{marks.data(), clip, i};
        CDrawMask::SetCurrent(&mask);
        child->DrawTree(dest, shows, at);
    }
    // The masks above live on this function's stack and point into marks, so neither may stay in
    // force after the return.
    CDrawMask::SetCurrent(outer);
}
