/*
 * Makes picture links from files, folders and dialog choices, loads pictures through them, and
 * packs a link into its fixed record and back. Links to files come from MakeLink, which takes an
 * existing file that some reader accepts; scans are passed on to CImScan. Loads and size reads
 * start from the link's stored spec and leave the link as it is. Listed links share one atomic
 * change counter that an index can compare with the value it last saw. Flatten and Expand use the
 * same offsets, so a change to one needs the same change in the other.
 */
#include "pixwell/CImLink.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "os/CFileDialog.h"
#include "os/CFolderWalk.h"
#include "pixwell/CImScan.h"
#include "pixwell/CPixwell_InternalRW.h"
#include "pixwell/LoadPicture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace {

std::atomic<int> initializeCount{0};

bool IsFolder(const CFileSp &spec)
{
    // stat follows symbolic links, so a link to a folder counts as a folder. An empty path or a
    // failed stat gives false.
    struct stat st;
    std::string p = spec.PosixPath();
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file some reader takes: it becomes a picture link.
bool HasReader(const CFileSp &spec)
{
    // ReadHeader is not called here, so acceptance does not promise that the picture will decode;
    // a damaged file may fail only at loading.
    std::unique_ptr<CImFile> reader(CPixwell_InternalRW::MakeReader(spec, 0));
    return reader && reader->IsValid() && reader->readerValid;
}

long MakeLink(CImLink *&link, const CFileSp &spec)
{
    // Cleared first, so that each error return below leaves null. On success the caller owns the
    // new link.
    link = nullptr;
    if (spec.IsEmpty() || CFile::Exists(spec) != kNoErr) return KelvoSetError_(kErrFileNotFound);
    if (IsFolder(spec) || !HasReader(spec)) return KelvoSetError_(kErrBadData);
    link = new (std::nothrow) CImLink;
    if (!link) return KelvoSetError_(kErrMemory);
    link->SetFileSpec(spec);
    return kNoErr;
}

long AppendLink(CSpoolDynTable<CImLink *> &table, const CFileSp &spec)
{
    CImLink *link = nullptr;
    if (long rc = MakeLink(link, spec)) return rc;
    CHolder hold(&table);
    // Until Append succeeds the link belongs to this function, so the failing path deletes it;
    // afterwards the table owns it and it must not be deleted here.
    if (!hold || !table.Append(link)) {
        delete link;
        return KelvoSetError_(kErrMemory);
    }
    return kNoErr;
}

// The pictures of a folder, sorted by name; files no reader takes and hidden files are passed over.
long AppendFolder(CSpoolDynTable<CImLink *> &table, const CFileSp &folder)
{
    std::vector<FolderEntry> entries;
    const std::string posix = folder.PosixPath();
    if (CFolderWalk::List(posix, entries) != kNoErr) return KelvoSetError_(kErrFileNotFound);
    for (const FolderEntry &e : entries) {
        if (e.IsFolder() || (e.attributes & kAttrHidden)) continue;
        CFileSp spec;
        // MakeLink tests the reader again, but there a refusal is an error. Without this test the
        // first text file in a folder would end the whole listing with kErrBadData.
        if (spec.Set(CFolderWalk::Join(posix, e.name)) != kNoErr || !HasReader(spec)) continue;
        // A failure here stops the folder, and the links already appended stay in the table.
        if (long rc = AppendLink(table, spec)) return rc;
    }
    return kNoErr;
}

CFileDialogRequest OpenPictureRequest(const char *title)
{
    CFileDialogRequest request;
    request.kind = CFileDialogRequest::Kind::Open;
    request.title = title;
    request.initialFolder = CFileSp::ApplicationFolder();
    // "All Files" lets the user pick something no reader takes; MakeLink then refuses it with
    // kErrBadData.
    request.filters = {{"Pictures (*.JPG *.PNG *.BMP)", {"*.jpg", "*.jpeg", "*.jpe", "*.png", "*.bmp", "*.dib"}},
                       {"All Files", {"*"}}};
    return request;
}

// Returns codes without recording them itself: Thumbnail records the code, ImageSize drops it. The
// sizes are set only once both are known to be positive, so any failure leaves 0 x 0.
long ReadSize(const CFileSp &spec, int32_t &w, int32_t &h)
{
    w = h = 0;
    if (spec.IsEmpty() || CFile::Exists(spec) != kNoErr) return kErrFileNotFound;
    std::unique_ptr<CImFile> reader(CPixwell_InternalRW::MakeReader(spec, 0));
    if (!reader || !reader->IsValid() || !reader->readerValid) return kErrBadData;
    if (long rc = reader->ReadHeader(1)) return rc;
    if (reader->width <= 0 || reader->height <= 0) return kErrBadData;
    w = reader->width;
    h = reader->height;
    return kNoErr;
}

// A wanted size of 0 x 0 is what the callers pass for the whole picture. The unique_ptr frees a
// picture whose load fails, and out is set only after success.
long LoadInto(const CFileSp &spec, CImage *&out, int32_t wantW, int32_t wantH)
{
    out = nullptr;
    if (spec.IsEmpty()) return KelvoSetError_(kErrFileNotFound);
    std::unique_ptr<CImage> picture(new (std::nothrow) CImage);
    if (!picture) return KelvoSetError_(kErrMemory);
    if (long rc = LoadPicture(spec.Text(), *picture, wantW, wantH)) return rc;
    out = picture.release();
    return kNoErr;
}

} // namespace

