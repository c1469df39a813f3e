/*
 * Puts the pebbles of a borrowed table into one of five orders. SortBy reads each pebble's name or
 * file time once into a side array, merge sorts pointers to those keys and writes the pebbles back
 * at the end, so the table keeps its old order until the sort is finished. Shuffle instead sorts
 * the table's own storage with a coin flip for a comparison. Sort turns an order number into one
 * of these calls.
 */
#include "effects/CNanoSorter.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/FileKinds.h"
#include "engine/common/CRandSeed.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/NameText.h"

#include <string>

namespace {

// What a pebble is ordered by, read once before the sort.
struct SortKey {
    CImElement *pebble = nullptr;
    bool usable = false;   // a valid record with a valid link
    std::string name;
    uint64_t lastWrite = 0;
};

// The file times are unsigned 64-bit values, so a difference would wrap and not fit an int.
// ThreeWay(5, 9) is -1, ThreeWay(9, 9) is 0.
template <typename T> int ThreeWay(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

CNanoSorter::CNanoSorter(Table *table) : table_(table)
{
    if (table_) valid = 1;
}

long CNanoSorter::SortBy(Key key, bool reverse)
{
    if (!table_ || table_->Count() == 0) return 0;
    const size_t n = table_->Count();
    std::vector<SortKey> keys(n);
    // Holds pointers into keys, which is sized once and does not grow, so they stay good. The
    // merge then moves pointers, not strings.
    std::vector<SortKey *> order(n);
    for (size_t i = 0; i < n; ++i) {
        SortKey &k = keys[i];
        k.pebble = (*table_)[i];
        order[i] = &k;
        CPebbleInfo *info = GetPebbleInfo(k.pebble);
        // A pebble skipped here is still in order, so it keeps a place in the table.
        if (!info || !info->IsValid() || !info->link || !info->link->IsValid()) continue;
        k.usable = true;
        if (key == Key::Name) {
            k.name = info->link->ImageName();
        } else {
            // A file gone since the pebble was made reads as time 0.
            CFileInfoRecord facts;
            QueryFileInfo(info->link->FileSpec(), facts);
            k.lastWrite = facts.LastWrite();
        }
    }
    auto compare = [key](const SortKey *a, const SortKey *b) -> int {
        // A tie makes the merge take the left entry.
        if (!a->usable || !b->usable) return 0;
        if (key == Key::Name) {
            if (a->name.empty() || b->name.empty()) return 0;
            return int(CompareNoCase(a->name.c_str(), b->name.c_str()));
        }
        // Newer first; the times are compared, never subtracted.
        return ThreeWay(b->lastWrite, a->lastWrite);
    };
    // Swapping the arguments, rather than turning the result round, leaves ties in table order in
    // both directions.
    MergeSort(order.data(), n, [&](const SortKey *a, const SortKey *b) { return reverse ? compare(b, a) : compare(a, b); });
    for (size_t i = 0; i < n; ++i) (*table_)[i] = order[i]->pebble;
    return 0;
}

long CNanoSorter::SortNameUp() { return SortBy(Key::Name, false); }
long CNanoSorter::SortNameDown() { return SortBy(Key::Name, true); }
long CNanoSorter::SortNewestFirst() { return SortBy(Key::Date, false); }
long CNanoSorter::SortOldestFirst() { return SortBy(Key::Date, true); }

long CNanoSorter::Shuffle()
{
    if (!table_ || table_->Count() == 0) return 0;
    MergeSort(table_->Elements(), table_->Count(), [](CImElement *, CImElement *) {
        return (NextPlacementRandom(&GlobalRandSeed()) & 1u) ? 1 : -1;
    });
    return 0;
}

long CNanoSorter::Sort(long order)
{
    switch (order) {
    case kRandom: return Shuffle();
    case kNameUp: return SortNameUp();
    case kNameDown: return SortNameDown();
    case kNewestFirst: return SortNewestFirst();
    case kOldestFirst: return SortOldestFirst();
    default: return 0;
    }
}
