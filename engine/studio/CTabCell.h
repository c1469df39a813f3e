// One entry of a list the dialogs show (a sound file, a CD track, a transition name), and its table's storage.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstddef>
#include <cstdint>

class CSpoolTable;

class CTabCell : public CBaseObject {
public:
    static constexpr size_t kTextBytes = 64;

    CTabCell() { valid = 1; }
    // Name and label get the same text, cut at 63 characters.
    CTabCell(const char *text, int32_t index_, int32_t value_ = 0);

    void SetText(const char *text);

    char name[kTextBytes] = {};
    char label[kTextBytes] = {};
    int32_t index = 0;
    int32_t value = 0;
};

// Storage procedure of the spooled tables of CTabCell pointers.
long TabCellTableStorage(CSpoolTable *table, long message, void *data);
