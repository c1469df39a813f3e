/*
 * Runs CFile's operations on real files in each test's own folder and checks both the result codes
 * and what is left on disk. Failures are forced through CFile's static fault hook, which sees the
 * kind of operation, a path and the byte count, and can return an error code or change the count.
 * The hooks capture nothing, so FailNth and ShortRead take their settings from failOp and
 * failAfter, which must be set before the copy or save under test. A hook stays in force until it
 * is cleared, so the tests remove it before they look at the results.
 */
#include "io_fixture.h"

#include "kelvo/core/ResultCodes.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

using FileTest = IoFolder;

TEST_F(FileTest, ExistsCreateOpenAndRefusals)
{
    EXPECT_EQ(CFile::Exists(Spec("a")), kErrFileNotFound);
    // The object is made before its file exists: naming a file touches nothing, and a failed Open
    // leaves the object fit for Create.
    CFile f(Spec("a"));
    EXPECT_EQ(f.Open(CFile::kRead), kErrFileNotFound);
    ASSERT_EQ(f.Create("VORN", "Oshw"), kNoErr);
    EXPECT_EQ(CFile::Exists(Spec("a")), kNoErr);
    EXPECT_EQ(f.GetSize(), 0u);

    if (geteuid() != 0) {   // root ignores permissions
        Write("locked", "x");
        // With only the owner's read bit left, writing is refused with kErrAccess while reading
        // still works.
        std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_read);
        CFile locked(Spec("locked"));
        EXPECT_EQ(locked.Open(CFile::kWrite), kErrAccess);
        EXPECT_EQ(locked.Open(CFile::kRead), kNoErr);
        EXPECT_TRUE(CFile::IsLocked(Spec("locked")));
    }
    EXPECT_FALSE(CFile::IsLocked(Spec("a")));
    // A missing file counts as not locked, so IsLocked cannot tell whether a file exists.
    EXPECT_FALSE(CFile::IsLocked(Spec("missing")));
    EXPECT_FALSE(CFile::IsOnReadOnlyVolume(Spec("a")));
}

TEST_F(FileTest, ReadsGiveShortCountsAtEnd)
{
    Write("r", "hello");
    CFile f(Spec("r"));
    ASSERT_EQ(f.Open(CFile::kRead), kNoErr);
    char buf[16];
    // The count goes in as the bytes wanted and comes back as the bytes read. Of "hello", the
    // first read takes 3, the next asks for 16 and gets the 2 left, and the third gets 0. Each
    // returns kNoErr, so a caller must look at the count to notice the end.
    size_t n = 3;
    ASSERT_EQ(f.Read(buf, n), kNoErr);
    EXPECT_EQ(n, 3u);
    n = sizeof buf;
    ASSERT_EQ(f.Read(buf, n), kNoErr);
    EXPECT_EQ(std::string(buf, n), "lo");
    n = sizeof buf;
    ASSERT_EQ(f.Read(buf, n), kNoErr);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(f.SetPosition(1), kNoErr);
    n = 2;
    ASSERT_EQ(f.Read(buf, n), kNoErr);
    EXPECT_EQ(std::string(buf, n), "el");
}

TEST_F(FileTest, WriteThenReadBackAndDelete)
{
    CFile f(Spec("w"));
    ASSERT_EQ(f.Create(), kNoErr);
    ASSERT_EQ(f.Open(CFile::kReadWrite), kNoErr);
    size_t n = 4;
    ASSERT_EQ(f.Write("abcd", n), kNoErr);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(f.GetSize(), 4u);
    EXPECT_EQ(f.Delete(), kNoErr);
    EXPECT_EQ(CFile::Exists(Spec("w")), kErrFileNotFound);
    // Deleting twice is an error unless the caller passes kMissingIsFine.
    EXPECT_EQ(f.Delete(), kErrFileNotFound);
    EXPECT_EQ(f.Delete(CFile::kMissingIsFine), kNoErr);
}

