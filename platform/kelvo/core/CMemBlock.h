// A block of bytes in a pool, optionally with a 16-byte header area in front of its bytes.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CMemPool.h"

#include <cstddef>
#include <cstdint>

class CMemBlock : public CBaseObject {
public:
    // headerArea is 0 or 16; the header area lies in front of Data() and belongs to the block.
    explicit CMemBlock(CMemPool *pool = CMemPool::Data(), size_t size = 0, size_t headerArea = 0);
    ~CMemBlock() override;
    CMemBlock(const CMemBlock &other);
    CMemBlock &operator=(const CMemBlock &other);

    uint8_t *Data() { return bytes_ + header_; }
    const uint8_t *Data() const { return bytes_ + header_; }
    size_t Size() const { return size_; }
    // The header area and the bytes together (what a 16-byte-header entry stores).
    uint8_t *HeaderArea() { return bytes_; }
    const uint8_t *HeaderArea() const { return bytes_; }
    size_t HeaderSize() const { return header_; }

    // 9 when the memory cannot be had; the old contents are then kept.
    long Resize(size_t size, bool keep = true);

    // Largest size a block may take; larger requests give 9 rather than exhausting memory.
    static constexpr size_t kMaxSize = size_t(1) << 31;

    // Test seam for out-of-memory paths: while set, a resize whose new size the hook refuses gives 9.
    using FaultHook = bool (*)(size_t newSize);
    static void SetFaultHook(FaultHook hook);

private:
    CMemPool *pool_ = nullptr;
    uint8_t *bytes_ = nullptr;
    size_t size_ = 0;
    size_t header_ = 0;
};

// A typed view of a CMemBlock: n elements of T.
template <typename T>
class CMemBlockT : public CMemBlock {
public:
    explicit CMemBlockT(CMemPool *pool = CMemPool::Data(), size_t count = 0) : CMemBlock(pool, count * sizeof(T)) {}
    T *Elements() { return reinterpret_cast<T *>(Data()); }
    size_t Count() const { return Size() / sizeof(T); }
    long ResizeCount(size_t count, bool keep = true) { return Resize(count * sizeof(T), keep); }
};
