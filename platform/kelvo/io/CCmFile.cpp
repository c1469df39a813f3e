/*
 * Keeps numbered runs of bytes in one file and replaces their table in a single step. Open takes
 * the newest valid header slot, loads the table it points at and derives the free space from the
 * gaps. Entry contents then go straight to the file, while table changes wait in memory under
 * dirty_ until Close calls Commit. Extents the table on disk still points at are not overwritten;
 * they sit in pending_ until the new slot is synced. Create and Rebuild write a whole new file
 * beside the old one and rename it into place. Reading or writing entries needs a successful Open
 * first.
 */
#include "kelvo/io/CCmFile.h"

#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/io/CFileSp.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'V', 'C', 'M', 'F'};
constexpr uint32_t kVersion = 1;
constexpr uint64_t kHeaderSize = 128;
// Both slots lie inside the header: 64 + 32 = 96 and 96 + 32 = 128, which is kHeaderSize. Growing
// a slot means moving these offsets as well.
constexpr uint64_t kSlotOffset[2] = {64, 96};
constexpr uint32_t kSlotSize = 32;
// One table record: offset (8 bytes), size (4), allocated (4), flags (4) and a word that must be
// zero (4). ReadTable, Commit and Rebuild each spell out these positions, so they have to change
// together.
constexpr uint32_t kRecordSize = 24;

// Table for the reflected CRC-32, built on first use. Index 128, for example, shifts right seven
// times to 1, and the eighth step gives 0xEDB88320.
const std::array<uint32_t, 256> &CrcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// With no bytes the initial value and the final inversion cancel to 0, so an empty table has
// checksum 0, and p is not touched and may be null.
uint32_t Crc32(const uint8_t *p, size_t n)
{
    const auto &t = CrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Numbers are stored lowest byte first whatever the processor's own order: 0x01020304 becomes 04
// 03 02 01.
void Put32(uint8_t *p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put64(uint8_t *p, uint64_t v) { for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i)); }
// Starts at the highest byte and shifts it up, which undoes Put32.
uint32_t Get32(const uint8_t *p) { uint32_t v = 0; for (int i = 3; i >= 0; --i) v = (v << 8) | p[i]; return v; }
uint64_t Get64(const uint8_t *p) { uint64_t v = 0; for (int i = 7; i >= 0; --i) v = (v << 8) | p[i]; return v; }

long OpenError(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR: return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kErrAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case ENOMEM: return kErrMemory;
    default: return kErrRead;
    }
}

// Running out of space, quota or permitted file size counts as a full disk; every other failure
// shares kErrRead, even though it came from a write.
long WriteError(int e) { return (e == ENOSPC || e == EDQUOT || e == EFBIG) ? kErrDiskFull : kErrRead; }

