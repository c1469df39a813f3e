// Image links: the acquire forms, loading, thumbnails, sizes, copies and the stored record's refusals.
#include "Fixtures.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

class ImLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fixtures::TempPath("imlink_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }
    // The dialog responder is static, and those set by the tests capture local variables, so it
    // must not stay in place once a test is over.
    void TearDown() override
    {
        CFileDialog::SetResponder({});
        fs::remove_all(dir_);
    }
    // Writes a colour JPEG into the test's folder and returns its full path, so a call can be used
    // directly where a path is needed.
    std::string Jpeg(const std::string &leaf, int32_t w, int32_t h)
    {
        std::string p = dir_ + "/" + leaf;
        fixtures::WriteJpeg(p, fixtures::Pattern(w, h, 7), 3, 90, false);
        return p;
    }
    std::string Png(const std::string &leaf, int32_t w, int32_t h)
    {
        std::string p = dir_ + "/" + leaf;
        fixtures::WritePng(p, fixtures::Pattern(w, h, 3), 2);
        return p;
    }
    CSpoolDynTable<CImLink *> table_{CSdtCreation<CImLink *>(nullptr, sizeof(CImLink *), 4, 4, 1.0f)};
    std::string dir_;

    // Deletes the links before dropping the pointers to them, and leaves an empty table so that
    // the next Acquire can be counted from zero.
    void DeleteTable()
    {
        for (size_t i = 0; i < table_.Count(); ++i) delete table_[i];
        table_.RemoveRange(0, table_.Count());
    }
};

TEST_F(ImLink, AcquireOneFileGivesOneValidLinkAndRefusesWhatNoReaderTakes)
{
    CImLink *link = nullptr;
    ASSERT_EQ(CImLink::Acquire(link, CFileSp(Jpeg("a.jpg", 40, 30))), kNoErr);
    // Acquire hands over a new link that the caller must delete.
    std::unique_ptr<CImLink> owned(link);
    EXPECT_TRUE(link->IsValid());
    EXPECT_EQ(link->Kind(), 0);
    EXPECT_EQ(link->ImageName(), "a.jpg");
    EXPECT_EQ(link->ImageType(), "JPEG picture");

    fixtures::WriteAll(dir_ + "/notes.txt", {'h', 'i'});
    // The reasons differ: a file or folder that exists but is no picture is bad data, while a
    // missing file and an empty path are both not found.
    struct Case { std::string path; long code; } cases[] = {
        {dir_ + "/notes.txt", kErrBadData},
        {dir_ + "/missing.jpg", kErrFileNotFound},
        {dir_, kErrBadData},
        {"", kErrFileNotFound},
    };
    for (const Case &c : cases) {
        // A pointer that is not null and is never followed. It shows that Acquire itself sets the
        // result to null on failure, rather than leaving it as it was.
        CImLink *none = reinterpret_cast<CImLink *>(1);
        EXPECT_EQ(CImLink::Acquire(none, CFileSp(c.path)), c.code) << c.path;
        EXPECT_EQ(none, nullptr);
    }
}

TEST_F(ImLink, AcquireFolderGivesOneLinkPerPictureSortedByName)
{
    // The files are made out of order, so the sorted result cannot come from the order of
    // creation.
    Png("b.png", 8, 8);
    Jpeg("a.jpg", 8, 8);
    Jpeg("c.jpg", 8, 8);
    fixtures::WriteAll(dir_ + "/readme.txt", {'x'});
    fs::create_directories(dir_ + "/sub");
    // This picture lies one level down; the count of 3 below shows that subfolders are not
    // entered. The text file is passed over without an error.
    Jpeg("sub/d.jpg", 8, 8);
    CFileSp folder(dir_);
    ASSERT_EQ(CImLink::Acquire(&table_, 0, 0, &folder), kNoErr);
    ASSERT_EQ(table_.Count(), 3u);
    EXPECT_EQ(table_[0]->ImageName(), "a.jpg");
    EXPECT_EQ(table_[1]->ImageName(), "b.png");
    EXPECT_EQ(table_[2]->ImageName(), "c.jpg");
    DeleteTable();

    CFileSp missing(dir_ + "/nothing");
    // A missing folder is an error, and the table stays empty.
    EXPECT_EQ(CImLink::Acquire(&table_, 0, 0, &missing), kErrFileNotFound);
    EXPECT_EQ(table_.Count(), 0u);
}

