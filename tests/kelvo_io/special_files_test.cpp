// Folders, FIFOs and devices where a document file is expected: refused at once, as a missing file.
// A reader that opened a FIFO would block here for ever (CTest's timeout fails it), one that read
// /dev/zero would never end.
#include "io_fixture.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CCmFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using SpecialFiles = IoFolder;

TEST_F(SpecialFiles, AreRefusedByEveryOpenerWithoutBlockingOrReading)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder"));
    std::filesystem::create_symlink("/dev/zero", Path("zero"));
    std::filesystem::create_symlink(Path("fifo"), Path("to-fifo"));
    for (const char *leaf : {"fifo", "folder", "zero", "to-fifo"}) {
        SCOPED_TRACE(leaf);
        const std::string path = Path(leaf);
        CFile reading(Spec(leaf)), writing(Spec(leaf));
        EXPECT_EQ(reading.Open(CFile::kRead), kErrFileNotFound);
        EXPECT_EQ(writing.Open(CFile::kReadWrite), kErrFileNotFound);
        EXPECT_FALSE(reading.IsOpen() || writing.IsOpen());
        // Creating over one would block on the FIFO or truncate a device.
        EXPECT_EQ(CFile::Create(Spec(leaf)), kErrFileNotFound);
        int fd = 7;
        EXPECT_EQ(OpenRegularFile(path, O_RDONLY, fd), kErrFileNotFound);
        EXPECT_EQ(fd, -1);
        long code = 0;
        EXPECT_EQ(OpenRegularStream(path, &code), nullptr);
        EXPECT_EQ(code, kErrFileNotFound);
        EXPECT_FALSE(IsRegularFile(path));
        EXPECT_EQ(CheckRegularFile(path, 1u << 30), kErrFileNotFound);
        CCmFile archive(path);
        EXPECT_EQ(archive.Open(1), kErrFileNotFound);
    }
    // The FIFO is still a FIFO: nothing replaced it.
    struct stat st {};
    ASSERT_EQ(stat(Path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SpecialFiles, RegularFilesPassAndOversizedOnesAreBadData)
{
    Write("plain", "12345");
    std::filesystem::create_symlink(Path("plain"), Path("link"));
    for (const char *leaf : {"plain", "link"}) {
        SCOPED_TRACE(leaf);
        const std::string path = Path(leaf);
        EXPECT_TRUE(IsRegularFile(path));
        EXPECT_EQ(CheckRegularFile(path, 5), kNoErr);
        EXPECT_EQ(CheckRegularFile(path, 4), kErrBadData);
        FILE *f = OpenRegularStream(path);
        ASSERT_NE(f, nullptr);
        char bytes[8] = {};
        // Back in blocking mode: a normal read of the whole file.
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, f), 5u);
        EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
        std::fclose(f);
        CFile file(Spec(leaf));
        EXPECT_EQ(file.Open(CFile::kRead), kNoErr);
    }
    EXPECT_EQ(CheckRegularFile(Path("missing"), 5), kErrFileNotFound);
}

TEST_F(SpecialFiles, ANewFileGetsTheUsualModeLessTheUmask)
{
    const mode_t old = umask(027);
    EXPECT_EQ(CFile::Create(Spec("made")), kNoErr);
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(Path("made").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
