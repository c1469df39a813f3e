/*
 * Runs the path helpers over tables of paths and compares the resulting text, leaf or folder. The
 * tables mix backslash, slash, colon and bar as separators. Helpers that change a spec return 0
 * when they succeed, and the volume and directory numbers must come through them unchanged. The
 * last tests cover existence on disk and a fixed-width type name.
 */
#include "shell/CGetPutFile.h"
#include "shell/FileSpecHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct ExtensionCase {
    const char *path;
    const char *extension;
    const char *expected;
};

TEST(FileSpecHelpers, ReplaceExtensionOnlyLooksInsideTheLeafName)
{
    const ExtensionCase cases[] = {
        {"C:\\Shows\\Trip", ".shw", "C:\\Shows\\Trip.shw"},
        {"C:\\Shows\\Trip.sas", ".shw", "C:\\Shows\\Trip.shw"},
        {"C:\\My.Shows\\Trip", ".shw", "C:\\My.Shows\\Trip.shw"},   // a '.' in a folder name stays
        {"/home/u/my.shows/trip", ".sas", "/home/u/my.shows/trip.sas"},
        {"/home/u/my.shows/trip.tar.gz", ".shw", "/home/u/my.shows/trip.tar.shw"},
        {"Disk:Folder.x:Show", ".shw", "Disk:Folder.x:Show.shw"},
        {"|ornaos|fav.d|fav0", ".shp", "|ornaos|fav.d|fav0.shp"},
        {"trip.", ".shw", "trip.shw"},
        {"", ".shw", ".shw"},
    };
    for (const ExtensionCase &c : cases) {
        // Nonzero, unequal numbers show up a helper that resets or swaps the volume and directory.
        CFileSp spec(c.path, 3, 7);
        EXPECT_EQ(ReplaceExtension(spec, c.extension), 0) << c.path;
        EXPECT_STREQ(spec.Text(), c.expected) << c.path;
        EXPECT_EQ(spec.volume, 3);
        EXPECT_EQ(spec.directory, 7);
    }
}

TEST(FileSpecHelpers, ReplaceExtensionRefusesAPathThatWouldNotFit)
{
    // Adding the four characters of .shw to kPathBytes - 3 gives kPathBytes + 1, too long even
    // without a terminator.
    std::string longPath(CFileSp::kPathBytes - 3, 'a');
    CFileSp spec(longPath);
    EXPECT_NE(ReplaceExtension(spec, ".shw"), 0);
    // A refusal leaves the old path whole, not cut or half written.
    EXPECT_EQ(std::string(spec.Text()), longPath);
}

struct LeafCase {
    const char *path;
    const char *leaf;
    const char *folder;
};

TEST(FileSpecHelpers, LeafAndFolder)
{
    const LeafCase cases[] = {
        {"C:\\Shows\\Trip.shw", "Trip.shw", "C:\\Shows\\"},
        {"C:\\Shows\\", "", "C:\\Shows\\"},               // a path ending in a separator is its own folder
        {"/tmp/a.b/c.jpg", "c.jpg", "/tmp/a.b/"},
        {"Trip.shw", "Trip.shw", ""},                    // no folder: the program folder
        {"|ornaos|data|prompt.dat", "prompt.dat", "|ornaos|data|"},
    };
    for (const LeafCase &c : cases) {
        CFileSp spec(c.path, 1, 2);
        EXPECT_EQ(LeafName(spec), c.leaf) << c.path;
        CFileSp folder;
        EXPECT_EQ(FolderOfSpec(folder, spec), 0);
        EXPECT_STREQ(folder.Text(), c.folder) << c.path;
        EXPECT_EQ(folder.volume, 1);
        EXPECT_EQ(folder.directory, 2);
    }
    char small[5];
    // Five bytes hold four characters and the terminator, so Trip.shw is cut after Trip.
    LeafName(CFileSp("C:\\Shows\\Trip.shw"), small, sizeof small);
    EXPECT_STREQ(small, "Trip");
}

TEST(FileSpecHelpers, LeafReplacementSameSpecAndExistence)
{
    CFileSp target("C:\\Shows\\Trip.shw");
    EXPECT_EQ(ReplaceLeafName(target, CFileSp("/tmp/other/Holiday.sas")), 0);
    EXPECT_STREQ(target.Text(), "C:\\Shows\\Holiday.sas");
    EXPECT_EQ(SetLeafName(target, "page3.shp"), 0);
    EXPECT_STREQ(target.Text(), "C:\\Shows\\page3.shp");

    EXPECT_TRUE(SameFileSpec(CFileSp("a\\b", 1, 2), CFileSp("a\\b", 1, 2)));
    EXPECT_FALSE(SameFileSpec(CFileSp("a\\b", 1, 2), CFileSp("a\\B", 1, 2)));
    EXPECT_FALSE(SameFileSpec(CFileSp("a\\b", 1, 2), CFileSp("a\\b", 0, 2)));
    EXPECT_FALSE(SameFileSpec(CFileSp("a\\b", 1, 2), CFileSp("a\\b", 1, 0)));

    char tmpl[] = "/tmp/vorn-shell-exists-XXXXXX";
    // mkstemp creates the file as well as filling in its name, so the same path can be tested
    // present and then removed.
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(FileExists(CFileSp(tmpl)));
    std::remove(tmpl);
    EXPECT_FALSE(FileExists(CFileSp(tmpl)));
}

TEST(FileSpecHelpers, MakeTypeNameWritesEightCharacters)
{
    char out[9];
    // A guard in the ninth byte shows that no terminator is written, so callers must not treat the
    // eight characters as a C string.
    out[8] = '#';
    CGetPutFile::MakeTypeName(out, "Oshw", "shw");
    EXPECT_EQ(std::string(out, 9), "Oshw.shw#");
    // An extension that already has its dot does not get a second one.
    CGetPutFile::MakeTypeName(out, "Osas", ".sas");
    EXPECT_EQ(std::string(out, 9), "Osas.sas#");
}

} // namespace
