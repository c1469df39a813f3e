// The show builder's orders of the gathered pebbles: by image name either way, newest or oldest file
// first, or at random.
//
// Every order is a merge sort of the table's entries: whatever a comparison answers, even an
// inconsistent one like the random order's, the sort ends and the entries stay those of the table.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"

#include <cstddef>
#include <vector>

class CImElement;

// Sorts n items in place, keeping the order of those compare calls equal (compare(a, b) <= 0 takes a).
template <class T, class Compare>
void MergeSort(T *items, size_t n, Compare compare)
{
    if (n < 2) return;
    std::vector<T> spare(items, items + n);
    T *from = items, *to = spare.data();
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t middle = left + width < n ? left + width : n;
            const size_t right = left + 2 * width < n ? left + 2 * width : n;
            size_t i = left, j = middle, k = left;
            while (i < middle && j < right) to[k++] = compare(from[i], from[j]) <= 0 ? from[i++] : from[j++];
            while (i < middle) to[k++] = from[i++];
            while (j < right) to[k++] = from[j++];
        }
        T *swap = from;
        from = to;
        to = swap;
    }
    if (from != items)
        for (size_t i = 0; i < n; ++i) items[i] = from[i];
}

class CNanoSorter : public CBaseObject {
public:
    using Table = CDynTable<CImElement *>;
    // The show builder's order row: 0 as gathered, 1 random, 2 name up, 3 name down, 4 newest first,
    // 5 oldest first.
    enum : long { kAsGathered = 0, kRandom = 1, kNameUp = 2, kNameDown = 3, kNewestFirst = 4, kOldestFirst = 5 };

    // Valid when given a table; does not own it.
    explicit CNanoSorter(Table *table);
    ~CNanoSorter() override = default;
    CNanoSorter(const CNanoSorter &) = delete;
    CNanoSorter &operator=(const CNanoSorter &) = delete;

    // Each does nothing on an empty table; 0.
    long SortNameUp();
    long SortNameDown();
    long SortNewestFirst();
    long SortOldestFirst();
    // Every comparison steps the program's shared generator and answers by the new value's lowest bit.
    long Shuffle();
    // The order of the row's value; any other value leaves the table. 0.
    long Sort(long order);

private:
    enum class Key { Name, Date };
    long SortBy(Key key, bool reverse);

    Table *table_ = nullptr;
};
