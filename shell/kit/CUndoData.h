// The single undo slot of the whole program: the last action that can be undone or redone.
//
// The action's owner fills the record; replacing or clearing the action calls the owner's discard
// function once, so the owner can free what it kept for the undo.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>

class CUndoData : public CBaseObject {
public:
    using Proc = void (*)(CUndoData *record);

    // Kinds that clearing leaves behind.
    static constexpr int32_t kClearedByQuit = -1;
    static constexpr int32_t kClearedByRoomSwitch = 24;

    CUndoData() { valid = 1; }
    ~CUndoData() override = default;

    // Stores the new perform function, then lets the old action's owner discard it. The caller then sets
    // the new discard function, kind, name, words and flags.
    void SetAction(Proc performFunction);
    // Empties the record for quitting or a room switch; the pending action's discard function runs once.
    void Clear(int32_t clearedKind);
    void SetName(const char *text);

    char name[64] = {};
    int32_t kind = 0;
    // Owner's words; the first holds the owner object. Not a stored record, so a pointer fits.
    intptr_t data[4] = {};
    uint8_t canUndo = 0;
    uint8_t canRedo = 0;
    Proc perform = nullptr;
    Proc discard = nullptr;
};

// The application's undo record, as the owners of actions reach it: the one the program hands over, or
// the kit's own while no program holds one (tests, tools). Never null.
CUndoData *UndoRecord();
// Where the application's record comes from; the source may answer null (no application running).
void SetUndoRecordSource(CUndoData *(*source)());