TEST_F(FileTest, CreateDirectoryAcceptsExistingFolder)
{
    EXPECT_EQ(CFile::CreateDirectoryA(Spec("media")), kNoErr);
    // The folder was made on the line before, so this call finds it there and must still succeed.
    EXPECT_EQ(CFile::CreateDirectory(Spec("media")), kNoErr);
    EXPECT_EQ(Spec("media").ResolveDirectory(), kNoErr);
    Write("plain", "x");
    // A plain file is not accepted as a directory, and CreateDirectory fails rather than replace
    // it.
    EXPECT_EQ(Spec("plain").ResolveDirectory(), kErrFileNotFound);
    EXPECT_NE(CFile::CreateDirectory(Spec("plain")), kNoErr);
    uint64_t free = 0;
    // The path does not exist yet, so free space can be asked for before a file is first saved.
    EXPECT_EQ(CFile::FreeSpaceOnVolume(Spec("not-yet"), free), kNoErr);
    EXPECT_GT(free, 0u);
}

TEST(TemporarySpec, UniqueAcrossThreadsInPrivateFolder)
{
    constexpr int kThreads = 4, kEach = 200;
    // Each thread appends only to its own inner vector, and the outer one never changes size, so
    // no lock is needed. The sets are filled after the joins.
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                CFileSp s;
                ASSERT_EQ(CFile::MakeTemporarySpec(s), kNoErr);
                names[t].push_back(s.Text());
            }
        });
    for (auto &th : threads) th.join();
    std::set<std::string> all, stems;
    for (auto &v : names)
        for (auto &n : v) {
            all.insert(n);
            // Cuts at the first dot after the last slash, so "/d/x.tmp" gives "/d/x". A name
            // without a dot is kept whole, because substr accepts npos as its length.
            stems.insert(n.substr(0, n.find('.', n.rfind('/'))));   // unique even with the extension changed
        }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(stems.size(), all.size());
    auto folder = std::filesystem::path(*all.begin()).parent_path();
    auto perms = std::filesystem::status(folder).permissions();
    // The folder must exist by now with mode 0700, closed to group and others.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

namespace {
CFile::EOp failOp;
int failAfter;
// Lets failAfter operations of kind failOp through, then fails each later one. With failAfter at 1
// the first passes (1 becomes 0) and the second fails (0 becomes -1). The code is kErrRead even
// for a write, which shows that the hook's own code reaches the caller.
long FailNth(CFile::EOp op, const std::string &, size_t &)
{
    if (op != failOp) return 0;
    return --failAfter < 0 ? long(kErrRead) : 0L;
}
long ShortRead(CFile::EOp op, const std::string &, size_t &count)
{
    // Only reads are counted down, because the test on the left stops the decrement for other
    // operations. No error is returned, so the copy has to notice the missing bytes itself.
    if (op == CFile::EOp::kRead && --failAfter < 0) count = 0;   // the file seems to end early
    return 0;
}
long DiskFull(CFile::EOp op, const std::string &, size_t &) { return op == CFile::EOp::kWrite ? long(kErrDiskFull) : 0L; }
}

TEST_F(FileTest, CopyCopiesInStepsAndLeavesNoPartialFile)
{
    // 204807 bytes: large enough to need several steps, and odd, so that the last step is a
    // partial one.
    std::string big(200 * 1024 + 7, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31);
    Write("src", big);
    ASSERT_EQ(CFile::CopyFile(Spec("src"), Spec("dst")), kNoErr);
    EXPECT_EQ(Read("dst"), big);

    struct Case { CFile::FaultHook hook; CFile::EOp op; int after; long code; };
    // The failures come at the second read, the third write and the third read, when part of the
    // target may already be written. They could not happen at all if the copy were done in one
    // step. DiskFull fails at the first write and ignores the count.
    for (Case c : {Case{FailNth, CFile::EOp::kRead, 1, kErrRead}, Case{FailNth, CFile::EOp::kWrite, 2, kErrRead},
                   Case{ShortRead, CFile::EOp::kRead, 2, kErrRead}, Case{DiskFull, CFile::EOp::kWrite, 0, kErrDiskFull}}) {
        failOp = c.op;
        failAfter = c.after;
        CFile::SetFaultHook(c.hook);
        EXPECT_EQ(CFile::CopyFile(Spec("src"), Spec("bad")), c.code);
        CFile::SetFaultHook(nullptr);
        EXPECT_EQ(CFile::Exists(Spec("bad")), kErrFileNotFound);
    }
    EXPECT_EQ(CFile::CopyFile(Spec("missing"), Spec("bad")), kErrFileNotFound);
}

