#include "shell/CUndoData.h"

#include <cstdio>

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
