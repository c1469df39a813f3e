/*
 * Keeps the program's one undo record and runs the old action's discard function when that action
 * is replaced or cleared.
 */
#include "shell/kit/CUndoData.h"

#include <cstdio>

namespace {
CUndoData *(*g_source)() = nullptr;
}

void SetUndoRecordSource(CUndoData *(*source)()) { g_source = source; }

CUndoData *UndoRecord()
{
    if (g_source)
        if (CUndoData *record = g_source()) return record;
    // Also reached when an installed source answers null, so callers need no null check.
    static CUndoData own;
    return &own;
}

void CUndoData::SetAction(Proc performFunction)
{
    perform = performFunction;
    if (Proc d = discard)
        d(this);
}

void CUndoData::Clear(int32_t clearedKind)
{
    name[0] = 0;
    kind = clearedKind;
    perform = nullptr;
    // Taken out first, so a discard function that touches the record cannot run twice.
    Proc d = discard;
    discard = nullptr;
    if (d)
        d(this);
}

void CUndoData::SetName(const char *text)
{
    std::snprintf(name, sizeof name, "%s", text ? text : "");
}
