/*
 * Works on the pebbles among one surface's children: selection, priorities, scaling, sorting,
 * layout memories, undoable deletion and adding to the slide sequence. The surface's user data
 * slot 3 carries the number of selected pebbles and is adjusted along with their states. The table
 * removed_ serves two kinds of undo step: after a sort it lists the pebbles that were selected,
 * after a deletion it keeps the detached pebbles alive. Setting a step runs the discard of the one
 * before, which empties the table, so a step is set before the table is filled.
 */
#include "collect/CPebbleSysOps.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CSorting.h"
#include "collect/PebbleGlobals.h"
#include "collect/SequenceUndo.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CDragRecord.h"
#include "kelvo/ui/CImElement.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/CUndoData.h"

#include <cmath>
#include <vector>

namespace {

bool Usable(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

intptr_t Count(const CElement *surface) { return surface ? surface->UserData(3) : 0; }
// A negative count is stored as 0.
void SetCount(CElement *surface, intptr_t n) { if (surface) surface->SetUserData(3, n < 0 ? 0 : n); }

std::vector<CImElement *> PebblesOf(CElement *surface)
{
    // Returns a copy of the pointers, so a caller may restack or remove children while it walks
    // the list.
    std::vector<CImElement *> out;
    if (!surface) return out;
    for (CElement *e : surface->Children())
        if (CImElement *p = AsPebble(e)) out.push_back(p);
    return out;
}

// Marked: any state but 0. With the flag clear the other pebbles (state 0).
bool Passes(const CElement *p, uint8_t selectedOnly) { return selectedOnly ? p->State0() != 0 : p->State0() == 0; }

C2Vector SizeOf(const CElement *e)
{
    // A null element has size 0 by 0, which is why callers test for a size above 0 before
    // dividing.
    return e ? C2Vector{float(e->Location().Width()), float(e->Location().Height())} : C2Vector{};
}

CImage *PictureOf(CElement *pebble)
{
    auto *im = dynamic_cast<CImElement *>(pebble);
    return im ? im->Image() : nullptr;
}

CPebbleSysOps *OwnerOf(CUndoData *record)
{
    // Valid for sort steps only: they keep the CPebbleSysOps in data[0], whereas a delete step
    // keeps the surface there.
    auto *ops = record ? reinterpret_cast<CPebbleSysOps *>(record->data[0]) : nullptr;
    return ops && ops->IsValid() ? ops : nullptr;
}

void SetDeleteStep(CUndoData *record, CElement *surface, CPebbleSysOps::Table *table, CUndoData::Proc undo,
                   uint8_t canUndo)
{
    // Comes before the data is written, because it discards the step still in the record, and the
    // discard routines zero the data fields.
    SetUndoStep(*record, kUndoDelete, undo, DiscardPebbleDelete);
    record->data[0] = reinterpret_cast<intptr_t>(surface);
    record->data[1] = reinterpret_cast<intptr_t>(table);
    record->canUndo = canUndo;
    record->canRedo = !canUndo;
}

} // namespace

template <typename F> void CPebbleSysOps::EachPebble(F &&f)
{
    // Each pebble is tested again just before its call, since the call for an earlier one may have
    // ended it.
    for (CImElement *p : PebblesOf(surface_))
        if (CElement::IsLive(p)) f(p);
}

CPebbleSysOps::CPebbleSysOps(CElement *surface) : surface_(surface)
{
    removed_ = new (std::nothrow) Table(CMemPool::Objects(), 16, 16, 1.0f);
    // A table that could not get its memory is thrown away at once, so elsewhere a test for null
    // is enough. Without a table or a usable surface the object never becomes valid.
    if (removed_ && !removed_->IsValid()) {
        delete removed_;
        removed_ = nullptr;
    }
    if (Usable(surface_) && removed_) valid = 1;
}

CPebbleSysOps::~CPebbleSysOps()
{
    // A pending step of ours must not outlive us: it is discarded now, freeing what it kept.
    if (CUndoData *record = UndoRecord()) {
        // The step is recognised by its discard routine together with the pointer it stores: this
        // object for a sort, the table for a deletion. Clearing it has to precede the delete
        // below, because discarding a deletion walks the table.
        bool ours = (record->discard == DiscardPebbleSort && record->data[0] == reinterpret_cast<intptr_t>(this)) ||
                    (record->discard == DiscardPebbleDelete && record->data[1] == reinterpret_cast<intptr_t>(removed_));
        if (ours) ClearUndoStep(*record, kUndoNone);
    }
    delete removed_;
    removed_ = nullptr;
    valid = 0;
}

// ---- selection

long CPebbleSysOps::SelectAll(uint8_t select)
{
    if (!Usable(surface_)) return kNoErr;
    surface_->containerMode = 0;
    CiRect dirty;
    intptr_t selected = 0;
    EachPebble([&](CImElement *p) {
        if (!p->Visible()) {
            // Hidden pebbles are deselected in both modes, so none stays selected out of sight and
            // the count covers visible ones only.
            p->SetState0(0, 0);
            return;
        }
        p->SetState0(select ? 1 : 0, 0);
        selected += select ? 1 : 0;
        // The changed areas are gathered into one rectangle, which is repainted once after the
        // walk.
        dirty.Union(p->Location());
    });
    SetCount(surface_, selected);
    if (!dirty.IsEmpty()) surface_->Invalidated(dirty, 1);
    surface_->containerMode = 0;
    return kNoErr;
}

long CPebbleSysOps::SetPebbleSelected(CElement *pebble, uint8_t select)
{
    if (!pebble) return kErrMemory;
    // Acts only on a real change, so selecting a pebble twice counts it once. Deselecting touches
    // state 1 only; a pebble in state 2 stays as it is.
    if (select && pebble->State0() != 1) {
        pebble->SetState0(1, 1);
        SetCount(surface_, Count(surface_) + 1);
    } else if (!select && pebble->State0() == 1) {
        pebble->SetState0(0, 1);
        if (Count(surface_) > 0) SetCount(surface_, Count(surface_) - 1);
    }
    return kNoErr;
}

long CPebbleSysOps::InvertSelection()
{
    CRedrawBatch batch(surface_);
    EachPebble([&](CImElement *p) {
        CAppl::PointerHeart(1);
        // Pebbles in a state other than 0 and 1 are left alone. The count follows each single
        // change, so it is right at every step of the walk.
        if (p->State0() == 0) {
            p->SetState0(1, 1);
            SetCount(surface_, Count(surface_) + 1);
        } else if (p->State0() == 1) {
            p->SetState0(0, 1);
            if (Count(surface_) > 0) SetCount(surface_, Count(surface_) - 1);
        }
    });
    return kNoErr;
}

long RecountSelection(long count, CElement *surface)
{
    if (!surface) surface = PebbleOps() ? PebbleOps()->Surface() : PebbleSurfaceElement();
    if (!surface) return kErrNothing;
    // A negative count asks for a real count of the pebbles in state 1; any other value is stored
    // as given.
    if (count < 0) {
        count = 0;
        for (CImElement *p : PebblesOf(surface)) count += p->State0() == 1;
    }
    SetCount(surface, count);
    return kNoErr;
}

long CPebbleSysOps::MarkPebblesInShow(uint8_t value, uint8_t selectedOnly)
{
    if (!Usable(surface_)) return kErrMemory;
    EachPebble([&](CImElement *p) {
        if (selectedOnly && p->State0() == 0) return;
        p->inShowMark = value;
        p->Invalidated(1);
    });
    return kNoErr;
}

void CPebbleSysOps::CollectSelected()
{
    if (!removed_) return;
    // The table only points at the pebbles here; they stay on the surface. SwapPebbleSort uses the
    // list to bring the selection back.
    removed_->Clear();
    EachPebble([&](CImElement *p) {
        if (p->State0() == 1) removed_->Append(p);
    });
}

// ---- priorities

long CPebbleSysOps::UpdatePriorityRange()
{
    if (!Usable(surface_)) return kErrMemory;
    EachPebble([&](CImElement *p) {
        // Starts from the range already known, so the range widens with new pebbles but does not
        // shrink when one leaves. The lower end is kept at 1 or more.
        lowestPriority = int32_t(std::min<long>(lowestPriority, p->Priority()));
        highestPriority = int32_t(std::max<long>(highestPriority, p->Priority()));
    });
    if (lowestPriority < 1) lowestPriority = 1;
    return kNoErr;
}

long CPebbleSysOps::MinPriority(uint8_t selectedOnly)
{
    long low = kLowestStart;
    bool any = false;
    EachPebble([&](CImElement *p) {
        if (!Passes(p, selectedOnly)) return;
        low = std::min(low, p->Priority());
        any = true;
    });
    // Without a matching pebble the result is 0, not the start value of the search.
    return any ? low : 0;
}

long CPebbleSysOps::MaxPriority(uint8_t selectedOnly)
{
    long high = kHighestStart;
    bool any = false;
    EachPebble([&](CImElement *p) {
        if (!Passes(p, selectedOnly)) return;
        high = std::max(high, p->Priority());
        any = true;
    });
    return any ? high : 0;
}

void CPebbleSysOps::ShiftPriorities(long delta, uint8_t selectedOnly)
{
    EachPebble([&](CImElement *p) {
        // The delta is subtracted: with 5, priorities 5 and 8 become 0 and 3.
        if (Passes(p, selectedOnly)) p->SetPriority(p->Priority() - delta, 1);
    });
}

// ---- geometry

long OffsetPebblePosition(CElement *pebble, float x, float y, int32_t dx, int32_t dy, uint8_t redraw)
{
    if (!pebble) return kErrBadData;
    C2Vector size = SizeOf(pebble->Parent());
    CPositioner &p = EnsurePositioner(pebble);
    // The pixel shift is turned into a fraction of the parent and added: dx 40 on a parent 800
    // wide with x 0.25 gives 0.3. A parent without size contributes no shift.
    p.relPos = C2Vector{(size.x > 0 ? float(dx) / size.x : 0.0f) + x, (size.y > 0 ? float(dy) / size.y : 0.0f) + y};
    pebble->SetLocation(C2iVector{pebble->Location().left, pebble->Location().top}, redraw);
    return kNoErr;
}

long CPebbleSysOps::SelectionCentre(C2iVector &centre, CiRect &average, uint8_t selectedOnly)
{
    // The sums are 64 bits wide, so many large co-ordinates cannot overflow them.
    int64_t t = 0, l = 0, b = 0, r = 0, n = 0;
    EachPebble([&](CImElement *p) {
        // With the flag clear this takes each state but 1, unlike Passes, which takes state 0
        // only. A pebble in state 2 is thus chosen either way.
        bool chosen = selectedOnly ? p->State0() != 0 : p->State0() != 1;
        if (!chosen) return;
        const CiRect &rc = p->Location();
        t += rc.top, l += rc.left, b += rc.bottom, r += rc.right, ++n;
    });
    if (n == 0) {
        average = CiRect();
        centre = C2iVector{};
        return kNoErr;
    }
    // Each edge is averaged by itself and the centre is taken from the result. Lefts 0 and 100
    // with rights 50 and 250 average to 50 and 150, so the centre x is 100.
    average = CiRect(int32_t(t / n), int32_t(l / n), int32_t(b / n), int32_t(r / n));
    centre = C2iVector{int32_t(std::trunc(float(average.left) + float(average.right - average.left) * 0.5f)),
                       int32_t(std::trunc(float(average.top) + float(average.bottom - average.top) * 0.5f))};
    return kNoErr;
}

long CPebbleSysOps::SelectionBounds(CiRect &bounds, uint8_t selectedOnly, uint8_t all)
{
    CElement *parent = surface_ ? surface_->Parent() : nullptr;
    CiRect p = parent ? parent->Location() : (surface_ ? surface_->LocalLocation() : CiRect());
    // Inside out, so that any pebble turns it round.
    bounds = CiRect(p.bottom, p.right, p.top, p.left);
    // When no pebble is chosen the rectangle comes back still turned inside out.
    EachPebble([&](CImElement *e) {
        bool chosen = all || (selectedOnly ? e->State0() != 0 : e->State0() != 1);
        if (!chosen) return;
        const CiRect &r = e->Location();
        bounds.top = std::min(bounds.top, r.top);
        bounds.left = std::min(bounds.left, r.left);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
        bounds.right = std::max(bounds.right, r.right);
    });
    return kNoErr;
}

long CPebbleSysOps::SelectionAnchor(C2iVector &anchor)
{
    int32_t a = 0;
    bool any = false;
    EachPebble([&](CImElement *p) {
        if (p->State0() != 1) return;
        // Right plus bottom measures how far a pebble's lower right corner reaches along the
        // diagonal; the largest sum is kept.
        int32_t s = p->Location().right + p->Location().bottom;
        a = any ? std::max(a, s) : s;
        any = true;
    });
    CiRect bounds;
    SelectionBounds(bounds, 1, 0);
    // Finds the point whose x + y is that largest sum and whose x - y equals that of the bounds'
    // lower right corner. Corners (100, 40) and (60, 90) give the sums 140 and 150 and bounds
    // ending at (100, 90), so the anchor is (80, 70).
    anchor = C2iVector{(a + bounds.right - bounds.bottom) / 2, (a + bounds.bottom - bounds.right) / 2};
    return kNoErr;
}

long CPebbleSysOps::PileUpPebbles(uint8_t selectedOnly, uint8_t tell)
{
    if (!Usable(surface_)) return kErrMemory;
    CRedrawBatch batch(surface_);
    auto filter = [&](const CElement *p) { return selectedOnly ? p->State0() != 0 : p->State0() != 1; };
    std::vector<CImElement *> pebbles = PebblesOf(surface_);
    CImElement *anchor = nullptr;
    for (CImElement *p : pebbles)
        if (filter(p)) {
            anchor = p;
            break;
        }
    // Nothing to pile up is no error; the user is told only when tell is set.
    if (!anchor) {
        if (tell) TellOnAskTablet(AppStringCopy(45).c_str());
        return kNoErr;
    }
    C2iVector c;
    CiRect average;
    SelectionCentre(c, average, 1);
    const C2Vector size = SizeOf(surface_);
    double theta = 0.0;
    for (CImElement *p : pebbles) {
        const int32_t w = p->Location().Width(), h = p->Location().Height();
        const double m = std::max(h, w);
        const double b = m * 0.85 * 0.15923566878980891;
        const double step = m * 1.1;
        // A pebble without a size has no turn of the spiral.
        if (!filter(p) || b <= 0.0) continue;
        // The turn shrinks as the spiral widens, so neighbours stay about equally far apart. For a
        // pebble 100 pixels across b is about 13.5 and step is 110, so the first turn from 0 is
        // 110 / (13.5 x 13.5), about 0.6 radians.
        theta = theta + step / (b * (b + theta));
        // Half the pebble's size is taken off so that its middle, not its corner, lies on the
        // spiral.
        int32_t x = c.x + int32_t(std::trunc(b * theta * std::cos(theta))) - w / 2;
        int32_t y = c.y + int32_t(std::trunc(b * theta * std::sin(theta))) - h / 2;
        float rx = size.x > 0 ? float(x) / size.x : 0.0f, ry = size.y > 0 ? float(y) / size.y : 0.0f;
        if (long rc = OffsetPebblePosition(p, rx, ry, 0, 0, 1)) return rc;
    }
    // Numbers the selected pebbles from the last to the first, then gives the anchor the highest
    // number. With the anchor at 4 and A (the anchor), B and C selected, C gets 5, B 6 and A 7,
    // and A then ends at 8.
    long priority = anchor->Priority() + 1;
    for (auto it = pebbles.rbegin(); it != pebbles.rend(); ++it)
        if (CElement::IsLive(*it) && (*it)->State0() == 1) (*it)->SetPriority(priority++, 1);
    anchor->SetPriority(priority, 1);
    return kNoErr;
}

long ScalePebbles(CElement *surface, float f, uint8_t multiply)
{
    if (!Usable(surface)) return kNoErr;
    std::vector<CImElement *> pebbles = PebblesOf(surface);
    int64_t sx = 0, sy = 0, n = 0;
    for (CImElement *p : pebbles) {
        // Only pebbles in state 1 decide the centre. Those in state 2 are scaled around it below,
        // but do nothing when no pebble is in state 1.
        if (p->State0() != 1) continue;
        const CiRect &r = p->Location();
        sx += (r.left + r.right) / 2;
        sy += (r.top + r.bottom) / 2;
        ++n;
    }
    if (n == 0) return kNoErr;
    const int32_t cx = int32_t(sx / n), cy = int32_t(sy / n);
    const C2Vector size = SizeOf(surface);
    CiRect dirty;
    for (CImElement *p : pebbles) {
        if (p->State0() != 1 && p->State0() != 2) continue;
        CAppl::PointerHeart(1);
        CPebbleInfo *info = GetPebbleInfo(p);
        // The old rectangle is needed twice after the change: for the new position and for the
        // repaint.
        CiRect before = p->Location();
        float s0 = info->scale;
        // The scale is divided by below, so a useless stored value counts as 1.
        if (!std::isfinite(s0) || s0 <= 0.0f) s0 = 1.0f;
        CPositioner &pos = EnsurePositioner(p);
        const C2Vector current = pos.relSize;
        C2Vector base = s0 != 1.0f ? C2Vector{current.x / s0, current.y / s0} : current;
        C2Vector fresh;
        float factor;
        if (multiply) {
            // The new scale is s0 x f: the current relative size times f.
            fresh = C2Vector{current.x * f, current.y * f};
            int32_t w = int32_t(std::trunc(size.x * fresh.x)), h = int32_t(std::trunc(size.y * fresh.y));
            // A result outside 8 x 6 to 320 x 240 pixels is refused for this pebble alone. Factor
            // 1 then also keeps it in place. On a surface 800 wide, a pebble of 288 pixels times
            // 1.25 would be 360, so it stays at 288.
            if (w > 320 || h > 240 || w < 8 || h < 6) {
                fresh = current;
                info->scale = s0;
                factor = 1.0f;
            } else {
                info->scale = s0 * f;
                factor = f;
            }
        } else {
            // Sets the scale outright, starting from the size at scale 1. The distance from the
            // centre has to change by the ratio of the two scales: from 1.25 to 1 that is 0.8.
            fresh = C2Vector{base.x * f, base.y * f};
            info->scale = f;
            factor = f / s0;
        }
        pos.relSize = fresh;
        // The corner moves away from or towards the common centre by the factor, so the group
        // keeps its shape. Left 300 around centre 200 at 1.25 gives 200 + 125 = 325.
        int32_t dx = int32_t(std::trunc(float(before.left - cx) * factor));
        int32_t dy = int32_t(std::trunc(float(before.top - cy) * factor));
        float rx = size.x > 0 ? float(dx + cx) / size.x : 0.0f, ry = size.y > 0 ? float(dy + cy) / size.y : 0.0f;
        OffsetPebblePosition(p, rx, ry, 0, 0, 0);
        dirty.Union(before);
        dirty.Union(p->Location());
    }
    if (!dirty.IsEmpty()) surface->Invalidated(dirty, 1);
    return kNoErr;
}

// ---- sorting and layout memories

long CPebbleSysOps::SortPebbles(int32_t kind, uint8_t reverse)
{
    // Kind 0 sorts nothing: it records no step and only captures the placements.
    if (kind != 0) {
        if (CUndoData *record = UndoRecord()) {
            SetUndoStep(*record, kUndoSortKind, SwapPebbleSort, DiscardPebbleSort);
            // Read after the previous step's discard ran: a discarded sort leaves 0 and 0.
            record->data[0] = reinterpret_cast<intptr_t>(this);
            record->data[1] = lastSortKind;
            record->data[2] = lastSortReverse;
            record->canUndo = 1;
            record->canRedo = 0;
        }
        // Follows SetUndoStep, whose discard of an earlier step would empty the table again.
        CollectSelected();
    }
    return SortAndLayOut(kind, reverse);
}

long CPebbleSysOps::SortAndLayOut(int32_t kind, uint8_t reverse)
{
    lastSortKind = kind;
    lastSortReverse = reverse;
    EachPebble([](CImElement *p) {
        // The placements are captured before anything moves; undoing the first sort goes back to
        // them.
        GetPebbleInfo(p)->CapturePlacement();
        CAppl::PointerHeart(1);
    });
    if (kind == 0) return kNoErr;
    if (!surface_ || !surface_->Descendency()) return kNoErr;
    // Three redraws a pebble (shift, restack, move) are painted once when the layout is done.
    CRedrawBatch batch(surface_);
    CSorting sorting(surface_, 1);
    if (!sorting.IsValid()) return kErrMemory;
    // Brings the lowest priority of the pebbles in state 0 down to 0 before the layout hands out
    // new ones. With 5 and 8 they become 0 and 3, b is 3 and the layout is given 4.
    ShiftPriorities(MinPriority(0), 0);
    long b = MaxPriority(0);
    // The direction is a switch outside this object, so it is turned back right after sorting;
    // otherwise the next sort would run the wrong way.
    if (reverse) ToggleSortReverse();
    sorting.SortByKind(kind);
    if (reverse) ToggleSortReverse();
    sorting.LayOutInRows(surface_->LocalLocation(), b + 1);
    sortedFlag = 1;
    return kNoErr;
}

void SwapPebbleSort(CUndoData *record)
{
    CPebbleSysOps *ops = OwnerOf(record);
    if (!ops) return;
    int32_t kind = int32_t(record->data[1]);
    CRedrawBatch batch(ops->Surface());
    uint8_t reverse = uint8_t(record->data[2]);
    // Serves undo and redo alike by exchanging the record's sort with the current one. After a
    // sort by 2 that followed a sort by 1, the record holds 1: undo sorts by 1 and stores 2, and
    // redo exchanges them again.
    record->data[1] = ops->lastSortKind;
    record->data[2] = ops->lastSortReverse;
    ops->lastSortKind = kind;
    ops->lastSortReverse = reverse;
    std::swap(record->canUndo, record->canRedo);
    ops->SelectAll(0);
    if (CPebbleSysOps::Table *table = ops->Removed())
        for (size_t i = 0; i < table->Count(); ++i) {
            CImElement *p = (*table)[i];
            // The table may name pebbles that have gone or left the surface since the sort; only
            // those still lying there are selected again.
            if (CElement::IsLive(p) && p->Parent() == ops->Surface()) ops->SetPebbleSelected(p, 1);
        }
    // Kind 0 means there was no sort before, so the captured placements are put back instead of
    // sorting.
    if (kind == 0) {
        for (CImElement *p : PebblesOf(ops->Surface())) {
            GetPebbleInfo(p)->ApplyPlacement();
            CAppl::PointerHeart(1);
        }
        ops->lastSortKind = 0;
        ops->lastSortReverse = reverse;
    } else {
        ops->SortAndLayOut(kind, reverse);
    }
}

void DiscardPebbleSort(CUndoData *record)
{
    CPebbleSysOps *ops = OwnerOf(record);
    if (ops) {
        // The listed pebbles still belong to the surface, so the list is emptied without deleting
        // them.
        if (ops->Removed()) ops->Removed()->Clear();
        ops->lastSortKind = 0;
        ops->lastSortReverse = 0;
    }
    record->data[0] = record->data[1] = record->data[2] = 0;
}

long CPebbleSysOps::StoreLayout(int slot)
{
    EachPebble([&](CImElement *p) {
        const CPositioner *pos = p->Positioner();
        // The position is stored as a fraction and the size in pixels, the form CPebbleRect
        // prescribes. A pebble without a positioner is stored at 0, 0.
        C2Vector rel = pos ? pos->relPos : C2Vector{};
        GetPebbleInfo(p)->SetLayoutRect(slot, rel.x, rel.y, float(p->Location().Width()), float(p->Location().Height()));
        CAppl::PointerHeart(1);
    });
    return kNoErr;
}

long CPebbleSysOps::ClearLayout(int slot)
{
    if (slot < 0 || slot >= CPebbleInfo::kSlots) return kNoErr;
    // Only the mark of presence goes; the stored rectangle stays in the record, and RecallLayout
    // no longer uses it.
    EachPebble([&](CImElement *p) { GetPebbleInfo(p)->layoutPresent[slot] = 0; });
    return kNoErr;
}

long CPebbleSysOps::RecallLayout(int slot)
{
    if (slot < 0 || slot >= CPebbleInfo::kSlots) return kNoErr;
    const C2Vector size = SizeOf(surface_);
    CRedrawBatch batch(surface_);
    EachPebble([&](CImElement *p) {
        CPebbleInfo *info = GetPebbleInfo(p);
        // A pebble that was not there when the layout was stored stays where it is.
        if (!info->layoutPresent[slot]) return;
        // The present placement is kept in the record before the stored one replaces it.
        CPebbleRect now = info->LivePlacement();
        info->SetPlacement(now.x, now.y, now.width, now.height);
        const CPebbleRect &r = info->layouts[slot];
        C2iVector topLeft{p->Location().left, p->Location().top};
        CPositioner &pos = EnsurePositioner(p);
        pos.relPos = C2Vector{r.x, r.y};
        // The stored pixels are turned into a fraction of the surface as it is now: 160 pixels on
        // 800 give 0.2. The pebble thus gets its stored pixel size back even if the surface has
        // changed size.
        if (size.x > 0 && size.y > 0) pos.relSize = C2Vector{r.width / size.x, r.height / size.y};
        pos.further = C2Vector{};
        p->SetLocation(topLeft, 1);
        CAppl::PointerHeart(1);
    });
    return kNoErr;
}

long CPebbleSysOps::CapturePlacements()
{
    EachPebble([](CImElement *p) {
        GetPebbleInfo(p)->CapturePlacement();
        CAppl::PointerHeart(1);
    });
    return kNoErr;
}

// ---- deleting

long CPebbleSysOps::DeleteSelectedPebbles()
{
    std::vector<CImElement *> chosen;
    EachPebble([&](CImElement *p) {
        if (p->State0() == 1) chosen.push_back(p);
    });
    // Leaves before touching the undo record, so deleting with nothing selected keeps the pending
    // step.
    if (chosen.empty() || !removed_) return kNoErr;
    CUndoData *record = UndoRecord();
    // Setting the step first frees the pebbles of an earlier deletion and empties the table. Done
    // after the appends, it would destroy the pebbles just taken.
    if (record) SetDeleteStep(record, surface_, removed_, UndoPebbleDelete, 1);
    intptr_t n = Count(surface_);
    std::vector<CImElement *> taken;
    for (CImElement *p : chosen) {
        // A pebble the table cannot hold stays on the surface.
        if (!removed_->Append(p)) continue;
        taken.push_back(p);
        --n;
    }
    // Detaches without deleting. The pebbles keep their records and states, which UndoPebbleDelete
    // relies on.
    for (CImElement *p : taken) surface_->DestroyDescendent(p, 0, 0);
    SetCount(surface_, n);
    return kNoErr;
}

long CPebbleSysOps::DeletePebble(CElement *pebble)
{
    auto *p = dynamic_cast<CImElement *>(pebble);
    if (!p || !removed_) return kErrMemory;
    CUndoData *record = UndoRecord();
    if (record) SetDeleteStep(record, surface_, removed_, UndoPebbleDelete, 1);
    if (!removed_->Append(p)) return kErrMemory;
    // The state is noted before the pebble leaves its parent; only a pebble in state 1 lowers the
    // count.
    bool selected = p->State0() == 1;
    if (CElement *parent = p->Parent()) parent->DestroyDescendent(p, 0, 0);
    if (selected && Count(surface_) > 0) SetCount(surface_, Count(surface_) - 1);
    return kNoErr;
}

void UndoPebbleDelete(CUndoData *record)
{
    auto *surface = reinterpret_cast<CElement *>(record->data[0]);
    auto *table = reinterpret_cast<CPebbleSysOps::Table *>(record->data[1]);
    if (!Usable(surface) || !table) return;
    CExSysCreation creation(CAppl::SpObjectsEnv(), CDynParms(0, 32, 1.0f));
    intptr_t selected = 0;
    for (size_t i = 0; i < table->Count(); ++i) {
        CImElement *p = (*table)[i];
        // A pebble that has been destroyed, or has found a parent in the meantime, is not added a
        // second time.
        if (!CElement::IsLive(p) || p->Parent()) continue;
        surface->AddDescendent(p, surface->Priority(), 0, nullptr, &creation);
        // The state survived the removal, so pebbles that were selected when deleted count as
        // selected again.
        if (p->State0() == 1) ++selected;
    }
    SetCount(surface, Count(surface) + selected);
    // The pebbles are back: setting the redo step must not destroy them.
    record->discard = nullptr;
    SetDeleteStep(record, surface, table, RedoPebbleDelete, 0);
}

void RedoPebbleDelete(CUndoData *record)
{
    auto *surface = reinterpret_cast<CElement *>(record->data[0]);
    auto *table = reinterpret_cast<CPebbleSysOps::Table *>(record->data[1]);
    if (!Usable(surface) || !table) return;
    for (size_t i = 0; i < table->Count(); ++i) {
        CImElement *p = (*table)[i];
        // Only pebbles still on this surface are taken off again; one that has moved to another
        // parent stays there.
        if (!CElement::IsLive(p) || p->Parent() != surface) continue;
        surface->DestroyDescendent(p, 0, 0);
        if (p->State0() == 1 && Count(surface) > 0) SetCount(surface, Count(surface) - 1);
    }
    // The pebbles are detached at this point, and the discard routine would take them for its own
    // and delete them. It is switched off until SetDeleteStep puts it back.
    record->discard = nullptr;
    SetDeleteStep(record, surface, table, UndoPebbleDelete, 1);
}

void DiscardPebbleDelete(CUndoData *record)
{
    auto *table = reinterpret_cast<CPebbleSysOps::Table *>(record->data[1]);
    if (table) {
        for (size_t i = 0; i < table->Count(); ++i) {
            CImElement *p = (*table)[i];
            // Pebbles back on the surface belong to it again.
            if (!CElement::IsLive(p) || p->Parent()) continue;
            // The last owner of a detached pebble: record first, then the slot, then the element,
            // in the order DestroyPebble keeps.
            delete GetPebbleInfo(p);
            SetPebbleInfo(nullptr, p);
            delete p;
        }
        table->Clear();
    }
    // With its pointers gone, a later call on this record finds no table and does nothing.
    record->data[0] = record->data[1] = 0;
}

// ---- the sequence

long CPebbleSysOps::InsertionIndex(bool &currentEmpty) const
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    currentEmpty = false;
    // The index is -1 when there is no strip.
    if (!strip) return -1;
    long current = strip->CurrentIndex();
    CSeqElement *slide = strip->SlideAt(current);
    // An empty current slot is taken by the new slides, which push it back.
    currentEmpty = !slide || !slide->ImageLink();
    // With slide 3 current, new slides go in at 4 when it is filled and at 3 when it is empty.
    return currentEmpty ? current : current + 1;
}