TEST_F(FileTest, ReplaceContentsKeepsOldFileOnFailure)
{
    Write("doc", "old");
    failOp = CFile::EOp::kWrite;
    failAfter = 0;
    CFile::SetFaultHook(FailNth);
    EXPECT_EQ(CFile::ReplaceContents(Path("doc"), "new!", 4), kErrRead);
    CFile::SetFaultHook(nullptr);
    EXPECT_EQ(Read("doc"), "old");
    // The folder holds just "doc", counted by walking the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);   // no temporary left over
    ASSERT_EQ(CFile::ReplaceContents(Path("doc"), "new!", 4), kNoErr);
    EXPECT_EQ(Read("doc"), "new!");
}

TEST_F(FileTest, ReplacingKeepsTheModeTheOwnerAndTheLink)
{
    namespace fs = std::filesystem;
    // The umask belongs to the whole process. It is fixed before the files are made, so a new file
    // gets 0666 less 022, which is 0644, and it is put back after the loop.
    const mode_t umaskWas = umask(022);
    Write("private", "old");
    ASSERT_EQ(chmod(Path("private").c_str(), 0600), 0);
    Write("target", "old");
    fs::create_symlink("target", Path("link"));
    fs::create_symlink(Path("absent"), Path("dangling"));
    const struct {
        const char *leaf;      // what the save names
        const char *written;   // the file that must hold the new bytes
        mode_t mode;
    } cases[] = {{"private", "private", 0600}, {"link", "target", 0644}, {"dangling", "absent", 0644},
                 {"new", "new", 0644}};
    // A save through a link must write the file the link points to, creating it if it is absent.
    // Replacing the link itself would leave "target" with its old bytes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.leaf);
        ASSERT_EQ(CFile::ReplaceContents(Path(c.leaf), "new!", 4), kNoErr);
        EXPECT_EQ(Read(c.written), "new!");
        struct stat st {};
        ASSERT_EQ(stat(Path(c.written).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    umask(umaskWas);
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_TRUE(fs::is_symlink(Path("dangling")));
    // The link was made with a relative target, and its text must not have been rewritten as a
    // full path.
    EXPECT_EQ(fs::read_symlink(Path("link")), "target");
    // Only root can keep another user's ownership.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(Path("private").c_str(), 4321, 4322), 0);
        ASSERT_EQ(CFile::ReplaceContents(Path("private"), "again", 5), kNoErr);
        struct stat st {};
        ASSERT_EQ(stat(Path("private").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    // Something other than a regular file is not replaced by one.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(CFile::ReplaceContents(Path("fifo"), "x", 1), kErrAccess);
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));
}

TEST_F(FileTest, AKilledSavesTemporaryIsRemovedByTheNextSave)
{
    namespace fs = std::filesystem;
    Write("Trip.sas", "old");
    // Files of other names beside the show are the user's and stay.
    for (const char *keep : {"Trip.sas.backup", "Trip.sas.vorn-save-abc", "Other.sas.vorn-save-abcdef"}) Write(keep, "x");
    // SIGKILL cannot be caught, so the child gets no chance to tidy up. The hook is set only in
    // the child's memory, which is why the parent can save later without clearing it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The save is killed in the middle of writing its temporary.
        CFile::SetFaultHook([](CFile::EOp op, const std::string &, size_t &) -> long {
            if (op == CFile::EOp::kWrite) raise(SIGKILL);
            return 0;
        });
        CFile::ReplaceContents(Path("Trip.sas"), "new contents", 12);
        // Reached only if the kill did not happen, and then WIFSIGNALED fails in the parent. _exit
        // keeps the child from running the rest of the test program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left;
    // "Trip.sas.vorn-save-" has 19 characters and six more make 25. The kept
    // "Trip.sas.vorn-save-abc" has only 22, so it is not counted as a leftover.
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("Trip.sas.vorn-save-", 0) == 0 && e.path().filename().string().size() == 25)
            left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Read("Trip.sas"), "old");

    ASSERT_EQ(CFile::ReplaceContents(Path("Trip.sas"), "new", 3), kNoErr);
    EXPECT_FALSE(fs::exists(Path(left[0])));
    EXPECT_EQ(Read("Trip.sas"), "new");
    for (const char *keep : {"Trip.sas.backup", "Trip.sas.vorn-save-abc", "Other.sas.vorn-save-abcdef"})
        EXPECT_TRUE(fs::exists(Path(keep))) << keep;
}
