// Folder listing: byte order, Windows attribute bits, links to folders not followed, no directory change.
#include "os/CFolderWalk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh tree holding the cases List() must tell apart: plain files, a dot file,
// real folders, and links to a folder, to a file and to nothing.
class FolderWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two test programs running at once out of each other's tree. Tests
        // in one process share the path, so leftovers are removed before building.
        dir_ = fs::temp_directory_path() / ("vorn_walk_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        fs::create_directories(dir_ / "x.wav");   // a folder that looks like a sound
        for (const char *name : {"b.wav", "A.WAV", "x.y.wav", ".hidden", "e"})
            std::ofstream(dir_ / name) << "12345";
        std::ofstream(dir_ / "sub" / "inner.wav") << "1";
        fs::create_directory_symlink(dir_ / "sub", dir_ / "link");
        fs::create_symlink(dir_ / "b.wav", dir_ / "flink.wav");
        // "gone" is not created, so this link has no target: List() leaves it out and Facts()
        // reports it like a missing path.
        fs::create_symlink(dir_ / "gone", dir_ / "dangling");
        // 2001-09-09 01:46:40 UTC, 0.5 s
        struct timespec times[2] = {{1000000000, 500000000}, {1000000000, 500000000}};
        utimensat(AT_FDCWD, (dir_ / "b.wav").c_str(), times, 0);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Gives nullptr for a name that was not listed. The pointer refers into the vector, so it
    // holds only while the vector is unchanged.
    static const FolderEntry *Entry(const std::vector<FolderEntry> &entries, const std::string &name)
    {
        for (const FolderEntry &e : entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }

    fs::path dir_;
};

TEST_F(FolderWalk, ListsSortedWithWindowsAttributes)
{
    std::string before = fs::current_path().string();
    std::vector<FolderEntry> entries;
    ASSERT_EQ(CFolderWalk::List(dir_.string(), entries), 0);
    EXPECT_EQ(fs::current_path().string(), before);

    std::vector<std::string> names;
    for (const FolderEntry &e : entries)
        names.push_back(e.name);
    // Byte order puts '.' (0x2E) before 'A' (0x41) before 'b' (0x62), and "x.wav" before "x.y.wav"
    // because 'w' is below 'y'. "dangling", "." and ".." are absent, as is "inner.wav", since
    // subfolders are not entered.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "A.WAV", "b.wav", "e", "flink.wav", "link", "sub",
                                               "x.wav", "x.y.wav"}));

    struct Want {
        const char *name;
        uint32_t attributes;
        uint64_t size;
    };
    // A link to a file looks like its target, with size 5 and no link bit. A link to a folder
    // carries both bits, which is what makes IsEnterable() false below.
    const Want wants[] = {
        {".hidden", kAttrHidden, 5}, {"A.WAV", 0, 5},   {"b.wav", 0, 5},       {"flink.wav", 0, 5},
        {"link", kAttrFolder | kAttrLink, 0},           {"sub", kAttrFolder, 0}, {"x.wav", kAttrFolder, 0},
    };
    for (const Want &w : wants) {
        SCOPED_TRACE(w.name);
        const FolderEntry *e = Entry(entries, w.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->attributes, w.attributes);
        EXPECT_EQ(e->size, w.size);
    }
    EXPECT_TRUE(Entry(entries, "sub")->IsEnterable());
    EXPECT_TRUE(Entry(entries, "link")->IsFolder());
    EXPECT_FALSE(Entry(entries, "link")->IsEnterable());
    EXPECT_FALSE(Entry(entries, "b.wav")->IsFolder());
    // Times count 100 ns ticks from 1601, which lies 11644473600 s before 1970. The half second
    // adds 5000000 ticks, giving 126444736005000000.
    EXPECT_EQ(Entry(entries, "b.wav")->lastWriteTime, (1000000000ULL + 11644473600ULL) * 10000000ULL + 5000000ULL);
    EXPECT_NE(Entry(entries, "b.wav")->creationTime, 0u);
}

TEST_F(FolderWalk, ReadOnlyWhenWeCannotWrite)
{
    // Root passes the permission checks whatever the mode bits say, so nothing would be read-only.
    if (geteuid() == 0)
        GTEST_SKIP() << "root can write everything";
    fs::permissions(dir_ / "e", fs::perms::owner_read);
    fs::permissions(dir_ / "sub", fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<FolderEntry> entries;
    ASSERT_EQ(CFolderWalk::List(dir_.string(), entries), 0);
    EXPECT_EQ(Entry(entries, "e")->attributes, kAttrReadOnly);
    EXPECT_EQ(Entry(entries, "sub")->attributes, kAttrFolder | kAttrReadOnly);   // 17: not "exactly 16"
    // TearDown() must delete "inner.wav", which needs write permission on its folder.
    fs::permissions(dir_ / "sub", fs::perms::owner_all);
}

TEST_F(FolderWalk, FolderThatCannotBeListed)
{
    // Starts with one entry to show that a failed List() empties the vector instead of leaving old
    // entries.
    std::vector<FolderEntry> entries{FolderEntry{}};
    EXPECT_EQ(CFolderWalk::List((dir_ / "missing").string(), entries), 6);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(CFolderWalk::List((dir_ / "b.wav").string(), entries), 6);
}

TEST_F(FolderWalk, FactsOfOnePath)
{
    FileFacts facts;
    ASSERT_EQ(CFolderWalk::Facts((dir_ / "b.wav").string(), facts), 0);
    EXPECT_EQ(facts.size, 5u);
    EXPECT_EQ(facts.lastWriteTime, (1000000000ULL + 11644473600ULL) * 10000000ULL + 5000000ULL);
    // Facts() follows the link and describes "sub" itself, so the link bit that List() sets is
    // missing here.
    ASSERT_EQ(CFolderWalk::Facts((dir_ / "link").string(), facts), 0);
    EXPECT_EQ(facts.attributes, kAttrFolder);
    EXPECT_EQ(CFolderWalk::Facts((dir_ / "dangling").string(), facts), -43);
    EXPECT_EQ(CFolderWalk::Facts((dir_ / "nothing").string(), facts), -43);
}

TEST(FolderWalkNames, ExtensionAndJoin)
{
    struct Case {
        const char *name, *extension;
        bool want;
    };
    // The whole suffix must match, dot included, and letter case is ignored on both sides.
    // Non-ASCII characters earlier in the name do not disturb the match.
    const Case cases[] = {{"a.wav", ".wav", true}, {"b.WAV", ".wav", true}, {"c.wave", ".wav", false},
                          {"x.y.wav", ".wav", true}, {"wav", ".wav", false}, {"lib.so", ".so", true},
                          {"lib.SO", ".so", true}, {"é.wav", ".WAV", true}};
    for (const Case &c : cases)
        EXPECT_EQ(CFolderWalk::HasExtension(c.name, c.extension), c.want) << c.name;
    EXPECT_EQ(CFolderWalk::Join("/a/b", "c.wav"), "/a/b/c.wav");
    EXPECT_EQ(CFolderWalk::Join("/a/b/", "c.wav"), "/a/b/c.wav");
    // An empty folder adds no separator; "/c.wav" would point at the root.
    EXPECT_EQ(CFolderWalk::Join("", "c.wav"), "c.wav");
}

} // namespace
