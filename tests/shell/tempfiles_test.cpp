// The temporary-file table: its stored header and the deletion of listed files at shut-down.
#include "shell/CTempFileTable.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Stores the high byte first, whatever the machine's own order: 276 becomes 0, 0, 1, 20.
void PutBE32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Each of the upper bytes is widened before its shift, as a byte of 128 or more shifted by 24
// would not fit a signed int.
uint32_t GetBE32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

TEST(TempFiles, ListedFilesGoAndOthersStay)
{
    // The process id keeps runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("vorn_tempfiles_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char *name : {"page0.shp", "page1.shp", "keep.shp"}) std::ofstream(dir / name) << "x";

    CTempFileTable *table = nullptr;
    ASSERT_EQ(CreateTempFileTable(table), kNoErr);
    ASSERT_NE(table, nullptr);
    CFileSp made;
    ASSERT_EQ(CFile::MakeTemporarySpec(made), kNoErr);
    // The file is written here so that its absence after the deletion proves something.
    std::ofstream(made.PosixPath()) << "temporary";
    // gone.shp is never created. It stands between two real files, so page1.shp disappearing shows
    // that a missing file doesn't end the pass.
    for (const fs::path &p : {dir / "page0.shp", dir / "gone.shp", dir / "page1.shp"})
        ASSERT_EQ(AddTempFile(table, CFileSp(p.string())), kNoErr);
    ASSERT_EQ(AddTempFile(table, made), kNoErr);
    EXPECT_EQ(table->Count(), 4u);

    // The pointer is passed by reference and comes back null, which makes the second call below a
    // call on no table.
    DeleteTempFiles(table);
    EXPECT_EQ(table, nullptr);
    EXPECT_FALSE(fs::exists(dir / "page0.shp"));
    EXPECT_FALSE(fs::exists(dir / "page1.shp"));
    EXPECT_FALSE(fs::exists(made.PosixPath()));
    EXPECT_TRUE(fs::exists(dir / "keep.shp"));
    EXPECT_EQ(AddTempFile(nullptr, made), kErrState);
    DeleteTempFiles(table);  // nothing left to do
    fs::remove_all(dir);
}

TEST(TempFiles, StoredHeaderRoundTripsAndBadOnesAreRefused)
{
    CTempFileTable *table = nullptr;
    ASSERT_EQ(CreateTempFileTable(table), kNoErr);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(AddTempFile(table, CFileSp("/tmp/t" + std::to_string(i))), kNoErr);

    uint8_t header[32] = {};
    EXPECT_EQ(TempTableStorage(table, kStorageSave, header), 1);
    EXPECT_EQ(GetBE32(header), uint32_t(sizeof(CFileSp)));
    // At least 5, not exactly 5, because the table may reserve room ahead of use.
    EXPECT_GE(GetBE32(header + 4), 5u);
    EXPECT_EQ(GetBE32(header + 12), 5u);
    uint32_t size = 0;
    EXPECT_EQ(TempTableStorage(table, kStorageHeaderSize, &size), 1);
    EXPECT_EQ(size, 32u);

    // Each row breaks one rule only: the first has room enough (8 for 5) but a foreign element
    // size, the second the right size but room for 4 where 5 are used.
    struct Case { const char *what; uint32_t elementSize, allocated, count; } bad[] = {
        {"the 32-bit element size", 276, 8, 5},
        {"fewer allocated than used", uint32_t(sizeof(CFileSp)), 4, 5},
    };
    for (const Case &c : bad) {
        uint8_t h[32] = {};
        PutBE32(h, c.elementSize);
        PutBE32(h + 4, c.allocated);
        PutBE32(h + 8, 4);
        PutBE32(h + 12, c.count);
        // Cleared each time, or the error left by the first row would satisfy the check in the
        // second.
        table->SetStatus(0);
        EXPECT_EQ(TempTableStorage(table, kStorageRestore, h), 0) << c.what;
        EXPECT_EQ(table->Status(), kErrEmpty) << c.what;
    }
    // The header saved earlier is still accepted after two refusals, and the fifth path is still
    // readable at index 4.
    EXPECT_EQ(TempTableStorage(table, kStorageRestore, header), 1);
    EXPECT_EQ(table->Count(), 5u);
    EXPECT_STREQ((*table)[4].Text(), "/tmp/t4");
    EXPECT_EQ(TempTableStorage(table, 3, nullptr), 0);
    // A plain delete, since DeleteTempFiles would go after the /tmp paths listed above, which this
    // test never created.
    delete table;
}
