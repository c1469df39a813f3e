// The open show file: opening, media-folder names, references, copies and whole-file rewrites.
#include "engine/common/CSavedFile.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads raw bytes through a stream of its own, so the fault hook on CFile cannot affect what a
// test sees. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content; the stream is closed on return, so the bytes can be read at once.
void WriteAll(const fs::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Seven times the index alone would repeat every 256 bytes; the i / 251 term shifts it, so pieces
// that are swapped or written twice show up. Byte 0 is 0, while byte 65536 is 0 + 261, which is 5
// as a char.
std::string Pattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 251);
    return s;
}

// The failing file layer: fails the n-th operation of a kind on paths containing `match`.
struct Failure {
    CFile::EOp op = CFile::EOp::kOpen;
    // Looked for anywhere in the path, so an empty string would match every path.
    std::string match;
    int after = 0;       // operations of that kind let through first
    long code = 0;
    bool shorten = false;  // a read that yields nothing instead of an error
    // Counts the matching operations, those let through included; it has to be 0 again before each
    // use.
    int seen = 0;
};
// Shared with FailingLayer, which is installed as a plain function and has no other way to get its
// orders.
Failure failure;

// Returning 0 lets the operation go ahead; any other value becomes its error.
long FailingLayer(CFile::EOp op, const std::string &path, size_t &count)
{
    if (op != failure.op || path.find(failure.match) == std::string::npos) return 0;
    // With after at 2, the matching calls that find seen at 0 and 1 pass, and the third and all
    // later ones fail.
    if (failure.seen++ < failure.after) return 0;
    if (failure.shorten) {
        // Success with a count of 0 imitates a file that ends too early.
        count = 0;
        return 0;
    }
    return failure.code;
}

// Gives each test an empty folder and puts back the static state that CFile, CSavedFile and CAppl
// keep between tests. The show objects are locals of the test bodies, so they are gone before
// TearDown removes the folder.
class SavedShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs going on at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("vorn_savedshow_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        failure = Failure();
        CAppl::ClearSaid();
    }
    void TearDown() override
    {
        // The hook and the access tests are static and would otherwise reach into the next test.
        CFile::SetFaultHook(nullptr);
        CSavedFile::SetAccessTests(nullptr, nullptr);
        fs::remove_all(dir);
    }
    CFileSp Spec(const fs::path &p) { return CFileSp(p.string()); }
    fs::path dir;
};

// Stands in for either access test, claiming that the file is locked or its volume read-only.
bool Always(const CFileSp &) { return true; }

}  // namespace

// Works on the text alone, with either kind of separator: none of these files exist. A dot in a
// folder name is not an extension, and of two dots in the leaf only the last one starts it.
TEST(SavedShowNames, MediaFolderDropsOnlyTheLeafsExtension)
{
    struct Case { const char *show, *media; } cases[] = {
        {"C:\\Shows\\Trip.sas", "C:\\Shows\\TripMedia"},
        {"/home/u/Trip.shw", "/home/u/TripMedia"},
        {"/home/u/Trip", "/home/u/TripMedia"},
        {"C:\\My.Shows\\Trip", "C:\\My.Shows\\TripMedia"},
        {"/srv/a.b.shw", "/srv/a.bMedia"},
    };
    for (const Case &c : cases) EXPECT_EQ(CSavedFile::MediaFolderOf(c.show), c.media) << c.show;
}

