// The installed font families, one 60-byte face record each, made once at start-up and used to find
// a style's face and the font that draws it.
//
// The records come from the font list (scalable faces FreeType can draw), sorted by family so that
// lookups and fallbacks are the same on every run. No fonts gives an empty table, which is not a failure.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "os/CFontList.h"

#include <cstdint>

// The face record: LOGFONTA's layout with 32-bit fields and a 32-byte face name.
using tagLOGFONTA = vornos::CLogFont;
static_assert(sizeof(tagLOGFONTA) == 60);

class CFontScanner : public CBaseObject {
public:
    static constexpr size_t kRecordBytes = 60;

    CFontScanner() = default;
    ~CFontScanner() override;
    CFontScanner(const CFontScanner &) = delete;
    CFontScanner &operator=(const CFontScanner &) = delete;

    // Makes the table and fills it; 0 (also with no fonts), 9 when the table cannot be made or held.
    long ScanFonts();
    // The first entry whose face name equals the name exactly (case matters); -1, also for no table.
    long FindFace(const char *name);
    // Where a style without a usable face turns: the first of "Helvetica" and "Arial" the table holds, else
    // their metric-compatible stand-ins ("Liberation Sans", then "DejaVu Sans"), else entry 0 (also for an
    // empty table).
    long FallbackFace();
    // The record of entry index; null for an index outside the table or when the table cannot be held.
    const tagLOGFONTA *FaceRecord(long index);

    CSpoolDynTable<tagLOGFONTA> *Table() { return table_; }
    size_t Count() const { return table_ ? table_->Count() : 0; }
    // The face that draws entry index with the asked weight and slant; null for an index outside the table.
    const vornos::CFontFace *FaceFor(long index, bool bold, bool italic) const;

    // The table's storage procedure: a header of 60-byte elements whose count fits its capacity.
    static long TableStorage(CSpoolTable *table, long message, void *data);

private:
    CSpoolDynTable<tagLOGFONTA> *table_ = nullptr;
    vornos::CFontList list_;
};