void CPebbleSysOps::AfterSequenceAdd(long newCurrent, bool hot)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    // The thumbs are rebuilt first, since the new current index may point at a slide that has just
    // been added.
    strip->BuildThumbs();
    strip->SetCurrentIndex(newCurrent);
    if (CFilmstrip *big = GetFilmstrip()) {
        if (hot) {
            strip->SyncBigFilmstrip();
            big->SetHotSlide(strip->CurrentIndex());
        }
        big->RedrawNow();
        big->UpdateCounters();
    }
}

long CPebbleSysOps::AddPebbleToSequence(CElement *pebble, uint8_t mark, uint8_t lower)
{
    CPebbleInfo *info = GetPebbleInfo(pebble);
    if (!info) return kErrMemory;
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoErr;
    // This edit records no step of its own: a pending sequence step must not take its slide away.
    ForgetSequenceStep();
    bool empty = false;
    long index = InsertionIndex(empty);
    long current = strip->CurrentIndex();
    long added = 0;
    if (long rc = strip->DropPebble(added, index, info, PictureOf(pebble), 0)) return rc;
    // Makes the last new slide current. From 3, a filled slot puts the slide at 4 and 3 + 1 is 4.
    // An empty slot puts it at 3, so one is taken off and 3 stays.
    if (empty && added > 0) --added;
    AfterSequenceAdd(current + added, true);
    if (mark) {
        pebble->inShowMark = 1;
        pebble->Invalidated(1);
    }
    if (lower) {
        // The pebble goes below all others in the known range, while the stored lower end stops at
        // 1: from 1 the pebble gets 0 and the range still starts at 1.
        pebble->SetPriority(lowestPriority - 1, 1);
        lowestPriority = std::max(lowestPriority - 1, 1);
    }
    return kNoErr;
}