// Loops because pread may return fewer bytes than asked for; a single call asks for at most 1 GiB.
// Reaching the end of the file early is an error, so success means the whole buffer was filled.
long PReadAll(int fd, uint64_t offset, void *buffer, uint64_t count)
{
    auto *p = static_cast<uint8_t *>(buffer);
    while (count > 0) {
        ssize_t r = pread(fd, p, size_t(std::min<uint64_t>(count, 1u << 30)), off_t(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return kErrRead;
        p += r; offset += uint64_t(r); count -= uint64_t(r);
    }
    return kNoErr;
}

long PWriteAll(int fd, uint64_t offset, const void *buffer, uint64_t count)
{
    auto *p = static_cast<const uint8_t *>(buffer);
    while (count > 0) {
        ssize_t r = pwrite(fd, p, size_t(std::min<uint64_t>(count, 1u << 30)), off_t(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return WriteError(errno);
        // A write that makes no progress would otherwise repeat forever.
        if (r == 0) return kErrDiskFull;
        p += r; offset += uint64_t(r); count -= uint64_t(r);
    }
    return kNoErr;
}

long Sync(int fd) { return fdatasync(fd) == 0 ? kNoErr : WriteError(errno); }

// Pads with spaces and cuts at four characters, with no terminator: "AB" becomes 'A', 'B', ' ', '
// ', and a null code becomes four spaces.
void SetCode(char out[4], const char *code)
{
    std::memset(out, ' ', 4);
    if (!code) return;
    for (int i = 0; i < 4 && code[i]; ++i) out[i] = code[i];
}

// Slot layout: generation at 0, table offset at 8, table bytes at 16, entry count at 20, table
// checksum at 24, and at 28 a checksum over the 28 bytes before it. That last one has to be
// computed after the other fields are in place, and it is how ReadTable recognises a half-written
// slot.
void EncodeSlot(uint8_t *s, uint64_t generation, uint64_t tableOffset, uint32_t tableBytes, uint32_t count,
                uint32_t tableCrc)
{
    std::memset(s, 0, kSlotSize);
    Put64(s, generation);
    Put64(s + 8, tableOffset);
    Put32(s + 16, tableBytes);
    Put32(s + 20, count);
    Put32(s + 24, tableCrc);
    Put32(s + 28, Crc32(s, 28));
}

// "a.cm" gives ".", "/a.cm" gives "/" and "/x/a.cm" gives "/x".
std::string Folder(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Syncing the folder is what makes a rename last through a power loss. It is best effort: by then
// the new file is already in place, so a failure is not reported.
void SyncFolder(const std::string &path)
{
    int d = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) { fsync(d); close(d); }
}

// A temporary file beside `path`, so the rename that replaces `path` stays on one file system.
int MakeSibling(const std::string &path, std::string &tmpName)
{
    std::string pattern = path + ".tmpXXXXXX";
    // mkostemp replaces the X characters in place, so it needs a writable, terminated buffer.
    // tmpName is set only when a file was really made.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) tmpName = buf.data();
    return fd;
}

} // namespace

CCmFile::CCmFile(const CFileSp &spec) : CCmFile(spec.PosixPath()) {}

CCmFile::CCmFile(std::string posixPath) : path_(std::move(posixPath)) { valid = 1; }

// A destructor can't report a failed commit. Callers that need to know whether their changes were
// stored must call Close themselves.
CCmFile::~CCmFile()
{
    if (IsOpen()) Close();
}

// Back to the closed state without writing anything; uncommitted table changes are forgotten.
// path_ stays, so the object can be opened again.
void CCmFile::Reset()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    writable_ = false;
    dirty_ = false;
    entries_.clear();
    free_.clear();
    pending_.clear();
    fileEnd_ = tableOffset_ = generation_ = 0;
    tableBytes_ = 0;
    slot_ = 0;
}

long CCmFile::Create(const CDynParms &, const char *creator, const char *type, long)
{
    return Create(creator, type);
}

// Builds the complete file under a temporary name, so a failure before the rename leaves an
// existing file of this name as it was.
long CCmFile::Create(const char *creator, const char *type)
{
    if (IsOpen()) Close();
    std::string tmp;
    int fd = MakeSibling(path_, tmp);
    if (fd < 0) return OpenError(errno);
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header, kMagic, 4);
    Put32(header + 4, kVersion);
    SetCode(reinterpret_cast<char *>(header + 8), creator);
    SetCode(reinterpret_cast<char *>(header + 12), type);
    // Only the first slot is filled, with generation 1 and no entries. The second stays all zeros,
    // which ReadTable passes over, and the first Commit goes there.
    EncodeSlot(header + kSlotOffset[0], 1, kHeaderSize, 0, 0, Crc32(nullptr, 0));
    long code = PWriteAll(fd, 0, header, kHeaderSize);
    if (code == kNoErr) code = Sync(fd);
    if (code == kNoErr) {
        // mkostemp makes the file private to its owner, so the usual mode is worked out here. The
        // umask can only be read by setting it, hence the second call that puts it back.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    close(fd);
    if (code == kNoErr && rename(tmp.c_str(), path_.c_str()) != 0) code = OpenError(errno);
    if (code != kNoErr) {
        unlink(tmp.c_str());
        return code;
    }
    SyncFolder(path_);
    return kNoErr;
}

// Checks everything before it is relied on: a damaged file must not lead to huge allocations,
// reads outside the file or two entries sharing bytes. Besides its output arguments it fills
// creator_, type_ and free_, so Open calls Reset when it fails.
long CCmFile::ReadTable(int fd, uint64_t fileSize, std::vector<Entry> &entries, uint64_t &tableOffset,
                        uint32_t &tableBytes, int &slot, uint64_t &generation)
{
    if (fileSize < kHeaderSize) return kErrBadData;
    uint8_t header[kHeaderSize];
    if (long code = PReadAll(fd, 0, header, kHeaderSize)) return code;
    if (std::memcmp(header, kMagic, 4) != 0 || Get32(header + 4) != kVersion) return kErrBadData;
    std::memcpy(creator_, header + 8, 4);
    std::memcpy(type_, header + 12, 4);

    // The newer slot whose own checksum holds is the commit; a torn slot write leaves the other one.
    slot = -1;
    generation = 0;
    for (int i = 0; i < 2; ++i) {
        const uint8_t *s = header + kSlotOffset[i];
        if (Crc32(s, 28) != Get32(s + 28)) continue;
        uint64_t g = Get64(s);
        // Generation 0 is not accepted as a commit. With valid generations 7 and 8 in the slots, 8
        // wins; if the slot holding 8 is torn, 7 is used.
        if (g != 0 && (slot < 0 || g > generation)) { slot = i; generation = g; }
    }
    if (slot < 0) return kErrBadData;
    const uint8_t *s = header + kSlotOffset[slot];
    tableOffset = Get64(s + 8);
    tableBytes = Get32(s + 16);
    uint32_t count = Get32(s + 20);
    uint32_t tableCrc = Get32(s + 24);
    // Bounds the table before memory is taken for it: at most 65536 records of 24 bytes, 1.5 MiB.
    if (count > kMaxEntries || uint64_t(tableBytes) != uint64_t(count) * kRecordSize) return kErrBadData;
    // Compares against the remainder instead of adding offset and length, because a damaged offset
    // could make the sum wrap around.
    if (tableOffset < kHeaderSize || tableOffset > fileSize || tableBytes > fileSize - tableOffset)
        return kErrBadData;

    std::vector<uint8_t> table(tableBytes);
    if (tableBytes > 0)
        if (long code = PReadAll(fd, tableOffset, table.data(), tableBytes)) return code;
    if (Crc32(table.data(), table.size()) != tableCrc) return kErrBadData;

    entries.assign(count, Entry());
    std::vector<std::pair<uint64_t, uint64_t>> extents;
    // The table's own space takes part in the overlap check and must not be counted as free.
    if (tableBytes > 0) extents.emplace_back(tableOffset, tableBytes);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *r = table.data() + size_t(i) * kRecordSize;
        Entry &e = entries[i];
        e.offset = Get64(r);
        e.size = Get32(r + 8);
        e.allocated = Get32(r + 12);
        uint32_t flags = Get32(r + 16);
        // Unknown flag bits or a filled spare word are refused, not ignored, since Commit would
        // write them back as zero.
        if ((flags & ~1u) != 0 || Get32(r + 20) != 0) return kErrBadData;
        e.used = (flags & 1) != 0;
        if (!e.used && (e.offset | e.size | e.allocated) != 0) return kErrBadData;
        if (e.size > e.allocated || e.allocated > kMaxEntrySize) return kErrBadData;
        // An entry without space must have offset 0; Drop keeps to the same rule. It adds no
        // extent.
        if (e.allocated == 0) {
            if (e.offset != 0) return kErrBadData;
            continue;
        }
        if (e.offset < kHeaderSize || e.offset > fileSize || e.allocated > fileSize - e.offset) return kErrBadData;
        e.committed = true;
        extents.emplace_back(e.offset, e.allocated);
    }
    // Once sorted by offset, comparing each extent with the next one is enough to find any
    // overlap.
    std::sort(extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i - 1].first + extents[i - 1].second > extents[i].first) return kErrBadData;

    // Everything between the extents the commit points at is free space.
    free_.clear();
    // With extents 128+100 and 300+50 in a file of 400 bytes, the free runs are 228+72 and 350+50.
    // Space written by a session that never committed lies in such gaps too, and so becomes usable
    // again.
    uint64_t at = kHeaderSize;
    for (const auto &x : extents) {
        if (x.first > at) free_[at] = x.first - at;
        at = x.first + x.second;
    }
    if (fileSize > at) free_[at] = fileSize - at;
    return kNoErr;
}

