// A growable table of plain values in a memory pool: the framework's general-purpose array.
//
// Growth follows one rule everywhere: by the larger of the grow step and the shortfall, after which the
// step is multiplied by the growth factor. Entries are moved as bytes, so T must be trivially copyable.
// Addresses of entries stay valid until the table next grows.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

template <typename T>
class CDynTable : public CBaseObject {
    static_assert(std::is_trivially_copyable_v<T>, "CDynTable moves its entries as bytes");

public:
    CDynTable(CMemPool *pool, size_t initialCapacity, size_t growStep, float growthFactor = 1.0f)
        : block_(pool ? pool : CMemPool::Objects(), initialCapacity * sizeof(T)), step_(growStep),
          factor_(growthFactor)
    {
        if (block_.IsValid()) valid = 1;
    }

    size_t Count() const { return count_; }
    size_t Capacity() const { return block_.Size() / sizeof(T); }
    size_t GrowStep() const { return step_; }
    float GrowthFactor() const { return factor_; }

    T &operator[](size_t i) { assert(i < count_); return Elements()[i]; }
    const T &operator[](size_t i) const { assert(i < count_); return Elements()[i]; }
    T &Entry(size_t i) { return (*this)[i]; }
    const T &Entry(size_t i) const { return (*this)[i]; }
    T *Elements() { return reinterpret_cast<T *>(block_.Data()); }
    const T *Elements() const { return reinterpret_cast<const T *>(block_.Data()); }

    // Room for n more entries; false (and nothing changed) when the table cannot grow.
    bool Reserve(size_t n)
    {
        size_t capacity = Capacity();
        if (n > SIZE_MAX / sizeof(T) - count_) return false;
        if (count_ + n <= capacity) return true;
        size_t grow = std::max(step_, count_ + n - capacity);
        if (grow > SIZE_MAX / sizeof(T) - capacity) return false;
        if (block_.Resize((capacity + grow) * sizeof(T), true) != kNoErr) return false;
        step_ = size_t(double(step_) * double(factor_));
        return true;
    }

    // An index at or past the end appends.
    bool Insert(size_t index, const T &value)
    {
        T copy = value;   // value may live in this table
        if (!Reserve(1)) return false;
        if (index > count_) index = count_;
        T *e = Elements();
        std::memmove(static_cast<void *>(e + index + 1), e + index, (count_ - index) * sizeof(T));
        std::memcpy(static_cast<void *>(e + index), &copy, sizeof(T));
        ++count_;
        return true;
    }

    bool Append(const T &value) { return Insert(count_, value); }

    // n copies of value; false when the table cannot grow.
    bool Append(size_t n, const T &value)
    {
        T copy = value;
        if (!Reserve(n)) return false;
        T *e = Elements();
        for (size_t i = 0; i < n; ++i) std::memcpy(static_cast<void *>(e + count_ + i), &copy, sizeof(T));
        count_ += n;
        return true;
    }

    // n entries copied from values (which must not lie in this table); false when the table cannot grow.
    bool AppendRange(const T *values, size_t n)
    {
        if (!Reserve(n)) return false;
        if (n) std::memcpy(static_cast<void *>(Elements() + count_), values, n * sizeof(T));
        count_ += n;
        return true;
    }

    void Remove(size_t index) { RemoveRange(index, 1); }

    // Removes n entries from index and moves the rest down; nothing is deleted.
    void RemoveRange(size_t index, size_t n)
    {
        if (index >= count_) return;
        n = std::min(n, count_ - index);
        T *e = Elements();
        std::memmove(static_cast<void *>(e + index), e + index + n, (count_ - index - n) * sizeof(T));
        count_ -= n;
    }

    // Stores *value into entries start .. min(start + n, count) - 1 and touches nothing else.
    void FillRange(size_t start, const T *value, size_t n)
    {
        if (start >= count_) return;
        T copy = *value;
        size_t end = start + std::min(n, count_ - start);
        T *e = Elements();
        for (size_t i = start; i < end; ++i) std::memcpy(static_cast<void *>(e + i), &copy, sizeof(T));
    }

    // Grows the table to index + 1 (the gap gets empty values) and stores at index; 9 when it cannot grow.
    long SetAtGrow(size_t index, const T &value)
    {
        if (index >= count_) {
            T copy = value;
            if (index == SIZE_MAX || !Append(index + 1 - count_, T{})) return kErrMemory;
            std::memcpy(static_cast<void *>(Elements() + index), &copy, sizeof(T));
            return kNoErr;
        }
        Elements()[index] = value;
        return kNoErr;
    }

    void SwapEntries(size_t i, size_t j)
    {
        assert(i < count_ && j < count_);
        std::swap(Elements()[i], Elements()[j]);
    }

    // Forgets every entry; the memory is kept.
    void Clear() { count_ = 0; }
    // Lowers the count to n (never raises it).
    void Truncate(size_t n) { count_ = std::min(n, count_); }

private:
    CMemBlock block_;
    size_t count_ = 0;
    size_t step_;
    float factor_;
};
