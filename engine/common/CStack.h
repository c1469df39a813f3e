// The byte stack every stored record, show file body and room state block is pushed onto and popped from.
//
// Last in, first out. The image of a stack is its bytes from bottom to top; a reader pushes a whole image
// and pops the fields in the reverse of the order they were pushed. Words in records are big-endian.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CMemBlock.h"

#include <cstddef>
#include <cstdint>

class CResourceEnv;
class CPersistentStore;

// Where the lower part of an image lies while only its top is on the stack (a show file read from its end):
// the bytes just below the stack's bottom, handed over from the top down.
class CStackBelow {
public:
    virtual ~CStackBelow() = default;
    // How many bytes are still below.
    virtual size_t Left() const = 0;
    // The n bytes just below those handed over before (n at most Left()), in their stored order; 0 or the
    // read's code.
    virtual long Take(void *destination, size_t n) = 0;
};

class CStack : public CBaseObject {
public:
    static constexpr size_t kGrowStep = 131072;

    // Not valid when the byte table cannot be had; such a stack counts as out of memory.
    CStack();
    ~CStack() override;
    CStack(const CStack &) = delete;
    CStack &operator=(const CStack &) = delete;

    // 0, or 9 when the table cannot grow (nothing is then written).
    long Push(const void *source, size_t count);
    // The top count bytes in their stored order; 2 when fewer are left (nothing is then read).
    long Pop(void *destination, size_t count);

    // The block's bytes, zero padding to a multiple of four, and the length as a big-endian word.
    long PushBlock(const CMemBlock &block);
    // A length of 0 leaves the destination untouched. 2 for a damaged frame, 9 when the destination
    // cannot be resized (the length word and padding are then gone).
    long PopBlock(CMemBlock &block);

    // Moves the whole image into the application's persistent store (CAppl::PersAdd) under (name, type)
    // and empties the stack; the store's code. 9 when the copy cannot be made, and the stack then keeps its bytes.
    long SaveAtom(CResourceEnv *env, const char *name, const char *type);
    // Pushes the stored image (CAppl::PersAtom) on top of what the stack holds; the store's code (6: no such block), 9 for
    // no valid block. The stack is unchanged on failure.
    long LoadAtom(CResourceEnv *env, const char *name, const char *type);
    // The same on a given store.
    long SaveAtomTo(CPersistentStore &store, const char *name, const char *type);
    long LoadAtomFrom(CPersistentStore &store, const char *name, const char *type);

    // Big-endian words and floats, the fields every record is made of.
    long PushWord(uint32_t word);
    long PopWord(uint32_t &word);
    long PushFloat(float value);
    long PopFloat(float &value);

    size_t Size() const { return table_ ? table_->Count() : 0; }
    size_t Capacity() const { return table_ ? table_->Capacity() : 0; }
    // The image, bottom first.
    const uint8_t *Image() const { return table_ ? reinterpret_cast<const uint8_t *>(table_->Elements()) : nullptr; }
    void Clear();

    // The padding PopBlock and PushBlock put behind n data bytes.
    static size_t BlockPadding(size_t n);

    // With a source below (not owned; null for none), a pop that needs more than the stack holds first
    // brings the next piece up from below, so a large image is read in pieces and never held whole.
    // Size() and Image() then cover only what has come up.
    void SetBelow(CStackBelow *below) { below_ = below; }
    static constexpr size_t kBelowPiece = 65536;

private:
    // Brings bytes up from below until the stack holds at least n or nothing is left below.
    long Lower(size_t n);

    CDynTable<char> *table_ = nullptr;
    CStackBelow *below_ = nullptr;
};
