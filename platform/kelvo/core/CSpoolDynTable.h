// A typed spooled table, used only while held (CHolder), and the creation record it can be made from.
#pragma once

#include "kelvo/core/CSpoolTable.h"
#include "kelvo/core/ResultCodes.h"

#include <cassert>
#include <cstring>
#include <type_traits>

// Creation parameters: the spool environment, element size, initial size, grow step and growth factor.
template <typename T>
struct CSdtCreation {
    CSpoolSys *env = nullptr;
    size_t elementSize = sizeof(T);
    size_t initialSize = 0;
    size_t growStep = 0;
    float growthFactor = 1.0f;

    CSdtCreation() = default;
    CSdtCreation(CSpoolSys *e, size_t size, size_t initial, size_t step, float factor)
        : env(e), elementSize(size), initialSize(initial), growStep(step), growthFactor(factor) {}
};

template <typename T>
class CSpoolDynTable : public CSpoolTable {
    static_assert(std::is_trivially_copyable_v<T>, "spooled tables hold raw elements");

public:
    // The creation record's element size is the 32-bit build's; entries here are always sizeof(T).
    explicit CSpoolDynTable(const CSdtCreation<T> &c)
        : CSpoolTable(c.env, sizeof(T), c.initialSize, c.growStep, c.growthFactor) {}
    CSpoolDynTable(CSpoolSys *env, size_t initialSize, size_t growStep, float growthFactor,
                   CSpoolProcedure spoolProc = nullptr, long spoolLimit = 0x3fffffff, CStorageProc storage = nullptr)
        : CSpoolTable(env, sizeof(T), initialSize, growStep, growthFactor, spoolProc, spoolLimit, storage) {}

    T &operator[](size_t i) { assert(i < Count()); return *reinterpret_cast<T *>(RawEntry(i)); }
    const T &operator[](size_t i) const { assert(i < Count()); return *reinterpret_cast<const T *>(RawEntry(i)); }
    T &Entry(size_t i) { return (*this)[i]; }
    const T &Entry(size_t i) const { return (*this)[i]; }

    // An index at or past the end appends; false when the table cannot grow.
    bool Insert(size_t index, const T &value) { return RawInsert(index, &value); }
    bool Append(const T &value) { return RawInsert(Count(), &value); }
    bool Append(size_t n, const T &value) { return RawAppend(n, &value); }
    void Remove(size_t index) { RawRemoveRange(index, 1); }
    void RemoveRange(size_t index, size_t n) { RawRemoveRange(index, n); }
    long SetAtGrow(size_t index, const T &value)
    {
        T copy = value;
        if (index >= Count() && (index == SIZE_MAX || !RawAppend(index + 1 - Count(), nullptr))) return kErrMemory;
        std::memcpy(static_cast<void *>(&(*this)[index]), &copy, sizeof(T));
        return kNoErr;
    }
    void SwapEntries(size_t i, size_t j)
    {
        T a = (*this)[i];
        (*this)[i] = (*this)[j];
        (*this)[j] = a;
    }

    // The standard storage procedure for this element type: pass it as a table's storage procedure.
    static long StandardStorageP(CSpoolTable *table, long message, void *data)
    {
        return StandardStorage(table, message, data, sizeof(T));
    }
};