TEST(SavedShowNames, CandidatesKeepTheirExtension)
{
    const std::string leaf35 = "abcdefghijklmnopqrstuvwxyz01234.avi";  // 35 characters
    ASSERT_EQ(leaf35.size(), 35u);
    struct Case { std::string leaf; int index; bool jpeg; std::string name; } cases[] = {
        {"clip.avi", 0, false, "1clip.avi"},
        {"clip.avi", 1, false, "2clip.avi"},
        {"5pic.jpg", 0, false, "6pic.jpg"},
        {"5pic.jpg", 2, false, "8pic.jpg"},
        {"holiday.bmp", 0, true, "1holiday.jpg"},
        {"scan", 0, true, "1scan.jpg"},
        {"readme", 0, false, "1readme"},
        {leaf35, 0, false, "1abcdefghijklmnopqrstuv.avi"},
        {leaf35, 0, true, "1abcdefghijklmnopqrstuvwxyz.jpg"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", 0, false, "1abcdefghijklmnopqrstuvwxyz"},
        // A digit run too long to be a number counts as no number.
        {"123456789012345678901.jpg", 0, false, "1123456789012345678901.jpg"},
        {"99999999999999999999999999999999.x", 0, false, "1999999999999999999999999.x"},
    };
    for (const Case &c : cases) {
        std::string name = CSavedFile::MediaCandidate(c.leaf, c.index, c.jpeg);
        EXPECT_EQ(name, c.name) << c.leaf;
        // Without the jpeg flag the whole name stays within 27 characters, extension included: 1 +
        // 22 + 4 for the long .avi leaf. With it, ".jpg" comes on top of those 27.
        EXPECT_LE(name.size(), c.jpeg ? 31u : 27u) << c.leaf;
    }
}

TEST(SavedShowNames, ResaveSizeFitsWithoutEnlarging)
{
    // The box is 640 x 480 and the tighter side decides. For 1200 x 1600 the height does: 480 /
    // 1600 = 0.3, so the width is 360. For 700 x 100 the height is 91.4, cut to 91.
    struct Case { int32_t W, H, w, h; } cases[] = {
        {1600, 1200, 640, 480}, {1200, 1600, 360, 480}, {2000, 500, 640, 160},
        {700, 100, 640, 91},    {320, 240, 320, 240},   {640, 480, 640, 480},
    };
    for (const Case &c : cases) {
        int32_t w = 0, h = 0;
        ASSERT_EQ(CSavedFile::MediaPictureSize(c.W, c.H, w, h), kNoErr);
        EXPECT_EQ(w, c.w) << c.W << "x" << c.H;
        EXPECT_EQ(h, c.h) << c.W << "x" << c.H;
    }
    int32_t w = 0, h = 0;
    EXPECT_EQ(CSavedFile::MediaPictureSize(100, 0, w, h), kErrBadData);
    EXPECT_EQ(CSavedFile::MediaPictureSize(0, 0, w, h), kErrBadData);
}

// The second argument decides whether a missing file may be created: with 0 the object is unusable
// and nothing appears on disk, with 1 an empty show is made and opened.
TEST_F(SavedShow, OpensForWritingOnlyWhenItMay)
{
    fs::path show = dir / "Trip.sas";
    {
        CSavedFile missing(Spec(show), 0, nullptr, nullptr);
        EXPECT_FALSE(missing.Usable());
        EXPECT_FALSE(fs::exists(show));
    }
    {
        CSavedFile made(Spec(show), 1, nullptr, nullptr);
        EXPECT_TRUE(made.Usable());
        EXPECT_TRUE(made.IsOpen());
        EXPECT_TRUE(fs::exists(show));
    }
    // The object that made the file went out of scope above, so the content can be replaced from
    // outside before the refusals are tried.
    WriteAll(show, "old show");
    struct Case { const char *what; CSavedFile::AccessTest locked, readOnly; } refusals[] = {
        {"locked", Always, nullptr},
        {"read-only volume", nullptr, Always},
    };
    // Creation is allowed in these cases too, so it is the access test alone that makes the
    // opening fail.
    for (const Case &c : refusals) {
        CSavedFile::SetAccessTests(c.locked, c.readOnly);
        CSavedFile f(Spec(show), 1, nullptr, nullptr);
        EXPECT_FALSE(f.Usable()) << c.what;
        EXPECT_FALSE(f.IsOpen()) << c.what;
    }
    // Without this reset the next refusal would come from the access test instead of from the
    // failing open.
    CSavedFile::SetAccessTests(nullptr, nullptr);
    failure.op = CFile::EOp::kOpen;
    failure.match = "Trip.sas";
    failure.code = kErrAccess;
    CFile::SetFaultHook(FailingLayer);
    CSavedFile refused(Spec(show), 1, nullptr, nullptr);
    EXPECT_FALSE(refused.Usable());
    EXPECT_EQ(failure.seen, 1) << "a refused opening is not retried";
    // A refused opening must not have emptied the file on its way.
    EXPECT_EQ(ReadAll(show), "old show");
}

// In this form Usable says nothing about the file, so a caller has to ask IsOpen before reading.
TEST_F(SavedShow, ReadOnlyFormIsUsableEvenWhenItCannotOpen)
{
    fs::path show = dir / "Gone.sas";
    CSavedFile gone(Spec(show), CFile::kRead);
    EXPECT_TRUE(gone.Usable());
    EXPECT_FALSE(gone.IsOpen());

    WriteAll(dir / "Here.sas", "show bytes");
    CSavedFile here(Spec(dir / "Here.sas"), CFile::kRead);
    ASSERT_TRUE(here.IsOpen());
    CMemBlock block;
    ASSERT_EQ(ReadWholeFile(here, block), kNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(block.Data()), block.Size()), "show bytes");
}

