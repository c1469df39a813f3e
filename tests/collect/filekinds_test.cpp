// File kinds by extension, the date key, and file facts of missing files.
#include "collect/FileKinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Turns Unix seconds into 100 ns ticks counted from 1601. The offset is added while still signed,
// so dates before 1970 but after 1601 convert too.
uint64_t FileTimeOf(int64_t unixSeconds) { return uint64_t(unixSeconds + 11644473600LL) * 10000000ULL; }

TEST(FileKinds, ExtensionMustBeDotAndThreeLettersOfTheLastComponent)
{
    // A row's ext can match the end of its path and still want 0: "x.sh" ends in ".sh", but two
    // letters are too few.
    struct Case {
        const char *path;
        const char *ext;
        uint8_t want;
    } cases[] = {
        {"C:\\my.shows\\slide", ".shw", 0}, // dot in a folder
        {"C:\\a\\b.SHP", ".shp", 1},
        {"/pics/x.avi ", ".avi", 0},        // trailing blank
        {"x.AVI", ".avi", 1},
        {"x.Avi", ".avi", 1},
        {"x.avi2", ".avi", 0},
        {"x.jpeg", ".jpe", 0},
        {"x.sh", ".sh", 0},
        {"show.shw.bak", ".shw", 0},
        {"SLIDE.SHW", ".shw", 1},
        {"", ".shw", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(HasExtension(CFileSp(c.path), c.ext), c.want) << c.path;
    EXPECT_EQ(IsShowFile(CFileSp("a.shw")), 1);
    EXPECT_EQ(IsStandAloneShowFile(CFileSp("a.SAS")), 1);
    EXPECT_EQ(IsShowPageFile(CFileSp("a.shw")), 0);
    EXPECT_EQ(IsMovieFile(CFileSp("a/b.c/d.avi")), 1);
    EXPECT_EQ(IsMovieLink(nullptr), 0);
}

TEST(FileKinds, DateKeyCountsBackFrom1904)
{
    // These ticks are 1904-01-01, the key's zero point.
    EXPECT_EQ(FileDateKey(95616288000000000ULL), 0);
    // The key is the seconds since 1904 negated in 32 bits: 4294967296 - 3029529600 = 1265437696.
    // A later date therefore gets a smaller key, as the 1998 row shows.
    EXPECT_EQ(FileDateKey(FileTimeOf(946684800)), 1265437696);   // 2000-01-01
    EXPECT_EQ(FileDateKey(FileTimeOf(897091200)), 1315031296);   // 1998-06-06
    // 9999999 ticks are one short of a second, and the key drops the fraction.
    EXPECT_EQ(FileDateKey(FileTimeOf(946684800) + 9999999), FileDateKey(FileTimeOf(946684800)));
}

TEST(FileKinds, QueryFileInfoOfMissingFileIsZeroedAndFails)
{
    CFileInfoRecord info;
    // A nonzero start value proves that the failing query clears the record.
    info.sizeLow = 77;
    EXPECT_EQ(QueryFileInfo(CFileSp("/nonexistent/vorn/none.png"), info), -43);
    EXPECT_EQ(info.sizeLow, 0u);
    EXPECT_EQ(info.LastWrite(), 0u);

    auto path = std::filesystem::temp_directory_path() / ("vorn_kinds_" + std::to_string(getpid()));
    // The temporary stream closes at the end of this statement, so all 1023 bytes are written
    // before the query.
    std::ofstream(path) << std::string(1023, 'x');
    ASSERT_EQ(QueryFileInfo(CFileSp(path.string()), info), 0);
    EXPECT_EQ(info.Size(), 1023u);
    EXPECT_EQ(info.sizeLow >> 10, 0u);   // shown as 0 KB
    EXPECT_NE(info.LastWrite(), 0u);
    std::filesystem::remove(path);
    EXPECT_EQ(ReturnZero(&info), 0);
}

} // namespace
