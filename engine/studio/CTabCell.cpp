/*
 * Fills the texts of a list entry and gives tables of cell pointers their entry size.
 */
#include "engine/studio/CTabCell.h"

#include "kelvo/core/CSpoolTable.h"

#include <cstring>

CTabCell::CTabCell(const char *text, int32_t index_, int32_t value_) : index(index_), value(value_)
{
    SetText(text);
    valid = 1;
}

void CTabCell::SetText(const char *text)
{
    // Stopping at 63 characters leaves the last byte for the NUL; a null text becomes an empty
    // one.
    size_t length = text ? strnlen(text, kTextBytes - 1) : 0;
    std::memcpy(name, text ? text : "", length);
    name[length] = 0;
    std::memcpy(label, name, length + 1);
}

long TabCellTableStorage(CSpoolTable *table, long message, void *data)
{
    return CSpoolTable::StandardStorage(table, message, data, sizeof(CTabCell *));
}
