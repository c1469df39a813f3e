/*
 * Manages one heap allocation laid out as the header area followed by size_ bytes. Construction,
 * copying and assignment all get their memory through Resize, so the size limit and the fault hook
 * apply to each of them.
 */
#include "kelvo/core/CMemBlock.h"

#include "kelvo/core/ResultCodes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<CMemBlock::FaultHook> faultHook{nullptr};

bool Refused(size_t size)
{
    if (size > CMemBlock::kMaxSize) return true;
    CMemBlock::FaultHook hook = faultHook.load();
    return hook && hook(size);
}
}

void CMemBlock::SetFaultHook(FaultHook hook) { faultHook.store(hook); }

CMemBlock::CMemBlock(CMemPool *pool, size_t size, size_t headerArea)
    : pool_(pool ? pool : CMemPool::Data()), header_(headerArea)
{
    if (Resize(size, false) == kNoErr) valid = 1;
}

CMemBlock::~CMemBlock()
{
    std::free(bytes_);
    valid = 0;
}

CMemBlock::CMemBlock(const CMemBlock &other) : CBaseObject(other), pool_(other.pool_), header_(other.header_)
{
    // The base copy brought over the source's flag; it stays cleared until the bytes have been
    // copied.
    valid = 0;
    if (Resize(other.size_, false) == kNoErr) {
        if (other.bytes_) std::memcpy(bytes_, other.bytes_, header_ + size_);
        valid = other.valid;
    }
}

CMemBlock &CMemBlock::operator=(const CMemBlock &other)
{
    if (this == &other) return *this;
    CMemBlock copy(other);
    // An invalid source does not count as a failure: its state is taken over and this block
    // becomes invalid too.
    if (!copy.IsValid() && other.IsValid()) {
        err_ = kErrMemory;
        return *this;   // keep our own bytes rather than end up half-copied
    }
    std::swap(pool_, copy.pool_);
    std::swap(bytes_, copy.bytes_);
    std::swap(size_, copy.size_);
    std::swap(header_, copy.header_);
    std::swap(valid, copy.valid);
    return *this;
}

long CMemBlock::Resize(size_t size, bool keep)
{
    if (Refused(size)) return kErrMemory;
    size_t total = header_ + size;
    // An unchanged size returns without clearing the bytes, even when keep is false. A new block
    // has null bytes_, so it still allocates for size 0.
    if (bytes_ && total == header_ + size_) {
        size_ = size;
        return kNoErr;
    }
    // Always at least one byte, so a valid empty block still has an address.
    size_t want = total ? total : 1;
    uint8_t *fresh;
    if (keep && bytes_) {
        fresh = static_cast<uint8_t *>(std::realloc(bytes_, want));
    } else {
        fresh = static_cast<uint8_t *>(std::calloc(want, 1));
        if (fresh && bytes_) {
            std::memcpy(fresh, bytes_, header_);   // the header area belongs to the block either way
            std::free(bytes_);
        }
    }
    // A failed realloc leaves the old allocation intact, and no member has changed yet.
    if (!fresh) return kErrMemory;
    // Growing from 8 to 12 bytes zeroes bytes 8 to 11, which realloc leaves undefined.
    if (keep && total > header_ + size_) std::memset(fresh + header_ + size_, 0, total - header_ - size_);
    bytes_ = fresh;
    size_ = size;
    return kNoErr;
}