// Permission 1 opens for reading, 2 and 3 both for reading and writing. An object that is already
// open is refused and stays as it is.
long CCmFile::Open(long permission, long)
{
    if (IsOpen()) return kErrState;
    if (permission < 1 || permission > 3) return kErrGeneric;
    bool write = permission != 1;
    // The file layer's test seam sees archive opens too.
    size_t none = 0;
    if (long code = CFile::Fault(CFile::EOp::kOpen, path_, none)) return code;
    int fd = -1;
    if (long code = OpenRegularFile(path_, write ? O_RDWR : O_RDONLY, fd)) return code;
    struct stat st {};
    if (fstat(fd, &st) != 0) { close(fd); return kErrRead; }
    // Set before the table is read so that Reset closes the descriptor if the table is refused.
    fd_ = fd;
    long code = ReadTable(fd, uint64_t(st.st_size), entries_, tableOffset_, tableBytes_, slot_, generation_);
    if (code != kNoErr) {
        Reset();
        return code;
    }
    writable_ = write;
    fileEnd_ = uint64_t(st.st_size);
    return kNoErr;
}

// The file ends up closed even when the commit fails. The changes in memory are then gone, and the
// returned code is the only sign of it. Closing a closed object succeeds.
long CCmFile::Close()
{
    if (!IsOpen()) return kNoErr;
    long code = dirty_ ? Commit() : kNoErr;
    Reset();
    return code;
}

