/*
 * Checks how CFileSp keeps a path's text as given and turns it into a POSIX path only on request,
 * and that CFilePath holds the same spec with its text shared between copies. The mapping tests
 * depend on a static application folder that the fixture sets before each of them, since relative
 * texts are resolved against it. The last test takes specs through copy, assignment and move and
 * compares each result with the CFileSp it began from.
 */
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/io/CFilePath.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

// A member that owns memory, such as std::string, would break this and stop the build.
static_assert(std::is_trivially_copyable_v<CFileSp>);

class FileSpecMapping : public ::testing::Test {
protected:
    // This is static state, so it affects each CFileSp in the process and not just those of one
    // test.
    void SetUp() override { CFileSp::SetApplicationFolder("/opt/vorn"); }
    void TearDown() override { CFileSp::SetApplicationFolder(""); }
};

TEST_F(FileSpecMapping, TextsMapToPosixPaths)
{
    struct Case { const char *text, *posix; };
    // A leading "|" is dropped and the rest is relative, while a single leading "\" or "/" makes
    // the path absolute. Drive letters, network shares and colon-separated paths have no POSIX
    // form and give an empty string.
    for (Case c : {Case{"|ornaos|fav0.shp", "/opt/vorn/ornaos/fav0.shp"},
                   {"ornaos\\data\\soundmgr.dat", "/opt/vorn/ornaos/data/soundmgr.dat"},
                   {"", "/opt/vorn"},
                   {"|", "/opt/vorn"},
                   {"/home/u/a b.jpg", "/home/u/a b.jpg"},
                   {"\\media\\x.wav", "/media/x.wav"},
                   {"shows/trip.shw", "/opt/vorn/shows/trip.shw"},
                   {"C:\\Shows\\a.jpg", ""},
                   {"c:/x", ""},
                   {"\\\\server\\share\\a", ""},
                   {"Disk:Pictures:a.jpg", ""}})
        EXPECT_EQ(CFileSp::ToPosix(c.text), c.posix) << c.text;
}

TEST_F(FileSpecMapping, SetKeepsTextAndRefusesWhatDoesNotFit)
{
    CFileSp s;
    EXPECT_EQ(s.Set("|ornaos|fav0.shp", 3, 7), kNoErr);
    EXPECT_STREQ(s.Text(), "|ornaos|fav0.shp");
    EXPECT_EQ(s.volume, 3);
    EXPECT_EQ(s.directory, 7);
    // The text ends in a NUL that counts towards kPathBytes, so kPathBytes - 1 characters is the
    // longest that fits.
    EXPECT_EQ(s.Set(std::string(CFileSp::kPathBytes, 'a')), kErrBadData);
    EXPECT_TRUE(s.IsEmpty());   // never a cut path
    EXPECT_EQ(s.Set(std::string(CFileSp::kPathBytes - 1, 'a')), kNoErr);
}

TEST_F(FileSpecMapping, LeafNames)
{
    EXPECT_EQ(CFileSp::LeafOf("C:\\My Shows\\trip.shw"), "trip.shw");
    EXPECT_EQ(CFileSp::LeafOf("Disk:Folder:pic"), "pic");
    // The last separator of whichever kind ends the folder part, so mixed styles in one text still
    // work.
    EXPECT_EQ(CFileSp::LeafOf("a/b\\c"), "c");
    EXPECT_EQ(CFileSp::LeafOf("dir/"), "");
    CFileSp s("|ornaos|fav0.shp");
    ASSERT_EQ(s.SetLeafName("fav1.shp"), kNoErr);
    EXPECT_STREQ(s.Text(), "|ornaos|fav1.shp");
}

// Uses plain TEST so that the fixture's "/opt/vorn" is not in force here.
TEST(FileSpec, ApplicationFolderIsProgramFolder)
{
    std::string folder = CFileSp::ApplicationFolder();
    EXPECT_EQ(folder, std::string(VORN_BUILD_DIR) + "/tests");
    EXPECT_EQ(CFileSp("").ResolveDirectory(), kNoErr);
}

// The spec held by its size gives back exactly the file spec it took, refuses what a file spec refuses,
// and a copy outlives the one it came from (the copies share the text).
TEST(FilePath, KeepsWhatAFileSpecKeeps)
{
    // A drive path has no POSIX form, yet it must survive whole, along with the negative volume.
    const CFileSp spec("C:\\Shows\\TripMedia\\p7.jpg", -2, 0x01020304);
    CFilePath held(spec);
    EXPECT_EQ(held.Spec(), spec);
    EXPECT_TRUE(held == spec);
    EXPECT_EQ(held.LeafName(), "p7.jpg");
    EXPECT_EQ(held.volume, -2);

    std::vector<CFilePath> copies;
    {
        CFilePath first(spec);
        for (int i = 0; i < 3; ++i) copies.push_back(first);
        // Assigning to one holder must give it new text and leave the text its three copies share
        // untouched.
        first = CFileSp("/elsewhere.jpg");
        EXPECT_STREQ(first.Text(), "/elsewhere.jpg");
    }
    for (const CFilePath &c : copies) EXPECT_STREQ(c.Text(), spec.Text());
    CFilePath moved(std::move(copies[0]));
    EXPECT_STREQ(moved.Text(), spec.Text());
    // The moved-from holder is still used, so it must read as an empty spec and not merely be fit
    // to destroy.
    EXPECT_TRUE(copies[0].IsEmpty());

    CFilePath longest;
    EXPECT_EQ(longest.Set(std::string(CFileSp::kPathBytes - 1, 'a')), kNoErr);
    EXPECT_EQ(std::string(longest.Spec().Text()), std::string(CFileSp::kPathBytes - 1, 'a'));
    EXPECT_EQ(longest.Set(std::string(CFileSp::kPathBytes, 'a')), kErrBadData);
    EXPECT_TRUE(longest.IsEmpty());
    EXPECT_EQ(CFilePath().Spec(), CFileSp());
}
