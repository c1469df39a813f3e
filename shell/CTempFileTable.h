// The temporary-file table: files the program makes for its own use, deleted when it ends.
//
// The application object owns the table from RunBegin to RunEnd; makers of temporary page files append
// their specs while holding it.
#pragma once

#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/io/CFileSp.h"

using CTempFileTable = CSpoolDynTable<CFileSp>;

// A new empty table in the application's spool environment; 9 when it cannot be made.
long CreateTempFileTable(CTempFileTable *&table);
// The table's storage procedure: restores and saves its stored header (element size, allocated count,
// growth step, count), refusing a header of another element size or with fewer allocated than used.
long TempTableStorage(CSpoolTable *table, long message, void *data);
// Lists the file spec for deletion at shut-down; 9 when the table cannot be held or grow, 15 without a table.
long AddTempFile(CTempFileTable *table, const CFileSp &spec);
// Deletes every listed file that still exists, then the table; table becomes null.
void DeleteTempFiles(CTempFileTable *&table);