// The first copy also creates TripMedia, and each later one takes the next free number.
TEST_F(SavedShow, MediaNamesCountUpAndRunOut)
{
    WriteAll(dir / "clip.avi", "movie");
    CSavedFile show(Spec(dir / "Trip.sas"), 1, nullptr, nullptr);
    CFileSp copy;
    ASSERT_EQ(show.CopyFileToMedia(copy, Spec(dir / "clip.avi")), kNoErr);
    EXPECT_EQ(fs::path(copy.PosixPath()), dir / "TripMedia" / "1clip.avi");
    EXPECT_EQ(ReadAll(copy.PosixPath()), "movie");
    ASSERT_EQ(show.CopyFileToMedia(copy, Spec(dir / "clip.avi")), kNoErr);
    EXPECT_EQ(fs::path(copy.PosixPath()), dir / "TripMedia" / "2clip.avi");

    // Together with the two copies above, these empty files take every number up to the limit, so
    // the search for a name ends with kErrDiskFull.
    for (int i = 3; i <= CSavedFile::kMediaNameTries; ++i) WriteAll(dir / "TripMedia" / (std::to_string(i) + "clip.avi"), "");
    EXPECT_EQ(show.MakeMediaName(copy, Spec(dir / "clip.avi"), 0), kErrDiskFull);
}

// A plain file in the folder's place makes the naming itself fail, before anything is copied.
TEST_F(SavedShow, MediaFolderThatIsAFileIsRefused)
{
    WriteAll(dir / "TripMedia", "not a folder");
    CSavedFile show(Spec(dir / "Trip.sas"), 1, nullptr, nullptr);
    CFileSp name;
    EXPECT_EQ(show.MakeMediaName(name, Spec(dir / "a.jpg"), 1), kErrFileNotFound);
}

// A reference that exists as written is used as it is; otherwise just its leaf is looked up in
// TripMedia, after any of the three separators. An empty leaf, "." and ".." find nothing, and
// neither does a leaf that exists only beside the show file.
TEST_F(SavedShow, ReferencesResolveByLeafInsideTheMediaFolderOnly)
{
    CSavedFile show(Spec(dir / "Trip.sas"), 1, nullptr, nullptr);
    fs::create_directories(dir / "TripMedia");
    WriteAll(dir / "TripMedia" / "a.jpg", "a");
    WriteAll(dir / "outside.jpg", "secret");
    WriteAll(dir / "here.jpg", "here");

    struct Case { std::string reference; long rc; fs::path found; } cases[] = {
        {(dir / "here.jpg").string(), kNoErr, dir / "here.jpg"},
        {"D:\\Pics\\a.jpg", kNoErr, dir / "TripMedia" / "a.jpg"},
        {"Disk:Pics:a.jpg", kNoErr, dir / "TripMedia" / "a.jpg"},
        {"/nowhere/else/a.jpg", kNoErr, dir / "TripMedia" / "a.jpg"},
        {"D:\\Pics\\b.jpg", kErrFileNotFound, {}},
        {"D:\\Pics\\", kErrFileNotFound, {}},
        {"Disk:..", kErrFileNotFound, {}},
        {"x\\.", kErrFileNotFound, {}},
        {"TripMedia/../outside.jpg", kErrFileNotFound, {}},
    };
    for (const Case &c : cases) {
        CFileSp found;
        CFileSp reference(c.reference);
        long rc = show.ResolveReference(found, reference);
        EXPECT_EQ(rc, c.rc) << c.reference;
        // On failure the result still carries the reference as it was given, so the caller can
        // name the file it could not find.
        if (rc == kNoErr) EXPECT_EQ(fs::path(found.PosixPath()), c.found) << c.reference;
        else EXPECT_STREQ(found.Text(), c.reference.c_str());
    }
}

// 200000 bytes are three pieces of 65536 and one of 3392, so the faults strike in the middle: at
// the second read or the third write, when part of the copy has already been written. That part
// has to be gone afterwards.
TEST_F(SavedShow, CopyLeavesNoPartialFileWhenAStepFails)
{
    const std::string bytes = Pattern(200000);  // four 64 KB pieces
    WriteAll(dir / "big.wav", bytes);
    struct Case { const char *what; CFile::EOp op; const char *match; int after; long code; bool shorten; long rc; } cases[] = {
        {"read fails", CFile::EOp::kRead, "big.wav", 1, kErrRead, false, kErrRead},
        {"write fails", CFile::EOp::kWrite, "copy.wav", 2, kErrDiskFull, false, kErrDiskFull},
        {"read yields nothing", CFile::EOp::kRead, "big.wav", 1, 0, true, kErrRead},
        {"destination cannot open", CFile::EOp::kOpen, "copy.wav", 0, kErrAccess, false, kErrAccess},
    };
    for (const Case &c : cases) {
        // Rebuilt for each case so that seen starts at 0; a count left from the case before would
        // make the fault come too early.
        failure = Failure{c.op, c.match, c.after, c.code, c.shorten, 0};
        CFile::SetFaultHook(FailingLayer);
        EXPECT_EQ(CopyFile(Spec(dir / "copy.wav"), Spec(dir / "big.wav")), c.rc) << c.what;
        CFile::SetFaultHook(nullptr);
        EXPECT_FALSE(fs::exists(dir / "copy.wav")) << c.what;
        EXPECT_EQ(ReadAll(dir / "big.wav"), bytes) << c.what;
    }
    ASSERT_EQ(CopyFile(Spec(dir / "copy.wav"), Spec(dir / "big.wav")), kNoErr);
    EXPECT_EQ(ReadAll(dir / "copy.wav"), bytes);
    // Opening the destination for writing first would empty the source, so this case has to end
    // before that.
    EXPECT_EQ(CopyFile(Spec(dir / "big.wav"), Spec(dir / "big.wav")), kNoErr);
    EXPECT_EQ(ReadAll(dir / "big.wav"), bytes) << "a copy onto itself keeps the file";
}

