/*
 * Keeps blobs, data items and pictures in the numbered entries of one CCmFile. Entries below
 * kReservedSlots are addressed directly by slot number; the others hold items, whose id is the
 * entry number less 63. An item starts with a header of two big-endian words, a linked entry and a
 * kind, which readers check before they take the body. Stacks are turned into blocks and then
 * follow the same paths as blocks. Results pass through Done(), which leaves the latest in err_,
 * while modified_ carries the need for a rebuild to the destructor.
 */
#include "engine/common/CImArchive.h"

#include "engine/common/ArchivePictures.h"
#include "engine/common/CStack.h"
#include "engine/common/EngineMessages.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Number of the application text shown when an empty reserved slot is read.
constexpr long kStringEmptySlot = 16;

// AddItem() accepts these kinds alone and refuses others before it takes an entry.
bool IsDataKind(uint32_t kind) { return kind >= 3 && kind <= 5; }

// The stack's whole image in a new block; the stack is left empty.
long MoveImage(CStack &stack, CMemBlock &block)
{
    // A failure here leaves the stack untouched. Once the copy is made the stack is emptied, so a
    // caller whose file write then fails no longer has the contents in it.
    if (!stack.IsValid()) return kErrMemory;
    if (block.Resize(stack.Size(), false)) return kErrMemory;
    if (stack.Size()) std::memcpy(block.Data(), stack.Image(), stack.Size());
    stack.Clear();
    return kNoErr;
}

} // namespace

CImArchive::CImArchive(const CFileSp &spec, uint8_t create, const char *creator, const char *type) : spec_(spec)
{
    file_ = new CCmFile(spec_);
    long code = file_->Open(3);
    if (code == kErrFileNotFound && create) {
        // Creator and type count only as a pair: if either is null, both defaults are used.
        const char *c = creator && type ? creator : "VORN";
        const char *t = creator && type ? type : "Oshw";
        code = file_->Create(c, t);
        if (code == kNoErr) code = file_->Open(3);
        // Marking the reserved slots as used keeps the search for a free entry from handing them
        // out to items.
        for (unsigned long n = 0; code == kNoErr && n < kReservedSlots; ++n)
            if (!file_->EntryIsUsed(n)) code = file_->UseEntry(n);
        // If preparing the new file fails it is closed again, and valid stays 0.
        if (code != kNoErr) file_->Close();
    }
    openResult_ = code;
    err_ = code;
    if (code == kNoErr && file_->IsOpen()) valid = 1;
}

CImArchive::CImArchive(const CFileSp &spec, long permission) : spec_(spec)
{
    file_ = new CCmFile(spec_);
    openResult_ = file_->Open(permission);
    err_ = openResult_;
    if (openResult_ == kNoErr) valid = 1;
}

CImArchive::~CImArchive()
{
    if (file_->IsOpen()) file_->Close();
    // The rebuild comes after the close and only when modified_ was set. Plain additions do not
    // set it; picture replacements and frees do when asked, and so does a completed
    // FreeItemsOfKind().
    if (modified_) file_->Rebuild(nullptr, 0x40000);
    delete file_;
    valid = 0;
}

long CImArchive::Done(long code)
{
    err_ = code;
    return code;
}

void CImArchive::Tell(long stringNumber)
{
    if (!quiet_) EngineMessages::Notify(EngineMessages::AppText(stringNumber));
}

long CImArchive::ReadHeader(unsigned long entry, uint32_t &linked, uint32_t &kind)
{
    // Both outputs are cleared first, so after any failure the caller sees no link and kind 0.
    linked = kind = 0;
    // This length check is also what lets ReadItem() subtract the header size from the entry size
    // without wrapping below zero.
    if (file_->EntrySize(entry) < kItemHeaderBytes) return kErrBadData;
    CMemBlock header(CMemPool::Data(), kItemHeaderBytes);
    if (!header.IsValid()) return kErrMemory;
    if (long code = file_->ReadEntryPartial(entry, header, 0, kItemHeaderBytes)) return code;
    linked = ReadBE32(header.Data());
    kind = ReadBE32(header.Data() + 4);
    return kNoErr;
}

