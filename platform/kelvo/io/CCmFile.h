// The numbered-entry file: numbered, separately sized runs of bytes in one file (docs/formats/cmfile.md).
//
// The entry table lives in memory while the file is open and is committed at Close, into free space and
// behind a second header slot, so a crash leaves either the old table or the new one. Data written to an
// entry that the committed table still points at goes to fresh space first (copy on write), so the old
// table never sees half-new contents. One object is used by one thread at a time.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMemBlock;
class CDynParms;
struct CFileSp;

class CCmFile : public CBaseObject {
public:
    struct SInfo {
        uint32_t version = 0;
        uint32_t entryCount = 0;   // entries 0 .. entryCount - 1 exist; walks run up to it
        uint32_t usedCount = 0;
        uint64_t fileSize = 0;
        char creator[4] = {};
        char type[4] = {};
    };

    static constexpr uint32_t kMaxEntries = 65536;
    static constexpr uint32_t kMaxEntrySize = uint32_t(64) << 20;

    // Opens nothing.
    explicit CCmFile(const CFileSp &spec);
    explicit CCmFile(std::string posixPath);
    ~CCmFile() override;
    CCmFile(const CCmFile &) = delete;
    CCmFile &operator=(const CCmFile &) = delete;

    // Makes a new, empty file (replacing one of the same name); the table parameters are ignored.
    // The file is not left open.
    long Create(const CDynParms &tableHint, const char *creator, const char *type, long reserved = 0);
    long Create(const char *creator, const char *type);

    // permission 1 reads; 2 or 3 reads and writes. -43 missing, -54 refused, 2 damaged.
    long Open(long permission, long reserved = 0);
    // Commits the table when anything changed.
    long Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Writes a compacted copy beside the file and renames it into place; entry numbers and contents stay.
    // bufferSize is the copy buffer (0x40000 is what the archive passes). An open file is closed first
    // and opened again afterwards.
    long Rebuild(const char *unused = nullptr, long bufferSize = 0x40000);

    uint8_t EntryIsUsed(unsigned long n) const;
    long UseEntry(unsigned long n);
    // The lowest free entry, marked used.
    long UseFreeEntry(unsigned long &n);
    long FreeEntry(unsigned long n);
    // Gives a used entry exactly size bytes; its bytes read as zero until written.
    long AllocateEntry(unsigned long n, unsigned long size);
    // 0 for an entry not in use and for an empty one.
    unsigned long EntrySize(unsigned long n) const;

    // The whole entry as the block's bytes. Reading resizes the block; writing resizes the entry.
    long ReadEntry(unsigned long n, CMemBlock &block);
    long WriteEntry(unsigned long n, const CMemBlock &block);
    // The same for a block made with a header area: header area and bytes together form the entry.
    long ReadEntry_(unsigned long n, CMemBlock &block);
    long WriteEntry_(unsigned long n, const CMemBlock &block);
    // count bytes at offset inside the entry, to or from the start of the block; a range past the entry's
    // end gives 2. A block shorter than count is grown for a read.
    long ReadEntryPartial(unsigned long n, CMemBlock &block, unsigned long offset, unsigned long count);
    long WriteEntryPartial(unsigned long n, const CMemBlock &block, unsigned long offset, unsigned long count);
    long WriteEntryPartial(unsigned long n, const void *bytes, unsigned long offset, unsigned long count);

    long GetInfo(SInfo &info) const;

    const std::string &Path() const { return path_; }

private:
    struct Entry {
        uint64_t offset = 0;
        uint32_t size = 0;
        uint32_t allocated = 0;
        bool used = false;
        bool committed = false;   // the extent is the one the committed table points at
    };

    long ReadTable(int fd, uint64_t fileSize, std::vector<Entry> &entries, uint64_t &tableOffset,
                   uint32_t &tableBytes, int &slot, uint64_t &generation);
    long Commit();
    long Allocate(uint64_t size, uint64_t &offset);
    void Release(uint64_t offset, uint64_t size);
    void Drop(Entry &e);
    long ZeroFill(uint64_t offset, uint64_t size);
    long MakeFresh(Entry &e, bool keepContents);
    long ReadAt(uint64_t offset, void *buffer, uint64_t count) const;
    long WriteAt(uint64_t offset, const void *buffer, uint64_t count);
    long CheckWritable(unsigned long n) const;
    long ReadRange(unsigned long n, uint8_t *buffer, unsigned long offset, unsigned long count);
    long WriteRange(unsigned long n, const uint8_t *buffer, unsigned long offset, unsigned long count);
    void Reset();

    std::string path_;
    int fd_ = -1;
    bool writable_ = false;
    bool dirty_ = false;
    char creator_[4] = {}, type_[4] = {};
    std::vector<Entry> entries_;
    uint64_t fileEnd_ = 0;
    uint64_t tableOffset_ = 0;
    uint32_t tableBytes_ = 0;
    int slot_ = 0;
    uint64_t generation_ = 0;
    std::map<uint64_t, uint64_t> free_;                       // offset -> length, coalesced
    std::vector<std::pair<uint64_t, uint64_t>> pending_;      // freed after the next commit
};