// The message is searched for among all those recorded since SetUp cleared them, as other messages
// may stand beside it.
TEST_F(SavedShow, CopyOfAMissingSourceTellsTheUser)
{
    EXPECT_EQ(CopyFile(Spec(dir / "copy.wav"), Spec(dir / "lost.wav")), kErrFileNotFound);
    bool told = false;
    for (const auto &said : CAppl::Said())
        told |= said.second == "The file " + (dir / "lost.wav").string() + " cannot be found.";
    EXPECT_TRUE(told);
    EXPECT_FALSE(fs::exists(dir / "copy.wav"));
}

TEST_F(SavedShow, RewriteReplacesWholeOrNotAtAll)
{
    // The new content starts at byte 3 of the pattern, so it begins with 21 where the old begins
    // with 0, and a mix of the two could not pass for either.
    const std::string oldShow = Pattern(70000), newShow = Pattern(150000).substr(3);
    WriteAll(dir / "Trip.shw", oldShow);
    CSavedFile show(Spec(dir / "Trip.shw"), 1, nullptr, nullptr);
    ASSERT_TRUE(show.Usable());
    // The block gets its full size here, since the copy below writes through Data() and cannot
    // enlarge it.
    CMemBlock block(CMemPool::Data(), newShow.size());
    std::copy(newShow.begin(), newShow.end(), block.Data());

    struct Case { const char *what; CFile::EOp op; int after; long code; } cases[] = {
        {"disk full", CFile::EOp::kWrite, 0, kErrDiskFull},
        {"write error", CFile::EOp::kWrite, 0, kErrRead},
        {"temporary file cannot be made", CFile::EOp::kCreate, 0, kErrAccess},
        {"rename fails", CFile::EOp::kRename, 0, kErrAccess},
    };
    for (const Case &c : cases) {
        // The temporary file's creation has to match "Trip.shw" as well, or that fault would not
        // strike.
        failure = Failure{c.op, "Trip.shw", c.after, c.code, false, 0};
        CFile::SetFaultHook(FailingLayer);
        EXPECT_EQ(RewriteFile(show, block, "VORN", "Oshw"), c.code) << c.what;
        CFile::SetFaultHook(nullptr);
        EXPECT_EQ(ReadAll(dir / "Trip.shw"), oldShow) << c.what;
        // Whatever step fails, the caller keeps an open show and can try again.
        EXPECT_TRUE(show.IsOpen()) << c.what;
        size_t leftovers = 0;
        // Adds 1 for each entry other than the show, which would catch a temporary file left
        // behind.
        for (const auto &e : fs::directory_iterator(dir)) leftovers += e.path().filename() != "Trip.shw";
        EXPECT_EQ(leftovers, 0u) << c.what;
    }
    ASSERT_EQ(RewriteFile(show, block, "VORN", "Oshw"), kNoErr);
    EXPECT_EQ(ReadAll(dir / "Trip.shw"), newShow);
    ASSERT_TRUE(show.IsOpen());
    CMemBlock back;
    // Reads through the show object as well as by path: a handle kept on the replaced file would
    // still return the old bytes.
    ASSERT_EQ(ReadWholeFile(show, back), kNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(back.Data()), back.Size()), newShow);
}

// A queued file that does not exist is no error, and the queue is empty after one pass.
TEST_F(SavedShow, PendingFilesAreDeletedAndForgotten)
{
    CSavedFile show(Spec(dir / "Trip.sas"), 1, nullptr, nullptr);
    WriteAll(dir / "old1.shp", "x");
    ASSERT_EQ(show.QueueForDeletion(Spec(dir / "old1.shp")), kNoErr);
    ASSERT_EQ(show.QueueForDeletion(Spec(dir / "never-there.shp")), kNoErr);
    EXPECT_EQ(show.DeletePendingFiles(), kNoErr);
    EXPECT_FALSE(fs::exists(dir / "old1.shp"));
    EXPECT_EQ(show.PendingCount(), 0u);
}
