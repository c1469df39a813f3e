// The pebble operations: the one object that acts on all pebbles of the pebble surface at once. It keeps
// the selection and its count (surface user data slot 3, always the number of pebbles in state 1), the
// z-priorities, piles pebbles on a spiral, scales them about their centre, stores and recalls five layout
// memories, sorts and lays them out with undo, deletes them with undo and redo, and puts pebbles on the
// show's sequence.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>

class CElement;
class CImElement;
class CUndoData;
struct CDragSource;

class CPebbleSysOps : public CBaseObject {
public:
    using Table = CDynTable<CImElement *>;
    static constexpr int32_t kLowestStart = 268435455;
    static constexpr int32_t kHighestStart = -268435455;
    static constexpr int32_t kUndoSortKind = 21;

    // Not valid on a null surface.
    explicit CPebbleSysOps(CElement *surface);
    ~CPebbleSysOps() override;
    CPebbleSysOps(const CPebbleSysOps &) = delete;
    CPebbleSysOps &operator=(const CPebbleSysOps &) = delete;

    // ---- selection
    long SelectAll(uint8_t select);
    long SetPebbleSelected(CElement *pebble, uint8_t select);
    long InvertSelection();
    long MarkPebblesInShow(uint8_t value, uint8_t selectedOnly);
    void CollectSelected();

    // ---- priorities
    long UpdatePriorityRange();
    long MinPriority(uint8_t selectedOnly);
    long MaxPriority(uint8_t selectedOnly);
    void ShiftPriorities(long delta, uint8_t selectedOnly);

    // ---- geometry
    long PileUpPebbles(uint8_t selectedOnly, uint8_t tell);
    long SelectionCentre(C2iVector &centre, CiRect &average, uint8_t selectedOnly);
    long SelectionBounds(CiRect &bounds, uint8_t selectedOnly, uint8_t all);
    long SelectionAnchor(C2iVector &anchor);

    // ---- sorting and layout memories
    long SortPebbles(int32_t kind, uint8_t reverse);
    long SortAndLayOut(int32_t kind, uint8_t reverse);
    long StoreLayout(int slot);
    long ClearLayout(int slot);
    long RecallLayout(int slot);
    long CapturePlacements();

    // ---- deleting (one undoable step each)
    long DeleteSelectedPebbles();
    long DeletePebble(CElement *pebble);

    // ---- the sequence
    long AddAllToSequence();
    long AddListByPosition(CImElement *topmost, Table &table);
    long AddListToSequence(Table &table);
    long AddPebbleToSequence(CElement *pebble, uint8_t mark, uint8_t lower);

    CElement *Surface() const { return surface_; }
    Table *Removed() const { return removed_; }

    uint8_t sortedFlag = 0;
    int32_t lowestPriority = kLowestStart;
    int32_t highestPriority = kHighestStart;
    int32_t lastSortKind = 0;
    uint8_t lastSortReverse = 0;

private:
    // Pebbles of the surface in child order (a copy: operations restack and remove).
    template <typename F> void EachPebble(F &&f);
    long InsertionIndex(bool &currentEmpty) const;
    void AfterSequenceAdd(long newCurrent, bool hot);

    CElement *surface_ = nullptr;
    Table *removed_ = nullptr;
};

// The selection count of the surface (slot 3) set to count, or with -1 to the pebbles now in state 1.
long RecountSelection(long count, CElement *surface = nullptr);
// Moves the pebble to (dx / parent width + x, dy / parent height + y) of its parent.
long OffsetPebblePosition(CElement *pebble, float x, float y, int32_t dx, int32_t dy, uint8_t redraw);
// Scales the selected pebbles about their centre: multiply applies the factor to their scale (within the
// 8 x 6 to 320 x 240 pixel limits), else the factor becomes their scale.
long ScalePebbles(CElement *surface, float factor, uint8_t multiply);

// What the pebble surface offers the framework's element drag: pebble drags ("pebb", subtype 2), the
// selection changed only through the pebble operations.
const CDragSource &PebbleDragSource();

// The undo functions of the sort and delete steps.
void SwapPebbleSort(CUndoData *record);
void DiscardPebbleSort(CUndoData *record);
void UndoPebbleDelete(CUndoData *record);
void RedoPebbleDelete(CUndoData *record);
void DiscardPebbleDelete(CUndoData *record);
