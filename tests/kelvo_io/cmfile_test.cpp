/*
 * Checks a container file of numbered entries: what it stores, what it refuses and what survives a
 * crash. Tests build a file, often with MakePage, reopen it and compare entries with Pattern bytes
 * made from the same length and seed. Open(3) permits changes and Open(1) only reading; changes
 * take effect on disk at Close. Other helpers edit the raw file, where two 32-byte header slots at
 * 64 and 96 each hold a sequence number, the table's offset and length, the entry count and two
 * checksums. The slot with the higher number is the live one.
 */
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CCmFile.h"
#include "kelvo/io/CFileSp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The term i >> 8 keeps the bytes from repeating every 256, since 7 * 256 is 0 in a byte. With
// seed 1, index 0 gives 1 and index 256 gives 2, so data displaced by a whole 256 bytes is
// noticed.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 8));
    return v;
}

// The first header bytes go into the area in front of the data and the rest become the data; one
// copy fills both because they lie next to each other. header must not exceed the number of bytes,
// or the subtraction wraps.
CMemBlock Block(const std::vector<uint8_t> &bytes, size_t header = 0)
{
    CMemBlock b(CMemPool::Data(), bytes.size() - header, header);
    std::memcpy(b.HeaderArea(), bytes.data(), bytes.size());
    return b;
}

// Leaves out the header area, so it suits blocks read with ReadEntry.
std::vector<uint8_t> Bytes(const CMemBlock &b) { return {b.Data(), b.Data() + b.Size()}; }