TEST_F(ImLink, DialogFormsTakeTheChosenFileAndPassOnCancel)
{
    std::string chosen = Jpeg("pick.jpg", 16, 12);
    long answer = kNoErr;
    // The same responder serves the table form and the single-link form, and it returns a cancel
    // once answer is changed.
    CFileDialog::SetResponder([&](const CFileDialogRequest &r) {
        EXPECT_EQ(r.kind, CFileDialogRequest::Kind::Open);
        return CFileDialogResult{answer, chosen, dir_};
    });
    ASSERT_EQ(CImLink::Acquire(&table_, 0, 1, nullptr), kNoErr);
    ASSERT_EQ(table_.Count(), 1u);
    EXPECT_STREQ(table_[0]->FileSpec().Text(), chosen.c_str());
    DeleteTable();

    CImLink *one = nullptr;
    ASSERT_EQ(CImLink::Acquire(one, nullptr, 0, nullptr, 0), kNoErr);
    std::unique_ptr<CImLink> owned(one);
    EXPECT_STREQ(one->FileSpec().Text(), chosen.c_str());

    answer = kErrCancelled;
    CImLink *none = nullptr;
    EXPECT_EQ(CImLink::Acquire(none, nullptr, 0, nullptr, 0), kErrCancelled);
    // After a cancel no link is handed out, so there is nothing to delete.
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CImLink::Acquire(&table_, 0, 1, nullptr), kErrCancelled);
    EXPECT_EQ(table_.Count(), 0u);
    // No scanner here: both scanner types are cancelled without asking anything. SANE gets a
    // configuration of no backends, so the machine's own scanners stay out of it.
    std::filesystem::create_directories(dir_ + "/sane");
    std::ofstream(dir_ + "/sane/dll.conf") << "";
    ::setenv("SANE_CONFIG_DIR", (dir_ + "/sane").c_str(), 1);
    ::unsetenv("VORN_SANE_DEVICE");
    // Replaces the file responder with one that fails the test if it is asked, since a cancelled
    // scan would otherwise look the same as a cancelled dialog.
    CFileDialog::SetResponder([](const CFileDialogRequest &) -> CFileDialogResult {
        ADD_FAILURE() << "no dialog for a scanner";
        return {};
    });
    EXPECT_EQ(CImLink::Acquire(none, nullptr, 1, nullptr, 0), kErrCancelled);
    EXPECT_EQ(CImLink::Acquire(none, nullptr, 2, nullptr, 0), kErrCancelled);
    ::unsetenv("SANE_CONFIG_DIR");
}

TEST_F(ImLink, LoadsThePictureAndItsThumbnailWithinOneHundredPixels)
{
    CImLink link;
    link.SetFileSpec(CFileSp(Jpeg("wide.jpg", 400, 100)));
    EXPECT_EQ(link.ImageSize(), (C2iVector{400, 100}));
    CImage *picture = nullptr;
    ASSERT_EQ(link.LoadImage(picture), kNoErr);
    std::unique_ptr<CImage> p(picture);
    EXPECT_EQ(picture->Width(), 400);
    fixtures::Pixels ref = fixtures::DecodeJpeg(link.FileSpec().Text());
    // Row 45, column 123 of a picture 400 wide. Unequal coordinates in a wide picture would reveal
    // swapped axes or a wrong row length.
    EXPECT_EQ(picture->At(123, 45), ref.px[45 * 400 + 123]);

    // The longer side is brought down to 100 and the other follows: 400 x 100 is divided by 4,
    // giving 100 x 25, and 90 x 300 by 3, giving 30 x 100. 60 x 40 already fits and is not
    // enlarged.
    struct Case { int32_t w, h, tw, th; } cases[] = {{400, 100, 100, 25}, {90, 300, 30, 100}, {60, 40, 60, 40}};
    for (const Case &c : cases) {
        CImLink l;
        l.SetFileSpec(CFileSp(Png("t" + std::to_string(c.w) + ".png", c.w, c.h)));
        CImage *thumb = nullptr;
        ASSERT_EQ(l.Thumbnail(thumb), kNoErr);
        std::unique_ptr<CImage> t(thumb);
        EXPECT_EQ(thumb->Width(), c.tw);
        EXPECT_EQ(thumb->Height(), c.th);
    }

    CImLink gone;
    gone.SetFileSpec(CFileSp(dir_ + "/gone.jpg"));
    CImage *none = nullptr;
    EXPECT_EQ(gone.LoadImage(none), kErrFileNotFound);
    EXPECT_EQ(gone.Thumbnail(none), kErrFileNotFound);
    EXPECT_EQ(none, nullptr);
    // The size has no result code, so a file that cannot be read shows as 0 x 0.
    EXPECT_EQ(gone.ImageSize(), (C2iVector{0, 0}));
}