// Writes the new table into free space and then points the other header slot at it. The current
// slot, its table and the extents in pending_ stay untouched until the new slot is on disk, so an
// interruption at any step leaves one complete table to open.
long CCmFile::Commit()
{
    std::vector<uint8_t> table(entries_.size() * kRecordSize);
    for (size_t i = 0; i < entries_.size(); ++i) {
        uint8_t *r = table.data() + i * kRecordSize;
        const Entry &e = entries_[i];
        Put64(r, e.offset);
        Put32(r + 8, e.size);
        Put32(r + 12, e.allocated);
        Put32(r + 16, e.used ? 1 : 0);
        Put32(r + 20, 0);
    }
    // An empty table takes no space but still needs an offset that ReadTable accepts, and the end
    // of the header is one.
    uint64_t offset = kHeaderSize;
    if (!table.empty())
        if (long code = Allocate(table.size(), offset)) return code;
    if (!table.empty())
        if (long code = WriteAt(offset, table.data(), table.size())) return code;
    // Data and table reach the disk before the slot that makes them the commit.
    if (long code = Sync(fd_)) return code;
    uint8_t s[kSlotSize];
    // The slot in use is not written, so a torn write can only hurt the one being replaced. The
    // higher generation makes the new slot win at the next Open.
    int next = 1 - slot_;
    EncodeSlot(s, generation_ + 1, offset, uint32_t(table.size()), uint32_t(entries_.size()),
               Crc32(table.data(), table.size()));
    if (long code = WriteAt(kSlotOffset[next], s, kSlotSize)) return code;
    if (long code = Sync(fd_)) return code;

    // Only now may the old space be reused. Released before the second Sync, it could be
    // overwritten while the slot on disk still pointed at it.
    if (tableBytes_ > 0) Release(tableOffset_, tableBytes_);
    for (const auto &p : pending_) Release(p.first, p.second);
    pending_.clear();
    // From here on every extent belongs to the table on disk, so the next write to an entry moves
    // it first.
    for (Entry &e : entries_) e.committed = e.allocated > 0;
    slot_ = next;
    ++generation_;
    tableOffset_ = offset;
    tableBytes_ = uint32_t(table.size());
    dirty_ = false;
    return kNoErr;
}

