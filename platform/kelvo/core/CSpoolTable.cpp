/*
 * Stores fixed-size entries as raw bytes in one memory block and saves or restores the table's
 * shape through storage messages. Inserting and appending first call RawReserve, which may move
 * the block, and raise count_ only after the bytes are written. Storage passes a message to the
 * table's own procedure when it has one, and that procedure may hand it to StandardStorage with
 * its element size.
 */
#include "kelvo/core/CSpoolTable.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

CSpoolSys *CSpoolSys::Default()
{
    static CSpoolSys sys;
    return &sys;
}

long CSpoolSys::MRCFProc(void *, long, void *) { return 0; }
long CSpoolSys::SSCFProc(void *, long, void *) { return 0; }

CSpoolTable::CSpoolTable(CSpoolSys *, size_t elementSize, size_t initialCapacity, size_t growStep,
                         float growthFactor, CSpoolProcedure, long, CStorageProc storage)
    : block_(CMemPool::Objects(), 0), elementSize_(elementSize), step_(growStep), factor_(growthFactor),
      storage_(storage)
{
    // Dividing the limit keeps the product below from overflowing: 8-byte entries allow at most
    // 2^28 of them. A zero element size leaves the table invalid.
    if (elementSize_ && initialCapacity <= CMemBlock::kMaxSize / elementSize_ &&
        block_.Resize(initialCapacity * elementSize_, false) == kNoErr)
        valid = 1;
}

long CSpoolTable::Resize(size_t elementSize, size_t capacity, int, int keep)
{
    if (elementSize == 0 || capacity > CMemBlock::kMaxSize / elementSize) return kErrMemory;
    if (elementSize != elementSize_) {
        // Entries of another size cannot be kept.
        if (block_.Resize(capacity * elementSize, false) != kNoErr) return kErrMemory;
        elementSize_ = elementSize;
        count_ = 0;
        return kNoErr;
    }
    if (block_.Resize(capacity * elementSize, keep != 0) != kNoErr) return kErrMemory;
    // Shrinking cuts off the tail: 10 entries resized to a capacity of 6 leave a count of 6.
    // Without keep the table ends up empty.
    count_ = keep ? std::min(count_, capacity) : 0;
    return kNoErr;
}

long CSpoolTable::Storage(long message, void *data)
{
    if (storage_) return storage_(this, message, data);
    return CSpoolMem::StorageP(this, message, data);
}

// Returns 1 when the message was handled. A restore that fails returns 0 and leaves the reason in
// status_.
long CSpoolTable::StandardStorage(CSpoolTable *table, long message, void *data, size_t elementSize)
{
    switch (message) {
    case kStorageRestore: {
        auto *header = static_cast<const uint8_t *>(data);
        // The header is four big-endian words in the order the save case writes them: element
        // size, capacity, grow step, count.
        uint32_t size = ReadBE32(header), capacity = ReadBE32(header + 4), step = ReadBE32(header + 8),
                 count = ReadBE32(header + 12);
        // Checked before anything is resized, so a header for another entry type, or one claiming
        // more entries than its capacity, leaves the existing entries alone.
        if (size != elementSize || capacity < count) {
            table->status_ = kErrEmpty;
            return 0;
        }
        long rc = table->Resize(size, capacity, 0, 1);
        if (rc != kNoErr) {
            table->status_ = rc;
            return 0;
        }
        table->step_ = step;
        // Set after Resize, which clamps or clears the count itself. The header holds no entry
        // bytes, so none are filled in here.
        table->count_ = count;
        return 1;
    }
    case kStorageSave: {
        auto *header = static_cast<uint8_t *>(data);
        WriteBE32(header, uint32_t(table->elementSize_));
        WriteBE32(header + 4, uint32_t(table->Capacity()));
        WriteBE32(header + 8, uint32_t(table->step_));
        WriteBE32(header + 12, uint32_t(table->count_));
        return 1;
    }
    case kStorageHeaderSize:
        if (data) *static_cast<uint32_t *>(data) = kStorageHeaderBytes;
        return 1;
    default:
        return CSpoolMem::StorageP(table, message, data);
    }
}

bool CSpoolTable::RawReserve(size_t n)
{
    size_t capacity = Capacity();
    // Written as a subtraction so that a huge n cannot wrap count_ + n. The element size must not
    // be zero here.
    if (n > CMemBlock::kMaxSize / elementSize_ - count_) return false;
    if (count_ + n <= capacity) return true;
    // With 10 entries in a capacity of 10 and a step of 4, one more entry grows the table to 14,
    // while six more grow it to 16.
    size_t grow = std::max(step_, count_ + n - capacity);
    if (grow > CMemBlock::kMaxSize / elementSize_ - capacity) return false;
    if (block_.Resize((capacity + grow) * elementSize_, true) != kNoErr) return false;
    // The fraction is dropped: a step of 3 with factor 1.5 becomes 4. A step of 0 stays 0, so
    // growth then covers just the shortfall.
    step_ = size_t(double(step_) * double(factor_));
    return true;
}

bool CSpoolTable::RawInsert(size_t index, const void *value)
{
    // Copied first because value may point into this table, where growing or the move below would
    // displace it.
    std::vector<uint8_t> copy(static_cast<const uint8_t *>(value), static_cast<const uint8_t *>(value) + elementSize_);
    if (!RawReserve(1)) return false;
    index = std::min(index, count_);
    std::memmove(RawEntry(index + 1), RawEntry(index), (count_ - index) * elementSize_);
    std::memcpy(RawEntry(index), copy.data(), elementSize_);
    ++count_;
    return true;
}

bool CSpoolTable::RawAppend(size_t n, const void *value)
{
    // A null value appends zeroed entries; SetAtGrow in the typed table relies on this to fill the
    // gap.
    std::vector<uint8_t> copy(elementSize_, 0);
    if (value) std::memcpy(copy.data(), value, elementSize_);
    if (!RawReserve(n)) return false;
    for (size_t i = 0; i < n; ++i) std::memcpy(RawEntry(count_ + i), copy.data(), elementSize_);
    count_ += n;
    return true;
}

void CSpoolTable::RawRemoveRange(size_t index, size_t n)
{
    if (index >= count_) return;
    // Clamping n first keeps index + n within the entries. Capacity is unchanged by a removal.
    n = std::min(n, count_ - index);
    std::memmove(RawEntry(index), RawEntry(index + n), (count_ - index - n) * elementSize_);
    count_ -= n;
}
