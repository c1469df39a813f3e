// The page archive: an item store over a numbered-entry file, the container of every show page file.
//
// Entries 0 to 63 are reserved slots addressed by number (whole blobs and stack images, no header).
// Entries from 64 on are items, id = entry - 63, each opening with a 16-byte header of big-endian words
// {linked entry, kind, 0, 0}: kind 1 holds the bytes of a JPEG file, kinds 3 to 5 data (the system
// writes 5, a stack image). The system never writes a linked entry; one read from a damaged header is
// followed only when it names an item entry the file has. An archive lives for one operation; when
// entries were freed, deleting it rebuilds the file.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/io/CCmFile.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CImage;
class CMemBlock;
class CStack;

class CImArchive : public CBaseObject {
public:
    static constexpr unsigned long kReservedSlots = 64;
    static constexpr unsigned long kItemHeaderBytes = 16;
    static constexpr unsigned long kCopyPieceBytes = 65536;
    enum : uint32_t { kKindPicture = 1, kKindData = 5 };

    // Opens the file for reading and writing; a missing file is created (creator and type default to
    // "VORN" and "Oshw") with its reserved slots marked used when create is set. Valid once open.
    CImArchive(const CFileSp &spec, uint8_t create, const char *creator, const char *type);
    // Opens an existing file with permission 1 (read) or 3 (read and write).
    CImArchive(const CFileSp &spec, long permission);
    ~CImArchive() override;
    CImArchive(const CImArchive &) = delete;
    CImArchive &operator=(const CImArchive &) = delete;

    // The open's code: 0, -43, -54, or 2 for a damaged file.
    long OpenResult() const { return openResult_; }
    // A quiet archive shows no message (set it for reads on the render thread); off the main thread
    // every archive is quiet.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Modified() const { return modified_ != 0; }
    CCmFile *EntryFile() { return file_; }

    // Reserved slots, 0 <= n <= 63, else 1. Reading an empty slot gives -36 (and application string 16).
    long WriteBlob(const CMemBlock &block, unsigned long n);
    long ReadBlob(CMemBlock &block, unsigned long n);
    // Writing empties the stack; reading pushes what was read as one piece.
    long WriteStack(CStack &stack, unsigned long n);
    long ReadStack(CStack &stack, unsigned long n);

    // Data items of kind 3, 4 or 5 (else 14). Reading: 1 for id <= 0; 14 for an item not in use or of
    // another kind; 2 for an entry too short for its header. The block is untouched on failure.
    long AddItem(const CMemBlock &block, long &id, uint32_t kind);
    long ReadItem(CMemBlock &block, long id, uint32_t kind);
    // The stack's whole image as a kind-5 item; the stack is left empty.
    long AddStackItem(CStack &stack, long &id);
    long ReadStackItem(CStack &stack, long id, uint32_t kind);

    // Picture items (kind 1, JPEG bytes).
    long WritePictureEntry(const CImage &picture, unsigned long entry, uint8_t markModified);
    long AddPicture(const CImage &picture, long &id);
    long ReplacePicture(const CImage &picture, long id, uint8_t markModified);
    // With a required size, a stored picture of any other size is refused (2) before it is decoded.
    long ReadPicture(CImage &image, long id, int32_t requiredWidth = 0, int32_t requiredHeight = 0);

    long FreeItem(long id, uint8_t markModified);
    // Frees every item of the kind; reserved slots are never touched.
    long FreeItemsOfKind(uint32_t kind);
    // Copies the source's item into a free entry of this archive and gives its id: an item this
    // archive already holds is never overwritten. 2 when the source has no such item.
    long CopyItemFrom(CImArchive &source, long id, long &newId);

private:
    long Done(long code);
    long ReadHeader(unsigned long entry, uint32_t &linked, uint32_t &kind);
    // A link from a header that names an item entry other than the item's own.
    bool LinkIsSound(unsigned long entry, uint32_t linked) const;
    long TakeFreeItemEntry(unsigned long &entry);
    void Tell(long stringNumber);

    uint8_t modified_ = 0;
    bool quiet_ = false;
    long openResult_ = 0;
    CFileSp spec_;
    CCmFile *file_ = nullptr;
};
