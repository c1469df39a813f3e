// Spooled tables: the untyped table behind CSpoolDynTable, its spool system, and the storage-procedure protocol.
//
// A spooled table would be written out and read back by the spool system, asking the table's storage
// procedure to save and restore a 32-byte header. The stand-in never spools; the protocol exists so that
// the system's storage procedures behave as stored headers expect, and tests drive it directly.
#pragma once

#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CSpoolMem.h"

#include <cstddef>
#include <cstdint>

class CSpoolTable;

// Procedures handed to the spool system (spooling, memory). Accepted and never called.
using CSpoolProcedure = long (*)(void *object, long message, void *data);
// A table's storage procedure: (table, message, data) → result.
using CStorageProc = long (*)(CSpoolTable *table, long message, void *data);

// Storage-procedure messages; data points at the 32-byte header (messages 8 and 9) or at a uint32_t (10).
enum : long {
    kStorageRestore = 8,
    kStorageSave = 9,
    kStorageHeaderSize = 10,
};
inline constexpr size_t kStorageHeaderBytes = 32;

// The spool environment tables are made in; one per process is all the stand-in has.
class CSpoolSys {
public:
    static CSpoolSys *Default();
    static long MRCFProc(void *object, long message, void *data);
    static long SSCFProc(void *object, long message, void *data);
};

class CSpoolTable : public CSpoolMem {
public:
    CSpoolTable(CSpoolSys *env, size_t elementSize, size_t initialCapacity, size_t growStep, float growthFactor,
                CSpoolProcedure spoolProc = nullptr, long spoolLimit = 0x3fffffff, CStorageProc storage = nullptr);

    size_t ElementSize() const { return elementSize_; }
    size_t Count() const { return count_; }
    size_t Capacity() const { return elementSize_ ? block_.Size() / elementSize_ : 0; }
    size_t GrowStep() const { return step_; }
    long Status() const { return status_; }
    void SetStatus(long status) { status_ = status; }

    // New storage of capacity elements of elementSize bytes, keeping the entries that fit. 0, or 9.
    long Resize(size_t elementSize, size_t capacity, int reserved = 0, int keep = 1);

    // Asks the table's storage procedure, or CSpoolMem::StorageP when it has none.
    long Storage(long message, void *data);
    // The one form of storage procedure every spooled table uses, accepting the given element size.
    static long StandardStorage(CSpoolTable *table, long message, void *data, size_t elementSize);

protected:
    uint8_t *RawEntry(size_t i) { return block_.Data() + i * elementSize_; }
    const uint8_t *RawEntry(size_t i) const { return block_.Data() + i * elementSize_; }
    bool RawReserve(size_t n);
    bool RawInsert(size_t index, const void *value);
    bool RawAppend(size_t n, const void *value);
    void RawRemoveRange(size_t index, size_t n);

private:
    CMemBlock block_;
    size_t elementSize_;
    size_t count_ = 0;
    size_t step_;
    float factor_;
    long status_ = 0;
    CStorageProc storage_;
};
