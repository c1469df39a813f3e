/*
 * Keeps the last slide-table edit in the application's single undo record and undoes it by
 * exchanging the table with its copy. RecordSequenceStep stores the strip as owner with
 * UndoSequenceEdit and DiscardSequenceUndo; performing the step swaps the tables in both strips
 * and flips the undo and redo flags. Replacing or clearing a step first runs the old step's
 * discard, which drops the copy.
 */
#include "collect/SequenceUndo.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CollectSeams.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/ui/CElement.h"

#include <cstring>

void SetUndoStep(CUndoData &record, int32_t kind, CUndoData::Proc undo, CUndoData::Proc discard)
{
    std::memset(record.name, 0, sizeof record.name);
    record.kind = kind;
    SetUndoAction(record, undo);
    record.discard = discard;
}

void SetUndoAction(CUndoData &record, CUndoData::Proc undo)
{
    record.perform = undo;
    // Taken out first so the old owner's discard runs once even if it looks at the record again.
    CUndoData::Proc old = record.discard;
    record.discard = nullptr;
    if (old) old(&record);
}

void ClearUndoStep(CUndoData &record, int32_t kind)
{
    SetUndoStep(record, kind, nullptr, nullptr);
    record.canUndo = 0;
    record.canRedo = 0;
}

void DiscardPendingUndo(int32_t kind)
{
    if (CUndoData *record = UndoRecord()) ClearUndoStep(*record, kind);
}

void RecordSequenceStep(CFilmstrip *strip, int32_t kind)
{
    CUndoData *record = UndoRecord();
    if (!record) return;
    SetUndoStep(*record, kind, UndoSequenceEdit, DiscardSequenceUndo);
    // Written after SetUndoStep, because the old step's discard reads its own owner from this
    // word.
    record->data[0] = reinterpret_cast<intptr_t>(strip);
    record->canUndo = 1;
    record->canRedo = 0;
}

void SwapSlideTableWithUndo(CFilmstrip *strip)
{
    CNanoFilmstrip *nano = NanoFilmstrip();
    if (!strip) return;
    CSlideTable *table = strip->Slides();
    CSlideTable *copy = strip->UndoCopy();
    // Table and copy trade places, so a second swap is the redo. The other strip gets the same
    // pair, which keeps both on one table.
    strip->SetTables(copy, table);
    CFilmstrip *big = GetFilmstrip();
    if (big && big != strip) big->SetTables(copy, table);
    if (nano && nano != strip) nano->SetTables(copy, table);
    if (!nano) return;

    nano->BuildThumbs();
    nano->refreshPending = 1;
    long last = nano->LastUsedIndex();
    // The table swapped in may be shorter: with current 7 and last used 4 the strip goes back to
    // its first slide.
    if (nano->CurrentIndex() > last)
        nano->GoToFirst();
    else if (big)
        nano->SyncBigFilmstrip();
    if (nano->container && CElement::IsLive(nano->container)) nano->container->Invalidated(1);
    CollectSeams::PostPanelRefresh();
    if (big) big->UpdateCounters();
    nano->SequenceChanged();
    if (last > 0) nano->changed = 1;
    nano->RedrawNow();
    if (big) big->RedrawNow();
}

void UndoSequenceEdit(CUndoData *record)
{
    auto *strip = reinterpret_cast<CFilmstrip *>(record->data[0]);
    // The stored pointer is only compared, not followed, until it matches one of the present
    // strips.
    if (!strip || (strip != NanoFilmstrip() && strip != GetFilmstrip())) return;
    SwapSlideTableWithUndo(strip);
    if (record->canUndo) {
        record->canUndo = 0;
        record->canRedo = 1;
    } else {
        record->canUndo = 1;
        record->canRedo = 0;
    }
}

void DiscardSequenceUndo(CUndoData *record)
{
    // Only a strip that still exists is touched; the owner word may outlive it.
    auto *strip = reinterpret_cast<CFilmstrip *>(record->data[0]);
    if (strip && (strip == NanoFilmstrip() || strip == GetFilmstrip())) strip->DropUndoCopy();
}

void ForgetSequenceStep()
{
    CUndoData *record = UndoRecord();
    // The undo function tells a sequence step from other editors' steps, which stay pending.
    if (record && record->perform == UndoSequenceEdit) ClearUndoStep(*record, kUndoNone);
}
