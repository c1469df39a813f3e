// A short-lived table of pebbles sorted by one of the six pebble sort kinds (or by left edge) and then
// laid out in rows; one process-wide reverse flag turns every comparison round.
//
// Every sort reads each pebble's keys once (file facts included) and sorts with the C library's qsort
// and three-way comparators; keys that compare equal may come in any order.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>

class CElement;
class CImElement;

// Sort kinds as the pebble operations, the seq room keys and the sort panel number them.
enum : int32_t { kSortNone = 0, kSortHeight = 1, kSortWidth = 2, kSortTypeName = 3, kSortSize = 4, kSortName = 5,
                 kSortDate = 6 };

void ToggleSortReverse();
uint8_t SortReverse();

// The height and width keys of a picture fitted into a 100 x 100 box (0 for a 0-sized picture).
int32_t HeightKey(C2iVector size);
int32_t WidthKey(C2iVector size);

class CSorting : public CBaseObject {
public:
    using Table = CDynTable<CImElement *>;

    // The container's visible image elements, all or only those whose state 0 is not 0; owns the table.
    CSorting(CElement *container, uint8_t selectedOnly);
    // Sorts the given table in place; does not own it.
    explicit CSorting(Table *table);
    ~CSorting() override;
    CSorting(const CSorting &) = delete;
    CSorting &operator=(const CSorting &) = delete;

    long SortByHeight();
    long SortByWidth();
    long SortByTypeThenName();
    long SortBySize();
    long SortByName();
    long SortByDate();
    long SortByLeft();
    // The sort of the kind (1 .. 6); other kinds change nothing.
    long SortByKind(int32_t kind);

    // Consecutive priorities from firstPriority in table order, then rows centred in the rectangle (in
    // the pebbles' parent's co-ordinates). 0.
    long LayOutInRows(const CiRect &rect, long firstPriority);
    static long PlaceAt(CElement *pebble, int32_t x, int32_t y);

    Table *Entries() const { return table_; }
    size_t Count() const { return table_ ? table_->Count() : 0; }

private:
    enum class Key { Height, Width, Type, TypeThenName, Size, Name, Date, Left, Priority };
    long SortBy(Key key);

    uint8_t ownsTable_ = 0;
    Table *table_ = nullptr;
};