void CImLink::Initialize() { ++initializeCount; }
void CImLink::Terminate() { --initializeCount; }
int CImLink::InitializeCount() { return initializeCount; }

long CImLink::Acquire(CSpoolDynTable<CImLink *> *table, long acquireType, long option, const CFileSp *spec)
{
    if (!table) return KelvoSetError_(kErrMemory);
    if (acquireType != 0) return KelvoSetError_(kErrCancelled);
    // Option 1 opens the dialog only when no spec is given; with a spec it is handled like any
    // other option, by the file or folder path below.
    if (option == 1 && !spec) {
        // One link per file chosen, in the dialog's order; the first file that fails stops the rest.
        CFileDialogChoices chosen = CFileDialog::RunMultiple(OpenPictureRequest("Open Pictures"));
        if (chosen.code != kNoErr) return KelvoSetError_(chosen.code);
        // Links appended before a failure are kept: with three files chosen and the second
        // refused, the table gains the first and the third is never tried.
        for (const std::string &path : chosen.paths) {
            CFileSp picked;
            if (picked.Set(path) != kNoErr) return KelvoSetError_(kErrBadData);
            if (long rc = AppendLink(*table, picked)) return rc;
        }
        return kNoErr;
    }
    if (!spec || spec->IsEmpty() || CFile::Exists(*spec) != kNoErr) return KelvoSetError_(kErrFileNotFound);
    return IsFolder(*spec) ? AppendFolder(*table, *spec) : AppendLink(*table, *spec);
}

long CImLink::Acquire(CImLink *&link, void *, long acquireType, CMemBlock *, long)
{
    link = nullptr;
    // Any type but 0 goes to CImScan, which itself refuses everything other than 1 and 2.
    if (acquireType != 0) return CImScan::Acquire(link, acquireType);
    CFileDialogResult chosen = CFileDialog::Run(OpenPictureRequest("Open Picture"));
    if (chosen.code != kNoErr) return KelvoSetError_(chosen.code);
    CFileSp picked;
    if (picked.Set(chosen.path) != kNoErr) return KelvoSetError_(kErrBadData);
    return MakeLink(link, picked);
}

long CImLink::Acquire(CImLink *&link, const CFileSp &spec) { return MakeLink(link, spec); }

long CImLink::LoadImage(CImage *&out) const { return LoadInto(spec_, out, 0, 0); }

long CImLink::LoadImage(CImage *&out, int32_t wantW, int32_t wantH) const
{
    return LoadInto(spec_, out, wantW, wantH);
}

long CImLink::LoadImageReduced(CImage *&out, int32_t boxW, int32_t boxH) const
{
    out = nullptr;
    if (spec_.IsEmpty()) return KelvoSetError_(kErrFileNotFound);
    std::unique_ptr<CImage> picture(new (std::nothrow) CImage);
    if (!picture) return KelvoSetError_(kErrMemory);
    if (long rc = LoadPictureReduced(spec_.Text(), *picture, boxW, boxH)) return rc;
    out = picture.release();
    return kNoErr;
}