std::vector<uint8_t> Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Spill(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Computed here and not taken from the library, so that edited files get checksums that do not
// depend on the code under test.
uint32_t Crc(const uint8_t *p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// The file's numbers are little-endian; these helpers assemble them byte by byte, so neither
// alignment nor the machine's byte order matters.
uint32_t Get32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Get64(const uint8_t *p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
void Put32(uint8_t *p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put64(uint8_t *p, uint64_t v) { Put32(p, uint32_t(v)); Put32(p + 4, uint32_t(v >> 32)); }

// The live header slot of a file, as docs/formats/cmfile.md lays it out.
size_t LiveSlot(const std::vector<uint8_t> &f) { return Get64(&f[64]) > Get64(&f[96]) ? 64 : 96; }

// Lets a test edit the live table as a hostile writer would, keeping every checksum right.
void EditTable(const std::string &path, const std::function<void(std::vector<uint8_t> &, uint8_t *table)> &edit)
{
    std::vector<uint8_t> f = Slurp(path);
    size_t s = LiveSlot(f);
    uint64_t at = Get64(&f[s + 8]);
    uint32_t bytes = Get32(&f[s + 16]);
    // The callback gets a pointer into f, so it may change bytes but must not resize the vector.
    edit(f, &f[at]);
    // The table checksum comes first because it lies at slot offset 24, inside the 28 bytes that
    // the slot checksum covers. In the other order the slot checksum would be stale.
    Put32(&f[s + 24], Crc(&f[at], bytes));
    Put32(&f[s + 28], Crc(&f[s], 28));
    Spill(path, f);
}

// Gives each test a new folder of its own and removes it with its contents afterwards, so files
// from one test cannot affect another.
class CmFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/cmfile_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/page.shp";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A page-shaped file: 0..63 reserved, a header blob in 0, items at 64.. of the given sizes.
    void MakePage(const std::vector<size_t> &items)
    {
        CCmFile f(path_);
        ASSERT_EQ(f.Create("VORN", "Oshp"), kNoErr);
        ASSERT_EQ(f.Open(3), kNoErr);
        // Claiming 0..63 first makes UseFreeEntry hand out 64 next, since it picks the lowest free
        // number.
        for (unsigned long n = 0; n < 64; ++n) ASSERT_EQ(f.UseEntry(n), kNoErr);
        ASSERT_EQ(f.WriteEntry(0, Block(Pattern(80, 1))), kNoErr);
        for (size_t i = 0; i < items.size(); ++i) {
            unsigned long n = 0;
            ASSERT_EQ(f.UseFreeEntry(n), kNoErr);
            ASSERT_EQ(n, 64 + i);
            ASSERT_EQ(f.AllocateEntry(n, items[i]), kNoErr);
            // The entry number is the seed, so a test can rebuild the expected bytes, such as
            // Pattern(1000, 64) for a first item of 1000 bytes, and two mixed-up entries do not
            // match.
            ASSERT_EQ(f.WriteEntry(n, Block(Pattern(items[i], uint8_t(n)))), kNoErr);
        }
        ASSERT_EQ(f.Close(), kNoErr);
    }

    std::string dir_, path_;
};

TEST_F(CmFile, OpenMissingCreateAndInfo)
{
    CCmFile f{CFileSp(path_)};
    EXPECT_EQ(f.Open(3), kErrFileNotFound);
    ASSERT_EQ(f.Create("VORN", "Oshp"), kNoErr);
    // Create only writes the file; a separate Open is needed before entries can be used.
    EXPECT_FALSE(f.IsOpen());
    ASSERT_EQ(f.Open(3), kNoErr);
    CCmFile::SInfo info;
    ASSERT_EQ(f.GetInfo(info), kNoErr);
    EXPECT_EQ(info.entryCount, 0u);
    EXPECT_EQ(std::string(info.creator, 4), "VORN");
    EXPECT_EQ(std::string(info.type, 4), "Oshp");
    // Asking about numbers beyond the end of the table is allowed and answers unused, with size 0.
    EXPECT_EQ(f.EntryIsUsed(0), 0);
    EXPECT_EQ(f.EntrySize(5), 0u);
}

TEST_F(CmFile, ReservedEntriesAndFreeEntryChoice)
{
    MakePage({10, 20, 30});
    CCmFile f(path_);
    ASSERT_EQ(f.Open(3), kNoErr);
    for (unsigned long n = 0; n < 64; ++n) EXPECT_TRUE(f.EntryIsUsed(n)) << n;
    EXPECT_EQ(f.EntrySize(2), 0u);   // used but never written

    ASSERT_EQ(f.FreeEntry(65), kNoErr);
    EXPECT_EQ(f.EntryIsUsed(65), 0);
    EXPECT_EQ(f.EntrySize(65), 0u);
    unsigned long n = 0;
    ASSERT_EQ(f.UseFreeEntry(n), kNoErr);
    EXPECT_EQ(n, 65u);   // lowest free, reused
    ASSERT_EQ(f.UseFreeEntry(n), kNoErr);
    // 64, 65 and 66 are taken at this point, so the next number extends the table.
    EXPECT_EQ(n, 67u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(f.UseFreeEntry(n), kNoErr);
        EXPECT_GE(n, 64u);
    }
    CCmFile::SInfo info;
    ASSERT_EQ(f.GetInfo(info), kNoErr);
    // 200 further calls after 67 end at 267 with no gaps, so the table length and the used count
    // are both 268.
    EXPECT_EQ(info.entryCount, n + 1);
    EXPECT_EQ(info.usedCount, n + 1);
}

TEST_F(CmFile, WholeAndPartialEntriesPersist)
{
    MakePage({1000, 200000});
    CCmFile f(path_);
    ASSERT_EQ(f.Open(3), kNoErr);
    EXPECT_EQ(f.EntrySize(64), 1000u);
    EXPECT_EQ(f.EntrySize(65), 200000u);

    CMemBlock whole;
    ASSERT_EQ(f.ReadEntry(65, whole), kNoErr);
    EXPECT_EQ(Bytes(whole), Pattern(200000, 65));

    // The archive copies large items in 64 KB pieces into a block it reuses.
    CMemBlock piece(CMemPool::Data(), 65536);
    std::vector<uint8_t> joined;
    for (unsigned long at = 0; at < 200000; at += 65536) {
        // Three full pieces make 196608 bytes, so the last one is 3392. The block keeps its 65536
        // bytes, and only the first count of them belong to the current piece.
        unsigned long count = std::min<unsigned long>(65536, 200000 - at);
        ASSERT_EQ(f.ReadEntryPartial(65, piece, at, count), kNoErr);
        joined.insert(joined.end(), piece.Data(), piece.Data() + count);
    }
    EXPECT_EQ(joined, Pattern(200000, 65));

    const uint8_t head[16] = {0, 0, 0, 0, 0, 0, 0, 5};
    ASSERT_EQ(f.WriteEntryPartial(64, head, 0, 16), kNoErr);
    CMemBlock tail = Block(Pattern(100, 9));
    // 900 + 100 ends exactly at the entry's size, the furthest a partial write may reach.
    ASSERT_EQ(f.WriteEntryPartial(64, tail, 900, 100), kNoErr);
    ASSERT_EQ(f.Close(), kNoErr);

    // Reopening makes the checks below read what Close left on disk, not state kept by the open
    // object.
    ASSERT_EQ(f.Open(1), kNoErr);
    CMemBlock back;
    ASSERT_EQ(f.ReadEntry(64, back), kNoErr);
    std::vector<uint8_t> expect = Pattern(1000, 64);
    std::memcpy(expect.data(), head, 16);
    std::memcpy(expect.data() + 900, Pattern(100, 9).data(), 100);
    EXPECT_EQ(Bytes(back), expect);

    // The header-area form reads the same bytes: 16 in front, the rest as the block's bytes.
    CMemBlock withHeader(CMemPool::Data(), 0, 16);
    ASSERT_EQ(f.ReadEntry_(64, withHeader), kNoErr);
    // 1000 bytes less the 16 in the header area leave 984; the block came with no data bytes and
    // was grown by the read.
    ASSERT_EQ(withHeader.Size(), 984u);
    EXPECT_EQ(0, std::memcmp(withHeader.HeaderArea(), expect.data(), 1000));
}

TEST_F(CmFile, RangesAndLimitsAreRefused)
{
    MakePage({100});
    CCmFile f(path_);
    ASSERT_EQ(f.Open(3), kNoErr);
    CMemBlock b(CMemPool::Data(), 16);
    // Entry 64 holds 100 bytes. The cases end one byte too far, start past the end with nothing to
    // read, use an offset whose sum with the count wraps to 0x10 in 32 bits, and name entries that
    // are not in use.
    struct Case { unsigned long n, offset, count; } cases[] = {
        {64, 90, 11}, {64, 101, 0}, {64, 0xFFFFFFF0ul, 0x20}, {65, 0, 1}, {70000, 0, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(f.ReadEntryPartial(c.n, b, c.offset, c.count), kErrBadData) << c.n << " " << c.offset;
        // The source always holds at least count bytes, and the extra one keeps its pointer usable
        // when count is 0.
        EXPECT_EQ(f.WriteEntryPartial(c.n, Pattern(c.count > 100 ? 16 : c.count + 1, 0).data(), c.offset, c.count),
                  kErrBadData) << c.n << " " << c.offset;
    }
    // Numbers run from 0, so the limit itself is the first one refused.
    EXPECT_EQ(f.UseEntry(CCmFile::kMaxEntries), kErrBadData);
    EXPECT_EQ(f.AllocateEntry(64, CCmFile::kMaxEntrySize + 1ul), kErrBadData);
    EXPECT_EQ(f.AllocateEntry(70, 10), kErrBadData);   // not in use
    CMemBlock small(CMemPool::Data(), 0, 16);
    // Entry 2 is in use but empty, so it cannot fill the 16 header bytes.
    EXPECT_EQ(f.ReadEntry_(2, small), kErrBadData);     // shorter than the header area
    ASSERT_EQ(f.Close(), kNoErr);

    ASSERT_EQ(f.Open(1), kNoErr);
    // Opened for reading, the file answers changes with the access error and not the bad data
    // error.
    EXPECT_EQ(f.UseEntry(70), kErrAccess);
    EXPECT_EQ(f.WriteEntryPartial(64, Pattern(4, 0).data(), 0, 4), kErrAccess);
}

TEST_F(CmFile, RebuildCompactsAndKeepsNumbers)
{
    MakePage({5000, 70000, 3000, 90000});
    {
        CCmFile f(path_);
        ASSERT_EQ(f.Open(3), kNoErr);
        ASSERT_EQ(f.FreeEntry(65), kNoErr);
        ASSERT_EQ(f.FreeEntry(67), kNoErr);
        ASSERT_EQ(f.Close(), kNoErr);
    }
    // Measured after the entries were freed and the file closed, so the drop checked below is due
    // to Rebuild alone.
    auto before = fs::file_size(path_);
    CCmFile f(path_);
    ASSERT_EQ(f.Rebuild(nullptr, 0x40000), kNoErr);
    // The freed entries held 70000 + 90000 = 160000 bytes; the limit leaves room for changes in
    // the table and gaps.
    EXPECT_LT(fs::file_size(path_), before - 150000);
    ASSERT_EQ(f.Open(1), kNoErr);
    CCmFile::SInfo info;
    ASSERT_EQ(f.GetInfo(info), kNoErr);
    // 66 is the last entry in use, so the table ends at 67. Entry 65 stays as a free gap, because
    // closing it would renumber 66.
    EXPECT_EQ(info.entryCount, 67u);   // trailing free entries go
    EXPECT_EQ(std::string(info.type, 4), "Oshp");
    for (unsigned long n = 0; n < 64; ++n) EXPECT_TRUE(f.EntryIsUsed(n));
    EXPECT_FALSE(f.EntryIsUsed(65));
    CMemBlock b;
    ASSERT_EQ(f.ReadEntry(0, b), kNoErr);
    EXPECT_EQ(Bytes(b), Pattern(80, 1));
    ASSERT_EQ(f.ReadEntry(64, b), kNoErr);
    EXPECT_EQ(Bytes(b), Pattern(5000, 64));
    ASSERT_EQ(f.ReadEntry(66, b), kNoErr);
    EXPECT_EQ(Bytes(b), Pattern(3000, 66));
    // Rebuild may not leave any working file behind in the folder.
    for (const auto &e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "page.shp");
}

TEST_F(CmFile, CrashBeforeCloseLeavesTheOldFile)
{
    MakePage({4000, 4000});
    std::string crashed = dir_ + "/crashed.shp";
    {
        CCmFile f(path_);
        ASSERT_EQ(f.Open(3), kNoErr);
        // The steps up to the copy cover a partial write, a whole write of another size, a freed
        // entry and the reuse of its number. None may overwrite bytes that the last committed
        // table still refers to.
        ASSERT_EQ(f.WriteEntryPartial(64, Pattern(100, 200).data(), 50, 100), kNoErr);
        ASSERT_EQ(f.WriteEntry(65, Block(Pattern(9000, 3))), kNoErr);
        ASSERT_EQ(f.FreeEntry(0), kNoErr);
        unsigned long n = 0;
        // With 0 freed, the lowest free number is 0, so the new 500 bytes take the place of the
        // old header blob.
        ASSERT_EQ(f.UseFreeEntry(n), kNoErr);
        ASSERT_EQ(f.WriteEntry(n, Block(Pattern(500, 4))), kNoErr);
        fs::copy_file(path_, crashed);   // the disk as a crash here would leave it
        ASSERT_EQ(f.Close(), kNoErr);
    }
    // The copy was taken before Close, so it must still show the contents MakePage committed,
    // including the entry that was freed and reused.
    CCmFile old(crashed);
    ASSERT_EQ(old.Open(1), kNoErr);
    CMemBlock b;
    ASSERT_EQ(old.ReadEntry(64, b), kNoErr);
    EXPECT_EQ(Bytes(b), Pattern(4000, 64));
    ASSERT_EQ(old.ReadEntry(65, b), kNoErr);
    EXPECT_EQ(Bytes(b), Pattern(4000, 65));
    ASSERT_EQ(old.ReadEntry(0, b), kNoErr);
    EXPECT_EQ(Bytes(b), Pattern(80, 1));

    CCmFile now(path_);
    ASSERT_EQ(now.Open(1), kNoErr);
    EXPECT_EQ(now.EntrySize(65), 9000u);
    ASSERT_EQ(now.ReadEntry(0, b), kNoErr);
    EXPECT_EQ(Bytes(b), Pattern(500, 4));

    // A torn write of the newest slot falls back to the commit before it.
    std::vector<uint8_t> bytes = Slurp(path_);
    // The flipped bit lies in the sequence number, so the slot's checksum no longer matches and
    // the slot must not count, however high its number. Size 4000 below shows that the older
    // slot's table is still intact.
    bytes[LiveSlot(bytes) + 3] ^= 0x40;
    Spill(crashed, bytes);
    CCmFile torn(crashed);
    ASSERT_EQ(torn.Open(1), kNoErr);
    EXPECT_EQ(torn.EntrySize(65), 4000u);
}

TEST_F(CmFile, ResavingReusesSpace)
{
    MakePage({20000, 20000});
    uintmax_t settled = 0;
    // Each round is a full open, change and close, as space given up by one commit can only be
    // used again by a later one.
    for (int round = 0; round < 30; ++round) {
        CCmFile f(path_);
        ASSERT_EQ(f.Open(3), kNoErr);
        ASSERT_EQ(f.WriteEntry(0, Block(Pattern(80, uint8_t(round)))), kNoErr);
        ASSERT_EQ(f.WriteEntry(1, Block(Pattern(4004, uint8_t(round)))), kNoErr);
        ASSERT_EQ(f.WriteEntryPartial(64, Pattern(16, uint8_t(round)).data(), 100, 16), kNoErr);
        ASSERT_EQ(f.Close(), kNoErr);
        // The first rounds may still grow the file; from here on its size should hold steady.
        if (round == 3) settled = fs::file_size(path_);
    }
    // Rounds 4 to 29 rewrite at least 26 * 4084 = 106184 bytes, so without reuse the file would
    // grow far beyond the 8192 allowed.
    EXPECT_LE(fs::file_size(path_), settled + 8192);
    CCmFile f(path_);
    ASSERT_EQ(f.Open(1), kNoErr);
    CMemBlock b;
    ASSERT_EQ(f.ReadEntry(1, b), kNoErr);
    // 29 is the seed of the last round, so an older version of the entry would be noticed.
    EXPECT_EQ(Bytes(b), Pattern(4004, 29));
    ASSERT_EQ(f.ReadEntry(64, b), kNoErr);
    std::vector<uint8_t> expect = Pattern(20000, 64);
    std::memcpy(expect.data() + 100, Pattern(16, 29).data(), 16);
    EXPECT_EQ(Bytes(b), expect);
}

TEST_F(CmFile, DamagedFilesGiveBadData)
{
    MakePage({3000, 3000});
    const std::vector<uint8_t> good = Slurp(path_);
    const size_t tableAt = size_t(Get64(&good[LiveSlot(good) + 8]));
    // A table record is 24 bytes, with the offset at 0, the size at 8 and the flags at 16. Record
    // 64 is the first item written by MakePage.
    const size_t rec64 = tableAt + 64 * 24;
    using Edit = std::function<void(std::vector<uint8_t> &, uint8_t *)>;
    // Each case writes the file anew from good, so damage does not carry over. The edits made
    // through EditTable keep the checksums right, so Open has to find the fault in the values
    // themselves.
    struct Case { const char *what; std::function<void()> damage; } cases[] = {
        {"empty", [&] { Spill(path_, {}); }},
        {"short header", [&] { Spill(path_, {good.begin(), good.begin() + 100}); }},
        {"truncated table", [&] { Spill(path_, {good.begin(), good.end() - 30}); }},
        {"bad magic", [&] { auto f = good; f[0] = 'X'; Spill(path_, f); }},
        {"bad version", [&] { auto f = good; f[4] = 9; Spill(path_, f); }},
        {"table crc", [&] { auto f = good; f[rec64 + 8] ^= 1; Spill(path_, f); }},
        {"both slots torn", [&] { auto f = good; f[64] ^= 1; f[96] ^= 1; Spill(path_, f); }},
        {"entry past the end", [&] { Spill(path_, good); EditTable(path_, Edit([&](auto &, uint8_t *t) {
             // The entry is 3000 bytes long but now starts 100 bytes before the end of the file.
             Put64(t + 64 * 24, good.size() - 100); })); }},
        {"offset overflow", [&] { Spill(path_, good); EditTable(path_, Edit([&](auto &, uint8_t *t) {
             // The offset is 2^64 - 11, so adding the size of 3000 wraps to 2989. A check that
             // only compares the sum with the file size would let it pass.
             Put64(t + 64 * 24, ~uint64_t(0) - 10); })); }},
        {"overlap", [&] { Spill(path_, good); EditTable(path_, Edit([&](auto &, uint8_t *t) {
             // Entry 65 now starts 100 bytes into entry 64, although each of them alone lies
             // inside the file.
             Put64(t + 65 * 24, Get64(t + 64 * 24) + 100); })); }},
        {"size above allocated", [&] { Spill(path_, good); EditTable(path_, Edit([&](auto &, uint8_t *t) {
             // MakePage allocated 3000 bytes, so this is one more than the entry has room for.
             Put32(t + 64 * 24 + 8, 3001); })); }},
        {"free entry with extent", [&] { Spill(path_, good); EditTable(path_, Edit([&](auto &, uint8_t *t) {
             // Clearing the flags marks the entry free while its offset and size remain.
             Put32(t + 64 * 24 + 16, 0); })); }},
        {"unknown flags", [&] { Spill(path_, good); EditTable(path_, Edit([&](auto &, uint8_t *t) {
             Put32(t + 64 * 24 + 16, 3); })); }},
        {"count above limit", [&] { auto f = good; size_t s = LiveSlot(f);
             // Count and table length are raised together so that they agree with each other, and
             // the slot checksum is renewed afterwards.
             Put32(&f[s + 20], CCmFile::kMaxEntries + 1); Put32(&f[s + 16], (CCmFile::kMaxEntries + 1) * 24);
             Put32(&f[s + 28], Crc(&f[s], 28)); Spill(path_, f); }},
    };
    for (const Case &c : cases) {
        c.damage();
        CCmFile f(path_);
        EXPECT_EQ(f.Open(1), kErrBadData) << c.what;
        EXPECT_FALSE(f.IsOpen()) << c.what;
        EXPECT_EQ(f.Rebuild(), kErrBadData) << c.what;   // and the damaged file is left as it was
    }
    // The undamaged bytes must open again, which shows that the refusals above came from the
    // damage and not from the way the file was rewritten.
    Spill(path_, good);
    CCmFile f(path_);
    EXPECT_EQ(f.Open(1), kNoErr);
}

TEST_F(CmFile, RefusedOpen)
{
    if (geteuid() == 0) GTEST_SKIP() << "root is never refused";
    MakePage({});
    // Only the file loses its permissions; the folder keeps its own, so TearDown can still delete
    // it.
    chmod(path_.c_str(), 0);
    CCmFile f(path_);
    EXPECT_EQ(f.Open(1), kErrAccess);
    EXPECT_EQ(f.Open(3), kErrAccess);
}

TEST_F(CmFile, CreateInMissingFolder)
{
    CCmFile f(dir_ + "/no/such/page.shp");
    // Create does not make missing folders; it reports them with the same code as a missing file.
    EXPECT_EQ(f.Create("VORN", "Oshp"), kErrFileNotFound);
}

} // namespace