// First fit, lowest offset first. A request for 40 from a free run 200+100 gets offset 200 and
// leaves 240+60. Reused space still holds its old bytes; callers that need zeros must clear it.
long CCmFile::Allocate(uint64_t size, uint64_t &offset)
{
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second < size) continue;
        offset = it->first;
        uint64_t rest = it->second - size;
        free_.erase(it);
        if (rest > 0) free_[offset + size] = rest;
        return kNoErr;
    }
    // The file grows by a hole, which reads as zeros.
    if (ftruncate(fd_, off_t(fileEnd_ + size)) != 0) return WriteError(errno);
    offset = fileEnd_;
    // Moved only after the file has really grown, so a failed call leaves the bookkeeping
    // unchanged.
    fileEnd_ += size;
    return kNoErr;
}

// Joins the run with free neighbours on both sides, so that Allocate sees one large run and not
// several small ones. With 100+50 and 200+100 free, releasing 150+50 first absorbs the run at 200,
// then extends the one at 100 to 100+200. The caller must own the run; an overlap is not detected.
void CCmFile::Release(uint64_t offset, uint64_t size)
{
    if (size == 0) return;
    auto next = free_.lower_bound(offset);
    if (next != free_.end() && offset + size == next->first) {
        size += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            prev->second += size;
            return;
        }
    }
    free_[offset] = size;
}

// The entry gives up its extent; the committed table may still need it until the next commit.
void CCmFile::Drop(Entry &e)
{
    // Space taken since the last commit is unknown to the table on disk and can be reused at once.
    if (e.allocated > 0) {
        if (e.committed) pending_.emplace_back(e.offset, e.allocated);
        else Release(e.offset, e.allocated);
    }
    // The used flag is left alone: FreeEntry clears it, while AllocateEntry goes on to give the
    // entry new space.
    e.offset = 0;
    e.size = e.allocated = 0;
    e.committed = false;
}

long CCmFile::ZeroFill(uint64_t offset, uint64_t size)
{
    static const std::vector<uint8_t> zeros(65536, 0);
    while (size > 0) {
        uint64_t n = std::min<uint64_t>(size, zeros.size());
        if (long code = WriteAt(offset, zeros.data(), n)) return code;
        offset += n;
        size -= n;
    }
    return kNoErr;
}

// Moves an entry that the committed table points at to fresh space before it is written.
long CCmFile::MakeFresh(Entry &e, bool keepContents)
{
    // Nothing to do for an entry that already has space of its own, so only the first write after
    // a commit pays for the move.
    if (!e.committed || e.allocated == 0) return kNoErr;
    uint64_t offset = 0;
    if (long code = Allocate(e.size, offset)) return code;
    if (keepContents && e.size > 0) {
        std::vector<uint8_t> buffer;
        // Copies in pieces of at most 1 MiB, as an entry may be as large as 64 MiB.
        try {
            buffer.resize(std::min<uint64_t>(e.size, 1u << 20));
        } catch (const std::bad_alloc &) {
            Release(offset, e.size);
            return kErrMemory;
        }
        for (uint64_t done = 0; done < e.size;) {
            uint64_t n = std::min<uint64_t>(e.size - done, buffer.size());
            long code = ReadAt(e.offset + done, buffer.data(), n);
            if (code == kNoErr) code = WriteAt(offset + done, buffer.data(), n);
            if (code != kNoErr) {
                Release(offset, e.size);
                return code;
            }
            done += n;
        }
    }
    // The entry switches over only after the whole copy has succeeded; on the failures above it
    // keeps its old extent and contents. The new extent is exactly e.size long, so unused room at
    // the old one's end is not carried over.
    pending_.emplace_back(e.offset, e.allocated);
    e.offset = offset;
    e.allocated = e.size;
    e.committed = false;
    dirty_ = true;
    return kNoErr;
}

long CCmFile::ReadAt(uint64_t offset, void *buffer, uint64_t count) const
{
    return PReadAll(fd_, offset, buffer, count);
}