long CImLink::Thumbnail(CImage *&out, long size, long, long, long, void *, void *, long) const
{
    out = nullptr;
    if (size <= 0) return KelvoSetError_(kErrBadData);
    int32_t w = 0, h = 0;
    if (long rc = ReadSize(spec_, w, h)) return KelvoSetError_(rc);
    // size is a long and may exceed 32 bits, so it is capped before the cast; a plain cast could
    // turn a huge size negative.
    const int32_t side = int32_t(std::min<long>(size, 0x7fffffff));
    // Skipping the fit for a picture that is already small enough is what prevents enlarging. With
    // size 100, an 80 x 60 picture loads as it is, while 400 x 200 is fitted into 100 x 100 and
    // comes out 100 x 50.
    if (w <= side && h <= side) return LoadInto(spec_, out, 0, 0);
    return LoadInto(spec_, out, side, side);
}

C2iVector CImLink::ImageSize() const
{
    int32_t w = 0, h = 0;
    // The code can be ignored because ReadSize leaves both sides 0 on failure.
    ReadSize(spec_, w, h);
    return {w, h};
}

std::string CImLink::ImageName() const { return spec_.LeafName(); }

std::string CImLink::ImageType() const { return spec_.IsEmpty() ? std::string() : CPixwell_InternalRW::Description(spec_); }

namespace {
// One counter for all links, and it only goes up. It tells that some listed link changed, not
// which one.
std::atomic<uint64_t> g_listedChanges{0};
}

uint64_t CImLink::ListedChanges() { return g_listedChanges.load(); }

// Must run after spec_ has its new value, with the old one passed in. Setting the same file again
// is not counted.
void CImLink::Repointed(const CFileSp &before)
{
    if (listed_ && !(before == spec_)) g_listedChanges.fetch_add(1);
}

// listed_ is left out of the list on purpose of the rule that a copy is unlisted: it takes its
// default 0, so changes to the copy are not counted until MarkListed is called on it.
CImLink::CImLink(const CImLink &other)
    : CBaseObject(other), spec_(other.spec_), status_(other.status_), linked_(other.linked_), kind_(other.kind_),
      opaque_(other.opaque_)
{
}

// listed_ is not assigned, so a listed target stays listed and an unlisted one stays unlisted. An
// assignment that changes both the validity and the file of a listed link counts twice.
CImLink &CImLink::operator=(const CImLink &other)
{
    if (this == &other) return *this;
    const CFileSp before = spec_;
    // A link that turns valid under the same file is new to an index as well.
    if (listed_ && valid != other.valid) g_listedChanges.fetch_add(1);
    valid = other.valid;
    spec_ = other.spec_;
    status_ = other.status_;
    linked_ = other.linked_;
    kind_ = other.kind_;
    opaque_ = other.opaque_;
    Repointed(before);
    return *this;
}

void CImLink::SetFileSpec(const CFileSp &spec)
{
    const CFileSp before = spec_;
    spec_ = spec;
    Repointed(before);
    // The kept upper half belongs to the record the old file came from. Cleared, it makes Flatten
    // write the new file's volume sign-extended; the other opaque words stay.
    opaque_.volumeHighKept = 0;
    valid = spec_.IsEmpty() ? 0 : 1;
}

// Record items, by their offset in the image.
namespace {
// kOffWords3 starts four words (bytes 8 to 23), kOffText 32 bytes (32 to 63) and kOffWords10 five
// words (64 to 83). All numbers in the record are big-endian.
enum : size_t {
    kOffStatus = 0,
    kOffLinked = 4,
    kOffWords3 = 8,
    kOffKind = 24,
    kOffWord8 = 28,
    kOffText = 32,
    kOffWords10 = 64,
    kOffWord15 = 84,
    kOffVolume = 88,
    kOffDirectory = 92,
    kOffPath = 96,
};
// 96 + 512 = 608. This checks only the end of the record, so a wrong offset further up would still
// compile.
static_assert(kOffPath + CImLink2::kPathBytes == CImLink2::kRecordBytes);
} // namespace