bool CImArchive::LinkIsSound(unsigned long entry, uint32_t linked) const
{
    CCmFile::SInfo info;
    if (file_->GetInfo(info) != kNoErr) return false;
    // A link must name an existing entry outside the reserved slots and not the item itself; a
    // self-link would have the same entry freed twice.
    return linked >= kReservedSlots && linked < info.entryCount && linked != entry;
}

long CImArchive::TakeFreeItemEntry(unsigned long &entry)
{
    if (long code = file_->UseFreeEntry(entry)) return code;
    if (entry < kReservedSlots) {
        // A file whose reserved slots were not all marked: leave the slot as it was found.
        file_->FreeEntry(entry);
        return kErrGeneric;
    }
    return kNoErr;
}

// Reserved slots

long CImArchive::WriteBlob(const CMemBlock &block, unsigned long n)
{
    if (n >= kReservedSlots) return Done(kErrGeneric);
    // A slot may still be unmarked in a file that this class did not create, so it is claimed
    // before space is allocated.
    if (!file_->EntryIsUsed(n))
        if (long code = file_->UseEntry(n)) return Done(code);
    if (long code = file_->AllocateEntry(n, block.Size())) return Done(code);
    return Done(file_->WriteEntry(n, block));
}

long CImArchive::ReadBlob(CMemBlock &block, unsigned long n)
{
    if (n >= kReservedSlots) return Done(kErrGeneric);
    const unsigned long size = file_->EntrySize(n);
    // An empty slot is a read error, told to the user unless quiet_ is set; the caller's block
    // keeps its contents.
    if (size == 0) {
        Tell(kStringEmptySlot);
        return Done(kErrRead);
    }
    if (block.Resize(size, false)) return Done(kErrMemory);
    return Done(file_->ReadEntry(n, block));
}

long CImArchive::WriteStack(CStack &stack, unsigned long n)
{
    // Checked before MoveImage() so that a bad slot number does not cost the caller the stack's
    // contents.
    if (n >= kReservedSlots) return Done(kErrGeneric);
    CMemBlock block(CMemPool::Data());
    if (!block.IsValid()) return Done(kErrMemory);
    if (long code = MoveImage(stack, block)) return Done(code);
    return WriteBlob(block, n);
}

long CImArchive::ReadStack(CStack &stack, unsigned long n)
{
    CMemBlock block(CMemPool::Data());
    if (!block.IsValid()) return Done(kErrMemory);
    long code = ReadBlob(block, n);
    if (code != kNoErr) return Done(code);
    if (long push = stack.Push(block.Data(), block.Size())) code = push;
    return Done(code);
}

// Data items

long CImArchive::AddItem(const CMemBlock &block, long &id, uint32_t kind)
{
    if (!IsDataKind(kind)) return Done(kErrNotFound);
    unsigned long entry = 0;
    if (long code = TakeFreeItemEntry(entry)) return Done(code);
    // Entry 64 becomes id 1. The id is set before anything is written, so it means something only
    // when the result is 0; after a failure its entry has been freed.
    id = long(entry - 63);
    // The zeroed first word means no linked entry; only the kind is filled in.
    uint8_t header[kItemHeaderBytes] = {};
    WriteBE32(header + 4, kind);
    long code = file_->AllocateEntry(entry, kItemHeaderBytes + block.Size());
    if (code == kNoErr) code = file_->WriteEntryPartial(entry, header, 0, kItemHeaderBytes);
    if (code == kNoErr) code = file_->WriteEntryPartial(entry, block, kItemHeaderBytes, block.Size());
    if (code != kNoErr) file_->FreeEntry(entry);   // no half-made item stays behind
    return Done(code);
}