TEST_F(ImLink, CopyRepointsInPlaceAndAnEmptySpecNamesNothing)
{
    CImLink a, b;
    EXPECT_FALSE(a.IsValid());
    a.SetFileSpec(CFileSp(Jpeg("one.jpg", 8, 8)));
    b.SetFileSpec(CFileSp(Jpeg("two.jpg", 8, 8)));
    // A second pointer to the same link stands in for other holders of it. Assigning to a must
    // change the object they point to, so they see the new file too.
    CImLink *shared = &a;
    a = b;
    EXPECT_STREQ(shared->FileSpec().Text(), b.FileSpec().Text());
    EXPECT_TRUE(shared->IsValid());
    a.SetFileSpec(CFileSp());
    EXPECT_FALSE(a.IsValid());
}

TEST(ImLinkRecord, RefusesAKindOtherThanZeroAndAPathWithoutItsEnd)
{
    CImLink good;
    good.SetFileSpec(CFileSp("/pics/x.jpg"));
    uint8_t record[CImLink2::kRecordBytes];
    ASSERT_EQ(CImLink2::Flatten(good, record), kNoErr);

    uint8_t kind[CImLink2::kRecordBytes];
    std::memcpy(kind, record, sizeof kind);
    // The kind is a big-endian word at offset 24. Changing it alone makes it the only reason for
    // the refusal.
    WriteBE32(kind + 24, 1);
    uint8_t endless[CImLink2::kRecordBytes];
    std::memcpy(endless, record, sizeof endless);
    // Fills the 512-byte path field at offset 96 to its end, leaving no zero byte to close the
    // string.
    std::memset(endless + 96, 'z', 512);
    for (const uint8_t *bad : {kind, endless}) {
        CImLink target;
        target.SetFileSpec(CFileSp("/keep/me.jpg"));
        // The loop variable is a plain pointer that has lost the array's length, while Expand
        // takes a reference to a whole record; the cast restores that type.
        EXPECT_EQ(CImLink2::Expand(target, *reinterpret_cast<const uint8_t(*)[CImLink2::kRecordBytes]>(bad)),
                  kErrBadData);
        // The record has to be checked before anything is stored, so a refused one leaves the link
        // with its old path.
        EXPECT_STREQ(target.FileSpec().Text(), "/keep/me.jpg");
    }

    CImLink tooLong;
    // With the slash this is 512 characters, which fill the path field and leave no room for the
    // closing zero.
    tooLong.SetFileSpec(CFileSp("/" + std::string(511, 'p')));
    EXPECT_EQ(CImLink2::Flatten(tooLong, record), kErrBadData);
}

TEST(ImLinkRecord, WordsNoReaderUsesSurviveARoundTrip)
{
    uint8_t record[CImLink2::kRecordBytes] = {};
    // Gives each of the 96 bytes before the path its own nonzero value, 0x11 to 0x70, so a word
    // that is dropped, moved or byte-swapped shows in the final comparison.
    for (size_t i = 0; i < 96; ++i) record[i] = uint8_t(0x11 + i);
    // Any other kind would be refused, so this word cannot keep its pattern.
    WriteBE32(record + 24, 0);
    WriteBE32(record + 88, 0x1234FFFEu);   // upper half not a sign extension
    std::memcpy(record + 96, "C:\\Shows\\Trip\\a.jpg", 19);
    CImLink link;
    ASSERT_EQ(CImLink2::Expand(link, record), kNoErr);
    // The volume is the low half, 0xFFFE, read as a signed 16-bit number. The upper half, 0x1234,
    // has to be kept apart from it to be written back.
    EXPECT_EQ(link.FileSpec().volume, -2);
    EXPECT_EQ(link.Status(), int32_t(ReadBE32(record)));
    // A single byte at offset 7, which holds 0x11 + 7 = 0x18.
    EXPECT_EQ(link.Linked(), record[7]);
    uint8_t again[CImLink2::kRecordBytes];
    ASSERT_EQ(CImLink2::Flatten(link, again), kNoErr);
    // The whole record is compared, including the zeros after the 19 characters of the path, so
    // Flatten must also clear the rest of that field.
    EXPECT_EQ(std::memcmp(record, again, sizeof record), 0);
}

} // namespace
