#include "engine/common/CFontScanner.h"

#include "engine/common/GlobalObjects.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CStartTrace.h"
#include "kelvo/core/ResultCodes.h"

#include <cstring>

CFontScanner::~CFontScanner()
{
    if (GetFontScanner() == this) SetFontScanner(nullptr);   // never leave the global dangling
    delete table_;
}

long CFontScanner::TableStorage(CSpoolTable *table, long message, void *data)
{
    return CSpoolTable::StandardStorage(table, message, data, kRecordBytes);
}

long CFontScanner::ScanFonts()
{
    delete table_;
    table_ = new CSpoolDynTable<tagLOGFONTA>(CAppl::SpoolEnv(), 10, 10, 1.0f, nullptr, 0x3fffffff, TableStorage);
    if (!table_->IsValid()) {
        delete table_;
        table_ = nullptr;
        return kErrMemory;
    }
    // A font list that cannot be had counts as no fonts: start-up goes on with an empty table.
    if (list_.Scan() != kNoErr) list_ = vornos::CFontList();
    CStartTrace::Stage("fonts");
    CHolder hold(table_);
    if (!hold) return kErrMemory;
    for (const tagLOGFONTA &record : list_.FamilyRecords())
        if (!table_->Append(record)) return kErrMemory;
    valid = 1;
    return kNoErr;
}

long CFontScanner::FindFace(const char *name)
{
    if (!table_ || !name) return -1;
    CHolder hold(table_);
    if (!hold) return -1;
    for (size_t i = 0; i < table_->Count(); ++i) {
        const tagLOGFONTA &r = (*table_)[i];
        if (std::strncmp(r.faceName, name, sizeof r.faceName) == 0 && std::strlen(name) < sizeof r.faceName)
            return long(i);
    }
    return -1;
}

long CFontScanner::FallbackFace()
{
    // On machines without the two the system names, the stand-ins keep a page's line breaks where they were.
    for (const char *face : {"Helvetica", "Arial", "Liberation Sans", "DejaVu Sans"})
        if (long index = FindFace(face); index >= 0) return index;
    return 0;
}

const tagLOGFONTA *CFontScanner::FaceRecord(long index)
{
    if (!table_ || index < 0 || size_t(index) >= table_->Count()) return nullptr;
    CHolder hold(table_);
    if (!hold) return nullptr;
    // Linux never spools: the entry stays where it is after the hold.
    return &(*table_)[size_t(index)];
}

const vornos::CFontFace *CFontScanner::FaceFor(long index, bool bold, bool italic) const
{
    if (index < 0 || size_t(index) >= list_.Families().size()) return nullptr;
    return list_.FindFace(list_.Families()[size_t(index)], bold, italic);
}
