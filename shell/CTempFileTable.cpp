/*
 * Creates, fills and finally empties the list of temporary files. Creation and deletion take the
 * caller's pointer by reference, so it is null after a failure or a deletion.
 */
#include "shell/CTempFileTable.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"

#include <new>

long CreateTempFileTable(CTempFileTable *&table)
{
    table = new (std::nothrow)
        CTempFileTable(CAppl::SpoolEnv(), 4, 4, 1.0f, CSpoolSys::SSCFProc, 0x3fffffff, TempTableStorage);
    if (table && !table->IsValid()) {
        delete table;
        table = nullptr;
    }
    return table ? kNoErr : kErrMemory;
}

long TempTableStorage(CSpoolTable *table, long message, void *data)
{
    // The stored element size is this build's spec size, not the 276 bytes of the 32-bit one.
    return CTempFileTable::StandardStorageP(table, message, data);
}

long AddTempFile(CTempFileTable *table, const CFileSp &spec)
{
    if (!table) return kErrState;
    CHolder hold(table);
    if (!hold) return kErrMemory;
    return table->Append(spec) ? kNoErr : kErrMemory;
}

void DeleteTempFiles(CTempFileTable *&table)
{
    if (!table) return;
    {
        // The inner block ends the hold before the table it refers to is deleted. A file listed
        // twice no longer exists at its second entry and is skipped.
        CHolder hold(table);
        if (hold)
            for (size_t i = 0; i < table->Count(); ++i)
                if (CFile::Exists((*table)[i]) == kNoErr) CFile::Delete((*table)[i], CFile::kMissingIsFine);
    }
    delete table;
    table = nullptr;
}