long CCmFile::WriteAt(uint64_t offset, const void *buffer, uint64_t count)
{
    return PWriteAll(fd_, offset, buffer, count);
}

// Shared gate for the calls that change entries. It only limits n to the permitted range; whether
// entry n exists is left to the caller, because UseEntry may create it.
long CCmFile::CheckWritable(unsigned long n) const
{
    if (!IsOpen()) return kErrState;
    if (!writable_) return kErrAccess;
    if (n >= kMaxEntries) return kErrBadData;
    return kNoErr;
}

uint8_t CCmFile::EntryIsUsed(unsigned long n) const
{
    return (n < entries_.size() && entries_[n].used) ? 1 : 0;
}

unsigned long CCmFile::EntrySize(unsigned long n) const
{
    return (n < entries_.size() && entries_[n].used) ? entries_[n].size : 0;
}

long CCmFile::UseEntry(unsigned long n)
{
    if (long code = CheckWritable(n)) return code;
    // The table grows up to n, and the entries in between exist but are not in use: using 5 in a
    // table of two adds 2, 3 and 4 as free entries.
    if (n >= entries_.size()) entries_.resize(n + 1);
    if (!entries_[n].used) {
        entries_[n].used = true;
        dirty_ = true;
    }
    return kNoErr;
}

// Takes the first gap, or a new number at the end when there is none. With all 65536 in use it
// gives kErrDiskFull and leaves n alone.
long CCmFile::UseFreeEntry(unsigned long &n)
{
    if (long code = CheckWritable(0)) return code;
    size_t i = 0;
    while (i < entries_.size() && entries_[i].used) ++i;
    if (i >= kMaxEntries) return kErrDiskFull;
    n = i;
    return UseEntry(n);
}

long CCmFile::FreeEntry(unsigned long n)
{
    if (long code = CheckWritable(n)) return code;
    // Freeing an entry that is free or was never made succeeds and does not mark the table as
    // changed.
    if (n >= entries_.size() || !entries_[n].used) return kNoErr;
    Drop(entries_[n]);
    entries_[n].used = false;
    dirty_ = true;
    return kNoErr;
}

// Either resizes within the entry's own uncommitted space or drops the old extent and takes a new
// one. In the second case the old contents are not carried over; size 0 leaves the entry in use
// without space.
long CCmFile::AllocateEntry(unsigned long n, unsigned long size)
{
    if (long code = CheckWritable(n)) return code;
    if (n >= entries_.size() || !entries_[n].used) return kErrBadData;
    if (size > kMaxEntrySize) return kErrBadData;
    Entry &e = entries_[n];
    dirty_ = true;
    if (!e.committed && e.allocated >= size && size > 0) {
        // Shrinking fresh space in place; the tail comes back at rebuild.
        if (size > e.size)
            if (long code = ZeroFill(e.offset + e.size, size - e.size)) return code;
        e.size = uint32_t(size);
        return kNoErr;
    }
    Drop(e);
    if (size == 0) return kNoErr;
    uint64_t offset = 0;
    // Must be worked out before Allocate changes free_. If no free run is large enough the file
    // grows, and the new part already reads as zeros; a reused run has to be cleared.
    bool grows = free_.empty() || std::none_of(free_.begin(), free_.end(),
                                               [&](const auto &g) { return g.second >= size; });
    if (long code = Allocate(size, offset)) return code;
    if (!grows)
        if (long code = ZeroFill(offset, size)) {
            Release(offset, size);
            return code;
        }
    e.offset = offset;
    e.size = e.allocated = uint32_t(size);
    return kNoErr;
}

long CCmFile::ReadRange(unsigned long n, uint8_t *buffer, unsigned long offset, unsigned long count)
{
    if (!IsOpen()) return kErrState;
    if (n >= entries_.size() || !entries_[n].used) return kErrBadData;
    const Entry &e = entries_[n];
    // Written without offset + count, which could wrap. For an entry of 10 bytes, offset 8 with
    // count 2 passes and count 3 does not; offset 10 with count 0 is allowed.
    if (offset > e.size || count > e.size - offset) return kErrBadData;
    if (count == 0) return kNoErr;
    return ReadAt(e.offset + offset, buffer, count);
}