long CImLink2::Flatten(const CImLink &link, uint8_t (&r)[kRecordBytes])
{
    const size_t pathLength = strnlen(link.spec_.path, sizeof link.spec_.path);
    // A path that does not fit is refused, never cut into another file's name.
    if (pathLength >= kPathBytes) return KelvoSetError_(kErrBadData);
    // Only pathLength bytes of the path are copied below, at most 511, so this fill supplies the
    // ending NUL and leaves no stale bytes after it.
    std::memset(r, 0, sizeof r);
    const CImLink::Opaque &o = link.opaque_;
    WriteBE32(r + kOffStatus, uint32_t(link.status_));
    // The flag takes the low byte and the upper 24 bits go back as read: linkedHigh 0x12345600
    // with linked_ 1 gives 0x12345601.
    WriteBE32(r + kOffLinked, (o.linkedHigh & ~0xffu) | link.linked_);
    for (int i = 0; i < 4; ++i) WriteBE32(r + kOffWords3 + 4 * i, o.words3to6[i]);
    WriteBE32(r + kOffKind, uint32_t(link.kind_));
    WriteBE32(r + kOffWord8, o.word8);
    std::memcpy(r + kOffText, o.text, sizeof o.text);
    for (int i = 0; i < 5; ++i) WriteBE32(r + kOffWords10 + 4 * i, o.words10to14[i]);
    WriteBE32(r + kOffWord15, o.word15);
    // A volume of -1 is written as 0xFFFFFFFF for a link made here, but as 0x0000FFFF when the
    // record it was read from had a zero upper half.
    const uint32_t volume = o.volumeHighKept ? (o.volumeHigh << 16) | uint16_t(link.spec_.volume)
                                             : uint32_t(int32_t(link.spec_.volume));
    WriteBE32(r + kOffVolume, volume);
    WriteBE32(r + kOffDirectory, uint32_t(link.spec_.directory));
    std::memcpy(r + kOffPath, link.spec_.path, pathLength);
    return kNoErr;
}

// Every check comes before the first write to link, so a refused record leaves it untouched. Keep
// new checks above the SetFileSpec call.
long CImLink2::Expand(CImLink &link, const uint8_t (&r)[kRecordBytes])
{
    if (ReadBE32(r + kOffKind) != 0) return KelvoSetError_(kErrBadData);
    const char *path = reinterpret_cast<const char *>(r + kOffPath);
    const size_t pathLength = strnlen(path, kPathBytes);
    if (pathLength >= kPathBytes) return KelvoSetError_(kErrBadData);
    CFileSp spec;
    const uint32_t volume = ReadBE32(r + kOffVolume);
    // Only the low 16 bits are the volume, read as signed: 0x0000FFFF gives -1. The upper half is
    // kept apart below.
    if (spec.Set(std::string_view(path, pathLength), int16_t(uint16_t(volume)), int32_t(ReadBE32(r + kOffDirectory))))
        return KelvoSetError_(kErrBadData);

    CImLink::Opaque o;
    const uint32_t linkedWord = ReadBE32(r + kOffLinked);
    o.linkedHigh = linkedWord & ~0xffu;
    for (int i = 0; i < 4; ++i) o.words3to6[i] = ReadBE32(r + kOffWords3 + 4 * i);
    o.word8 = ReadBE32(r + kOffWord8);
    std::memcpy(o.text, r + kOffText, sizeof o.text);
    for (int i = 0; i < 5; ++i) o.words10to14[i] = ReadBE32(r + kOffWords10 + 4 * i);
    o.word15 = ReadBE32(r + kOffWord15);

    // Must come before opaque_ is assigned, because SetFileSpec clears volumeHighKept and would
    // lose the upper half just read. Going through it also sets valid and counts the change of a
    // listed link.
    link.SetFileSpec(spec);
    o.volumeHigh = volume >> 16;
    o.volumeHighKept = 1;
    link.opaque_ = o;
    link.status_ = int32_t(ReadBE32(r + kOffStatus));
    link.linked_ = uint8_t(linkedWord & 0xffu);
    link.kind_ = 0;
    return kNoErr;
}