long CPebbleSysOps::AddListToSequence(Table &table)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoErr;
    bool empty = false;
    long index = InsertionIndex(empty);
    long current = strip->CurrentIndex();
    long added = 0, rc = kNoErr;
    for (size_t i = 0; i < table.Count(); ++i) {
        CImElement *p = table[i];
        CPebbleInfo *info = GetPebbleInfo(p);
        if (!info) continue;
        long n = 0;
        // The slides already added shift the insertion point, which keeps the order of the table.
        // A failure ends the loop, but what went in before it is still counted and shown below.
        if ((rc = strip->DropPebble(n, index + added, info, PictureOf(p), 0)) != kNoErr) break;
        added += n;
    }
    if (empty && added > 0) --added;
    AfterSequenceAdd(current + added, false);
    return rc;
}

long CPebbleSysOps::AddListByPosition(CImElement *topmost, Table &table)
{
    // The row is made of the pebbles crossed by a horizontal line through the middle of the
    // topmost one. With top 20 and bottom 100 the line is at 60: a pebble from 50 to 130 belongs
    // to the row, one from 70 to 150 waits for a later call.
    const int32_t m = (topmost->Location().top + topmost->Location().bottom) / 2;
    Table row(CMemPool::Objects(), 32, 32, 1.0f);
    if (!row.IsValid()) return kErrMemory;
    for (size_t i = 0; i < table.Count();) {
        CImElement *p = table[i];
        if (p->Location().top <= m && m <= p->Location().bottom) {
            if (!row.Append(p)) return kErrMemory;
            // Removal brings the next entry to index i, so i moves on only in the other branch.
            // The topmost pebble meets its own line and is removed too, so the table shrinks and
            // the loop in AddAllToSequence comes to an end.
            table.Remove(i);
        } else {
            ++i;
        }
    }
    if (row.Count() == 0) return kNoErr;
    CSorting sorting(&row);
    if (!sorting.IsValid()) return kErrMemory;
    sorting.SortByLeft();
    return AddListToSequence(row);
}