long CCmFile::WriteRange(unsigned long n, const uint8_t *buffer, unsigned long offset, unsigned long count)
{
    if (long code = CheckWritable(n)) return code;
    if (n >= entries_.size() || !entries_[n].used) return kErrBadData;
    Entry &e = entries_[n];
    if (offset > e.size || count > e.size - offset) return kErrBadData;
    if (count == 0) return kNoErr;
    // When every byte is about to be replaced, MakeFresh can skip copying the old ones.
    bool whole = offset == 0 && count == e.size;
    if (long code = MakeFresh(e, !whole)) return code;
    dirty_ = true;
    return WriteAt(e.offset + offset, buffer, count);
}

// EntrySize gives 0 for an entry not in use, so the block is brought to size 0 before ReadRange
// reports the error.
long CCmFile::ReadEntry(unsigned long n, CMemBlock &block)
{
    unsigned long size = EntrySize(n);
    if (block.Size() != size)
        if (long code = block.Resize(size, false)) return code;
    return ReadRange(n, block.Data(), 0, size);
}

// An entry that already has the right size skips AllocateEntry; WriteRange then moves it off the
// committed extent if needed. An entry not in use is refused on either path.
long CCmFile::WriteEntry(unsigned long n, const CMemBlock &block)
{
    if (EntrySize(n) != block.Size())
        if (long code = AllocateEntry(n, block.Size())) return code;
    return WriteRange(n, block.Data(), 0, block.Size());
}

long CCmFile::ReadEntry_(unsigned long n, CMemBlock &block)
{
    if (!IsOpen()) return kErrState;
    if (n >= entries_.size() || !entries_[n].used) return kErrBadData;
    unsigned long size = EntrySize(n);
    size_t header = block.HeaderSize();
    // Without this check size - header would wrap to a huge number.
    if (size < header) return kErrBadData;
    if (block.Size() != size - header)
        if (long code = block.Resize(size - header, false)) return code;
    // One read fills both parts, which relies on the block's bytes following its header area
    // directly.
    return ReadRange(n, block.HeaderArea(), 0, size);
}

long CCmFile::WriteEntry_(unsigned long n, const CMemBlock &block)
{
    unsigned long size = block.HeaderSize() + block.Size();
    if (EntrySize(n) != size)
        if (long code = AllocateEntry(n, size)) return code;
    return WriteRange(n, block.HeaderArea(), 0, size);
}

long CCmFile::ReadEntryPartial(unsigned long n, CMemBlock &block, unsigned long offset, unsigned long count)
{
    if (!IsOpen()) return kErrState;
    if (n >= entries_.size() || !entries_[n].used) return kErrBadData;
    const Entry &e = entries_[n];
    // Checked here as well as in ReadRange, so that a bad range does not grow the block first.
    if (offset > e.size || count > e.size - offset) return kErrBadData;
    if (block.Size() < count)
        if (long code = block.Resize(count, true)) return code;
    return ReadRange(n, block.Data(), offset, count);
}

// offset applies to the entry only; the bytes are taken from the start of the block. The entry is
// not made longer.
long CCmFile::WriteEntryPartial(unsigned long n, const CMemBlock &block, unsigned long offset, unsigned long count)
{
    if (block.Size() < count) return kErrBadData;
    return WriteRange(n, block.Data(), offset, count);
}

long CCmFile::WriteEntryPartial(unsigned long n, const void *bytes, unsigned long offset, unsigned long count)
{
    // A null pointer is accepted only with count 0, where nothing is read from it.
    if (!bytes && count > 0) return kErrGeneric;
    return WriteRange(n, static_cast<const uint8_t *>(bytes), offset, count);
}

