/*
 * Keeps a growing byte table whose end is the top of the stack, so pushes append and pops copy
 * from the end and truncate. Every pop goes through Lower first, which fetches older bytes from
 * the source below if one is set, and only then compares the request with what is held. Blocks
 * carry their length on top of their data, so PopBlock can find a frame's start from its end. The
 * atom methods move the whole table to or from a store, and the word and float methods are
 * four-byte pushes and pops.
 */
#include "engine/common/CStack.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CDeleter.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CPersistentStore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
long Done(long rc)
{
    err_ = rc;
    return rc;
}
}

CStack::CStack()
{
    CMemPool *pool = CMemPool::Data() ? CMemPool::Data() : CMemPool::Objects();
    table_ = new (std::nothrow) CDynTable<char>(pool, kGrowStep, kGrowStep, 1.0f);
    if (table_ && table_->IsValid()) valid = 1;
}

CStack::~CStack()
{
    delete table_;
    table_ = nullptr;
    valid = 0;
}

void CStack::Clear()
{
    if (table_) table_->Clear();
}

// Rounds n up to a multiple of four and returns the difference: 5 gives 8 - 5 = 3, and 8 gives 0.
size_t CStack::BlockPadding(size_t n)
{
    // Blocks of 16,777,213 bytes and more carry none: the mask keeps 24 bits, as stored images expect.
    int64_t p = int64_t((n + 3) & 0xFFFFFC) - int64_t(n);
    return p > 0 ? size_t(p) : 0;
}

long CStack::Push(const void *source, size_t count)
{
    if (!IsValid()) return Done(kErrMemory);
    if (count == 0) return Done(kNoErr);
    return Done(table_->AppendRange(static_cast<const char *>(source), count) ? kNoErr : kErrMemory);
}

// Success does not promise n bytes: the loop also ends when the source runs out, so callers must
// compare Count() again afterwards.
long CStack::Lower(size_t n)
{
    while (below_ && table_->Count() < n && below_->Left() > 0) {
        // Takes at least kBelowPiece where that much is left, to keep small pops from causing many
        // reads. With 100 bytes held and 1064 wanted, the piece is 65536 bytes, or 500 if only 500
        // are left.
        const size_t piece = std::min(below_->Left(), std::max(kBelowPiece, n - table_->Count()));
        // What is on the stack is one piece or so: it moves up above the new one.
        std::vector<char> kept(table_->Elements(), table_->Elements() + table_->Count()), taken(piece);
        // The table is still untouched here, so a failed read leaves the stack's contents as they
        // were.
        if (long rc = below_->Take(taken.data(), piece)) return rc;
        table_->Clear();
        if (!table_->Reserve(piece + kept.size())) {
            table_->AppendRange(kept.data(), kept.size());
            return kErrMemory;
        }
        // Older bytes go in first: they belong under the ones already held, and the top of the
        // stack must not change.
        table_->AppendRange(taken.data(), piece);
        table_->AppendRange(kept.data(), kept.size());
    }
    return kNoErr;
}

long CStack::Pop(void *destination, size_t count)
{
    if (!IsValid()) return Done(kErrMemory);
    if (long rc = Lower(count)) return Done(rc);
    if (count > table_->Count()) return Done(kErrBadData);
    // The bytes come out in stored order, not reversed. With 10 held and 4 wanted, top is 6 and
    // bytes 6 to 9 are copied.
    size_t top = table_->Count() - count;
    if (count) std::memcpy(destination, table_->Elements() + top, count);
    table_->Truncate(top);
    return Done(kNoErr);
}

// Five data bytes make a 12-byte frame: 5 of data, 3 zeros, then the length word 5. The length
// goes last so that it is the first thing a pop meets.
long CStack::PushBlock(const CMemBlock &block)
{
    if (!IsValid()) return Done(kErrMemory);
    size_t n = block.Size(), pad = BlockPadding(n);
    // The length is stored in 32 bits, so a larger block cannot be described by its frame.
    if (n > UINT32_MAX) return Done(kErrBadData);
    // Room for the whole frame first, so a failed growth writes nothing.
    if (!table_->Reserve(n + pad + 4)) return Done(kErrMemory);
    static const char zeros[4] = {};
    uint8_t length[4];
    WriteBE32(length, uint32_t(n));
    table_->AppendRange(reinterpret_cast<const char *>(block.Data()), n);
    table_->AppendRange(zeros, pad);
    table_->AppendRange(reinterpret_cast<const char *>(length), 4);
    return Done(kNoErr);
}

