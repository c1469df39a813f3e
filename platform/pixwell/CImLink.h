// An image link: names one picture file (also a movie or a show page) and loads its picture, thumbnail and size.
//
// CImLink2 writes and reads the 608-byte link record that show files and the desktop's state block carry.
// Links are made through the Acquire forms; a link that names nothing is not valid. Loading runs on any
// thread; the acquire forms that show a dialog run on the main thread only.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CMemBlock;

class CImLink : public CBaseObject {
public:
    // The longer side of a thumbnail.
    static constexpr int32_t kThumbnailSide = 100;

    CImLink() = default;
    // A copy is a link of its own: not listed, whatever the original is.
    CImLink(const CImLink &other);
    // Copies the whole link, so a link found at a new place is repointed where every user sees it.
    CImLink &operator=(const CImLink &other);
    ~CImLink() override = default;

    // Start and end of the image layer; counted, nothing else.
    static void Initialize();
    static void Terminate();
    static int InitializeCount();

    // One link per picture a file or folder spec names (option 0), or per file chosen in the open dialog
    // (option 1, no spec), appended to table (which owns them). acquireType 0 is files. 0; 2 for a file no
    // reader takes; -43 missing; 24 cancelled; 9 when the table cannot grow.
    static long Acquire(CSpoolDynTable<CImLink *> *table, long acquireType, long option, const CFileSp *spec);
    // The one-picture open dialog (acquireType 0), or one scan from a scanner (1) or a camera (2) kept as a
    // JPEG file (CImScan). link is null unless the result is 0.
    static long Acquire(CImLink *&link, void *ownerWindow, long acquireType, CMemBlock *block, long zero);
    // One link to one file; link is null unless the result is 0.
    static long Acquire(CImLink *&link, const CFileSp &spec);

    // The whole picture, 32-bit; the caller owns it. out is null unless the result is 0.
    long LoadImage(CImage *&out) const;
    long LoadImageA(CImage *&out) const { return LoadImage(out); }
    // The picture fitted inside wantW x wantH with its aspect kept, decoded no larger than needed.
    long LoadImage(CImage *&out, int32_t wantW, int32_t wantH) const;
    // The picture at no more than the size a fit inside boxW x boxH needs, not resampled (LoadPictureReduced).
    long LoadImageReduced(CImage *&out, int32_t boxW, int32_t boxH) const;
    // A picture whose longer side is at most size pixels (never enlarged), aspect kept. The further
    // arguments are the library's options; only the size is looked at.
    long Thumbnail(CImage *&out, long size = kThumbnailSide, long a = 0, long b = 1, long c = 1, void *d = nullptr,
                   void *e = nullptr, long f = 1) const;
    // Width in x, height in y, read from the file's header; 0 x 0 when it cannot be read.
    C2iVector ImageSize() const;

    // The display name (the file's leaf name) and the reader's type name; "" when there is none.
    std::string ImageName() const;
    std::string ImageType() const;
    std::string FileName() const { return ImageName(); }

    // Makes the link name the file; an empty spec makes it name nothing.
    void SetFileSpec(const CFileSp &spec);
    const CFileSp &FileSpec() const { return spec_; }

    // A table the program looks links up in by their files lists this link: every change of its file
    // from now on is counted, so an index of the table by file knows when to look at it again.
    void MarkListed() { listed_ = 1; }
    // The changes of listed links' files so far.
    static uint64_t ListedChanges();

    int32_t Status() const { return status_; }
    uint8_t Linked() const { return linked_; }
    // 0 for every link to a file; the record of any other kind is refused.
    int32_t Kind() const { return kind_; }

private:
    friend class CImLink2;

    // Record words no reader of the system looks at, kept as read so that a record round-trips whole.
    struct Opaque {
        uint32_t linkedHigh = 0;        // item 2 without its low byte
        uint32_t words3to6[4] = {};
        uint32_t word8 = 0;
        uint8_t text[32] = {};
        uint32_t words10to14[5] = {};
        uint32_t word15 = 0;
        uint32_t volumeHigh = 0;        // item 16 above the volume, as read
        uint8_t volumeHighKept = 0;     // 0: the volume is written sign-extended
    };

    void Repointed(const CFileSp &before);

    CFileSp spec_;
    uint8_t listed_ = 0;
    int32_t status_ = 0;
    uint8_t linked_ = 1;
    int32_t kind_ = 0;
    Opaque opaque_;
};

// The flattened link record: 608 bytes of big-endian fields, written and read as one stack item.
class CImLink2 {
public:
    static constexpr size_t kRecordBytes = 608;
    static constexpr size_t kPathBytes = 512;

    // The record's bytes in push order. 2 for a path of more than 511 bytes (nothing is written).
    static long Flatten(const CImLink &link, uint8_t (&record)[kRecordBytes]);
    // 2 for a kind other than 0 or a path with no NUL in its 512 bytes (the link is then unchanged).
    static long Expand(CImLink &link, const uint8_t (&record)[kRecordBytes]);

    // The library's own save: a dialog offering the link's name as a JPEG (quality 85) or PNG picture,
    // written through a temporary file renamed into place. The format follows a chosen ".jpg", ".jpeg" or
    // ".png" ending, else the chosen filter (JPEG when none), whose ending is then added. The further
    // arguments are the library's options and are not looked at. 0; 24 cancelled (nothing written); 2 for
    // a missing or empty picture; file codes.
    static long SaveImageCommon(const CImLink *link, const CImage *image, long options = 0, float hdpi = 0.0f,
                                float vdpi = 0.0f, long flags = 0, void *dialogParent = nullptr,
                                void *callback = nullptr, long a = 0, long b = 0, long c = 0,
                                void *reserved = nullptr);

    // On any stack with Push (bytes, n) and Pop (bytes, n) returning codes.
    template <typename Stack>
    static long ShowFlatten(const CImLink &link, Stack &stack)
    {
        uint8_t record[kRecordBytes];
        if (long rc = Flatten(link, record)) return rc;
        return stack.Push(record, kRecordBytes);
    }
    template <typename Stack>
    static long ShowExpand(CImLink &link, Stack &stack)
    {
        uint8_t record[kRecordBytes];
        if (long rc = stack.Pop(record, kRecordBytes)) return rc;
        return Expand(link, record);
    }
};