long CCmFile::GetInfo(SInfo &info) const
{
    if (!IsOpen()) return kErrState;
    info = SInfo();
    info.version = kVersion;
    // Counts free entries too, so it can be larger than usedCount.
    info.entryCount = uint32_t(entries_.size());
    info.usedCount = uint32_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry &e) { return e.used; }));
    info.fileSize = fileEnd_;
    std::memcpy(info.creator, creator_, 4);
    std::memcpy(info.type, type_, 4);
    return kNoErr;
}

// Copies the used entries back to back into a new file, followed by the table. Entries of 100, 0
// and 50 bytes put the first at 128, the third at 228 and the table at 278. Gaps and unused tails
// are not copied.
long CCmFile::Rebuild(const char *, long bufferSize)
{
    long reopen = 0;
    if (IsOpen()) {
        reopen = writable_ ? 3 : 1;
        // Closing commits pending changes first, so the copy below reads the current contents from
        // disk.
        if (long code = Close()) return code;
    }
    long code = kNoErr;
    {
        // A second, read-only object serves as the source. The inner scope closes it before the
        // file is opened again at the end.
        CCmFile source(path_);
        if ((code = source.Open(1)) != kNoErr) return code;

        // Trailing free entries carry nothing; every used one keeps its number.
        size_t count = source.entries_.size();
        while (count > 0 && !source.entries_[count - 1].used) --count;

        std::string tmp;
        int fd = MakeSibling(path_, tmp);
        if (fd < 0) return OpenError(errno);
        struct stat st {};
        // The copy takes over the old file's permission bits, which the rename would otherwise
        // lose.
        if (fstat(source.fd_, &st) == 0) fchmod(fd, st.st_mode & 07777);

        // The caller's size is held between 4 KiB and 16 MiB, so zero or a negative value still
        // gives a working buffer.
        std::vector<uint8_t> buffer(size_t(std::clamp<long>(bufferSize, 4096, 1 << 24)));
        std::vector<uint8_t> table(count * kRecordSize);
        uint64_t at = kHeaderSize;
        for (size_t i = 0; i < count && code == kNoErr; ++i) {
            const Entry &e = source.entries_[i];
            uint8_t *r = table.data() + i * kRecordSize;
            Put32(r + 16, e.used ? 1 : 0);
            // The record keeps offset, size and allocated at zero, as ReadTable requires of an
            // entry without space.
            if (!e.used || e.size == 0) continue;
            Put64(r, at);
            Put32(r + 8, e.size);
            Put32(r + 12, e.size);
            for (uint64_t done = 0; done < e.size && code == kNoErr;) {
                uint64_t n = std::min<uint64_t>(e.size - done, buffer.size());
                code = source.ReadAt(e.offset + done, buffer.data(), n);
                if (code == kNoErr) code = PWriteAll(fd, at + done, buffer.data(), n);
                done += n;
            }
            at += e.size;
        }
        if (code == kNoErr && !table.empty()) code = PWriteAll(fd, at, table.data(), table.size());
        if (code == kNoErr) {
            uint8_t header[kHeaderSize] = {};
            std::memcpy(header, kMagic, 4);
            Put32(header + 4, kVersion);
            std::memcpy(header + 8, source.creator_, 4);
            std::memcpy(header + 12, source.type_, 4);
            // Starts again at generation 1 with a single slot: nobody opens the copy under its
            // final name until it is complete.
            EncodeSlot(header + kSlotOffset[0], 1, table.empty() ? kHeaderSize : at, uint32_t(table.size()),
                       uint32_t(count), Crc32(table.data(), table.size()));
            code = PWriteAll(fd, 0, header, kHeaderSize);
        }
        // The contents must be on disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        if (code == kNoErr) code = Sync(fd);
        close(fd);
        if (code == kNoErr && rename(tmp.c_str(), path_.c_str()) != 0) code = WriteError(errno);
        if (code != kNoErr) unlink(tmp.c_str());
        else SyncFolder(path_);
    }
    // Opens whichever file now has the name: the compacted one, or the old one if the copy failed.
    // An error from the copy takes precedence over one from opening.
    if (reopen) {
        long again = Open(reopen);
        if (code == kNoErr) code = again;
    }
    return code;
}