long CStack::PopBlock(CMemBlock &block)
{
    if (!IsValid()) return Done(kErrMemory);
    // Two steps are needed with a source below: the length word has to be up before the size of
    // the rest of the frame is known.
    if (long rc = Lower(4)) return Done(rc);
    if (table_->Count() >= 4) {
        const size_t n = ReadBE32(reinterpret_cast<const uint8_t *>(table_->Elements() + table_->Count() - 4));
        if (long rc = Lower(4 + n + BlockPadding(n))) return Done(rc);
    }
    size_t size = table_->Count();
    // This test must come before size - 4 is used below, which would wrap round for a smaller
    // stack.
    if (size < 4) return Done(kErrBadData);
    const char *e = table_->Elements();
    size_t n = ReadBE32(reinterpret_cast<const uint8_t *>(e + size - 4));
    size_t pad = BlockPadding(n);
    // A frame longer than the stack is a damaged image: leave everything where it is.
    if (n + pad > size - 4) return Done(kErrBadData);
    table_->Truncate(size - 4);
    // An empty block has no padding either, so its frame is just the length word, already removed.
    if (n == 0) return Done(kNoErr);
    table_->Truncate(size - 4 - pad);
    // The data bytes are still on the stack at this point and leave it only after the copy, so a
    // failed resize does not drop them.
    if (block.Resize(n, false) != kNoErr) return Done(kErrMemory);
    size_t top = size - 4 - pad - n;
    std::memcpy(block.Data(), table_->Elements() + top, n);
    table_->Truncate(top);
    return Done(kNoErr);
}

long CStack::SaveAtom(CResourceEnv *env, const char *name, const char *type)
{
    if (!IsValid()) return kErrMemory;
    auto *block = new (std::nothrow) CMemBlock(CMemPool::Data(), Size());
    if (!block || !block->IsValid()) {
        delete block;
        return kErrMemory;
    }
    if (Size()) std::memcpy(block->Data(), table_->Elements(), Size());
    // The stack is emptied before the store is called, so the image is gone from it whatever code
    // PersAdd returns.
    table_->Clear();
    long rc = env ? CAppl::PersAdd(env, name, type, block) : CAppl::PersAdd(name, type, block);
    delete block;
    return rc;
}

long CStack::LoadAtom(CResourceEnv *env, const char *name, const char *type)
{
    if (!IsValid()) return kErrMemory;
    CMemBlock *block = nullptr;
    long rc = env ? CAppl::PersAtom(env, name, type, block) : CAppl::PersAtom(name, type, block);
    CDeleter<CMemBlock *> guard(block);
    if (rc != kNoErr) return rc;
    if (!block || !block->IsValid()) return kErrMemory;
    // Appends without clearing, so bytes already on the stack stay beneath the loaded image.
    if (!table_->AppendRange(reinterpret_cast<const char *>(block->Data()), block->Size())) return kErrMemory;
    err_ = kNoErr;
    return kNoErr;
}

long CStack::SaveAtomTo(CPersistentStore &store, const char *name, const char *type)
{
    if (!IsValid()) return kErrMemory;
    // Put reads straight from the table, so the table may be cleared only after it returns. The
    // clearing happens on failure too.
    long rc = store.Put(name, type, reinterpret_cast<const uint8_t *>(table_->Elements()), Size());
    table_->Clear();
    return rc;
}

long CStack::LoadAtomFrom(CPersistentStore &store, const char *name, const char *type)
{
    if (!IsValid()) return kErrMemory;
    std::vector<uint8_t> bytes;
    if (long rc = store.Get(name, type, bytes)) return rc;
    if (!table_->AppendRange(reinterpret_cast<const char *>(bytes.data()), bytes.size())) return kErrMemory;
    err_ = kNoErr;
    return kNoErr;
}

long CStack::PushWord(uint32_t word)
{
    uint8_t b[4];
    WriteBE32(b, word);
    return Push(b, 4);
}

long CStack::PopWord(uint32_t &word)
{
    uint8_t b[4];
    long rc = Pop(b, 4);
    // A failed pop gives 0, so the caller's variable is set either way; only the code tells a
    // stored 0 from a failure.
    word = rc == kNoErr ? ReadBE32(b) : 0;
    return rc;
}

long CStack::PushFloat(float value)
{
    uint8_t b[4];
    WriteBEFloat(b, value);
    return Push(b, 4);
}

long CStack::PopFloat(float &value)
{
    uint8_t b[4];
    long rc = Pop(b, 4);
    value = rc == kNoErr ? ReadBEFloat(b) : 0.0f;
    return rc;
}
