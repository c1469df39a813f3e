// The steps editors record in the application's one undo record, and the sequence undo that swaps the
// slide table with its shallow undo copy.
#pragma once

#include "shell/kit/CUndoData.h"

#include <cstdint>

class CFilmstrip;

// Kinds recorded by the sequencing and effect editors.
enum : int32_t {
    kUndoDelete = 0,
    kUndoTransition = 2,
    kUndoSound = 11,
    kUndoReorder = 12,
    kUndoNone = 24,
    kUndoBulkInsert = 29,
};

// Empty name, kind and undo function stored, the previous discard run while the record still holds the
// previous owner, then the new discard stored. Owner and flags are the caller's.
void SetUndoStep(CUndoData &record, int32_t kind, CUndoData::Proc undo, CUndoData::Proc discard);
// Stores the undo function and runs the current discard; the caller stores a new discard right after.
void SetUndoAction(CUndoData &record, CUndoData::Proc undo);
// No step: the pending one is discarded once; both flags 0.
void ClearUndoStep(CUndoData &record, int32_t kind = kUndoNone);
// What a room switch, an effect dialog switch and quitting call on the application's record.
void DiscardPendingUndo(int32_t kind = kUndoNone);

// An edit of the slide table that records no step of its own ends a pending sequence step (kinds 0, 12
// and 29), so that undoing it cannot take the new slides away.
void ForgetSequenceStep();

// Records a sequence step of the kind with the strip as owner; can undo 1, can redo 0.
void RecordSequenceStep(CFilmstrip *strip, int32_t kind);

void SwapSlideTableWithUndo(CFilmstrip *strip);
// Undo and redo of kinds 0, 12 and 29.
void UndoSequenceEdit(CUndoData *record);
void DiscardSequenceUndo(CUndoData *record);