long CImArchive::ReadItem(CMemBlock &block, long id, uint32_t kind)
{
    if (id <= 0) return Done(kErrGeneric);
    const unsigned long entry = (unsigned long)id + 63;
    if (!file_->EntryIsUsed(entry)) return Done(kErrNotFound);
    uint32_t linked = 0, stored = 0;
    if (long code = ReadHeader(entry, linked, stored)) return Done(code);
    // An item of another kind is reported just like a missing one, so a picture cannot be read as
    // data by mistake.
    if (stored != kind) return Done(kErrNotFound);
    const unsigned long body = file_->EntrySize(entry) - kItemHeaderBytes;
    // An item with a header and no body is valid and gives an empty block.
    if (body == 0) {
        if (block.Resize(0, false)) return Done(kErrMemory);
        return Done(kNoErr);
    }
    // The body is read into a block of its own first, so a failed file read leaves the caller's
    // block as it was.
    CMemBlock read(CMemPool::Data(), body);
    if (!read.IsValid() || read.Size() != body) return Done(kErrMemory);
    if (long code = file_->ReadEntryPartial(entry, read, kItemHeaderBytes, body)) return Done(code);
    if (block.Resize(body, false)) return Done(kErrMemory);
    std::memcpy(block.Data(), read.Data(), body);
    return Done(kNoErr);
}

long CImArchive::AddStackItem(CStack &stack, long &id)
{
    CMemBlock block(CMemPool::Data());
    if (!block.IsValid()) return Done(kErrMemory);
    if (long code = MoveImage(stack, block)) return Done(code);
    return AddItem(block, id, kKindData);
}

long CImArchive::ReadStackItem(CStack &stack, long id, uint32_t kind)
{
    CMemBlock block(CMemPool::Data());
    if (!block.IsValid()) return Done(kErrMemory);
    long code = ReadItem(block, id, kind);
    // An empty item succeeds and pushes nothing.
    if (code == kNoErr && block.Size())
        if (long push = stack.Push(block.Data(), block.Size())) code = push;
    return Done(code);
}

// Picture items

long CImArchive::WritePictureEntry(const CImage &picture, unsigned long entry, uint8_t markModified)
{
    if (entry < kReservedSlots) return Done(kErrGeneric);
    // The block is made with room for the item header in front of its data, so header and JPEG
    // bytes go to the file in one write.
    CMemBlock block(CMemPool::Data(), 0, kItemHeaderBytes);
    if (!block.IsValid()) return Done(kErrMemory);
    if (long code = PictureToJpegBytes(block, picture)) return Done(code);
    // The link word must be zero: ReadPicture() refuses a picture that has one.
    std::memset(block.HeaderArea(), 0, kItemHeaderBytes);
    WriteBE32(block.HeaderArea() + 4, kKindPicture);
    if (long code = file_->WriteEntry_(entry, block)) return Done(code);
    // Set only after the write has succeeded, so a failed replacement does not ask for a rebuild.
    if (markModified) modified_ = 1;
    return Done(kNoErr);
}

long CImArchive::AddPicture(const CImage &picture, long &id)
{
    unsigned long entry = 0;
    if (long code = TakeFreeItemEntry(entry)) return Done(code);
    id = long(entry - 63);
    // A new picture does not mark the archive for rebuilding.
    long code = WritePictureEntry(picture, entry, 0);
    if (code != kNoErr) file_->FreeEntry(entry);
    return Done(code);
}

long CImArchive::ReplacePicture(const CImage &picture, long id, uint8_t markModified)
{
    if (id <= 0) return Done(kErrGeneric);
    const unsigned long entry = (unsigned long)id + 63;
    if (file_->EntryIsUsed(entry)) {
        // The new header will carry no link, so the old linked entry is freed now; afterwards
        // nothing would lead to it. An unreadable header or unsound link is passed over and the
        // picture is still replaced.
        uint32_t linked = 0, kind = 0;
        // An unused id is claimed at exactly its own entry, so references to that id elsewhere
        // stay right.
        if (ReadHeader(entry, linked, kind) == kNoErr && linked && LinkIsSound(entry, linked))
            if (long code = file_->FreeEntry(linked)) return Done(code);
    } else if (long code = file_->UseEntry(entry)) {
        return Done(code);
    }
    return WritePictureEntry(picture, entry, markModified);
}