long CPebbleSysOps::AddAllToSequence()
{
    if (!surface_ || !surface_->Descendency()) return kNoErr;
    CSorting sorting(surface_, 1);
    if (!sorting.IsValid()) return kErrMemory;
    CNanoFilmstrip *strip = NanoFilmstrip();
    // Taken once before the first slide goes in, so a single undo covers the whole addition and
    // not just one row.
    if (strip) strip->SaveUndoSnapshot();
    Table &table = *sorting.Entries();
    // While a sort is in force its order is used, direction included. Otherwise the pebbles are
    // read like text, row by row from the top and from left to right within a row.
    if (lastSortKind != 0 && sortedFlag) {
        if (lastSortReverse) ToggleSortReverse();
        sorting.SortByKind(lastSortKind);
        if (lastSortReverse) ToggleSortReverse();
        AddListToSequence(table);
        return kNoErr;
    }
    while (table.Count() > 0) {
        size_t top = 0;
        // The strict comparison keeps the earlier entry when two tops are equal.
        for (size_t i = 1; i < table.Count(); ++i)
            if (table[i]->Location().top < table[top]->Location().top) top = i;
        if (AddListByPosition(table[top], table) != kNoErr) break;
    }
    if (strip) strip->BuildThumbs();
    if (CFilmstrip *big = GetFilmstrip()) {
        big->RedrawNow();
        big->UpdateCounters();
    }
    return kNoErr;
}

const CDragSource &PebbleDragSource()
{
    // Built on the first call and shared afterwards. The callbacks look up the current operations
    // object each time they run, so they do nothing when there is none.
    static const CDragSource source = [] {
        CDragSource s;
        s.kind = CDragRecord::kPebbleKind;
        s.subtype = 2;
        s.selectNone = [](CElement *) {
            if (CPebbleSysOps *ops = PebbleOps()) ops->SelectAll(0);
        };
        s.select = [](CElement *, CElement *child) {
            if (CPebbleSysOps *ops = PebbleOps()) ops->SetPebbleSelected(child, 1);
        };
        return s;
    }();
    return source;
}