long CImArchive::ReadPicture(CImage &image, long id, int32_t requiredWidth, int32_t requiredHeight)
{
    if (id <= 0) return Done(kErrGeneric);
    const unsigned long entry = (unsigned long)id + 63;
    if (!file_->EntryIsUsed(entry)) return Done(kErrNotFound);
    uint32_t linked = 0, kind = 0;
    if (long code = ReadHeader(entry, linked, kind)) return Done(code);
    if (linked != 0 || kind != kKindPicture) return Done(kErrNotFound);
    // Same layout as in WritePictureEntry(): the header lands in the area before the data, leaving
    // only JPEG bytes for the decoder.
    CMemBlock block(CMemPool::Data(), 0, kItemHeaderBytes);
    if (!block.IsValid()) return Done(kErrMemory);
    if (long code = file_->ReadEntry_(entry, block)) return Done(code);
    return Done(JpegBytesToPicture(image, block, 255, requiredWidth, requiredHeight));
}

// Freeing and copying

long CImArchive::FreeItem(long id, uint8_t markModified)
{
    if (id <= 0) return Done(kErrGeneric);
    if (markModified) modified_ = 1;
    const unsigned long entry = (unsigned long)id + 63;
    if (!file_->EntryIsUsed(entry)) return Done(kErrGeneric);
    uint32_t linked = 0, kind = 0;
    if (ReadHeader(entry, linked, kind) == kNoErr && linked && LinkIsSound(entry, linked) &&
        file_->EntryIsUsed(linked)) {
        // The item's own entry goes first; if that fails, the linked entry stays and the pair is
        // still whole.
        if (long code = file_->FreeEntry(entry)) return Done(code);
        return Done(file_->FreeEntry(linked));
    }
    // No link, or one a damaged header made up: the item's own entry alone goes.
    return Done(file_->FreeEntry(entry));
}

long CImArchive::FreeItemsOfKind(uint32_t kind)
{
    CCmFile::SInfo info;
    if (long code = file_->GetInfo(info)) return Done(code);
    for (unsigned long entry = kReservedSlots; entry < info.entryCount; ++entry) {
        if (!file_->EntryIsUsed(entry)) continue;
        uint32_t linked = 0, stored = 0;
        // An entry whose header cannot be read is skipped and does not end the sweep.
        if (ReadHeader(entry, linked, stored) != kNoErr || stored != kind) continue;
        if (long code = file_->FreeEntry(entry)) return Done(code);
    }
    modified_ = 1;
    return Done(kNoErr);
}

// The item is copied as raw bytes, header included, so its kind is kept. The source's file is read
// directly, so results are recorded in this archive's err_ and not in the source's.
long CImArchive::CopyItemFrom(CImArchive &source, long id, long &newId)
{
    if (id <= 0) return Done(kErrGeneric);
    const unsigned long from = (unsigned long)id + 63;
    if (!source.file_->EntryIsUsed(from)) return Done(kErrBadData);
    const unsigned long size = source.file_->EntrySize(from);
    CMemBlock piece(CMemPool::Data(), kCopyPieceBytes);
    if (!piece.IsValid() || piece.Size() != kCopyPieceBytes) return Done(kErrMemory);
    unsigned long to = 0;
    if (long code = TakeFreeItemEntry(to)) return Done(code);
    long code = file_->AllocateEntry(to, size);
    for (unsigned long offset = 0; code == kNoErr && offset < size; offset += kCopyPieceBytes) {
        // The last piece is cut to what remains: an entry of two and a half pieces takes three
        // rounds, the third copying half a piece.
        const unsigned long count = std::min(kCopyPieceBytes, size - offset);
        code = source.file_->ReadEntryPartial(from, piece, offset, count);
        if (code == kNoErr) code = file_->WriteEntryPartial(to, piece, offset, count);
    }
    // A link in the copied header would name an entry of the source file.
    if (code == kNoErr && size >= kItemHeaderBytes) {
        // Only the first four bytes are overwritten; the kind word after them stays as copied.
        const uint8_t zero[4] = {};
        code = file_->WriteEntryPartial(to, zero, 0, 4);
    }
    if (code != kNoErr) {
        file_->FreeEntry(to);
        return Done(code);
    }
    // Unlike in AddItem(), the new id is given out only once the whole copy has succeeded.
    newId = long(to - 63);
    return Done(kNoErr);
}
