// The show stream: its stored bytes, the checksum, reading back, damaged and truncated images, previews.
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/common/EngineMessages.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Numbers of the strings told through the askTablet service, in the order they were told. SetUp
// empties it, and a test that provokes several refusals clears it between them, so each comparison
// sees one read only.
std::vector<long> g_told;

std::vector<uint8_t> Bytes(const uint8_t *p, size_t n) { return std::vector<uint8_t>(p, p + n); }

// The fixture owns every slide in slides_; table_ only borrows the pointers, so clearing or
// dropping the table frees no slide. Slides made by a read belong to the test that asked for them.
// The directory name carries the process id and the test name, which keeps tests running at the
// same time apart.
class ShowStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("vorn_showstream_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Must come before any call to Picture, which takes its links from the manager.
        ASSERT_EQ(InitImageLinks(), kNoErr);
        g_told.clear();
        // The number of each told string comes back as its text, so tests can see which was told.
        EngineMessages::SetTextProc([](long n, const char *) { return std::to_string(n); });
        // The text arriving here is the decimal number produced by the text procedure above, so
        // std::stol turns it back into the string's number. Text that does not start with a number
        // would throw.
        ShowStream::CServices services;
        services.askTablet = [](const std::string &text) { g_told.push_back(std::stol(text)); };
        ShowStream::SetServices(services);
        ASSERT_EQ(OpenSavedFile(CFileSp((dir_ / "Trip.shw").string()), "VORN", "Oshw"), kNoErr);
    }
    void TearDown() override
    {
        // The slides go first, while the link table their link pointers lead into still exists.
        for (CSeqElement *s : slides_) delete s;
        CloseSavedFile();
        // Services and text procedure are shared by the whole process, so both are reset to keep
        // later tests from writing into g_told.
        ShowStream::SetServices({});
        EngineMessages::SetTextProc(nullptr);
        TermImageLinks();
        fs::remove_all(dir_);
    }

    // Writes an 8 x 8 opaque picture (32 bytes a row, 4 a pixel) and returns its link, which the
    // link table owns. A failure is only recorded, so the result may then be null.
    CImLink *Picture(const std::string &leaf)
    {
        std::vector<uint32_t> px(64, 0xFF2080C0u);
        const std::string path = (dir_ / leaf).string();
        EXPECT_EQ(SavePng(path, px.data(), 8, 8, 32), kNoErr);
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), kNoErr);
        return link;
    }

    // Slots 0 and 2 hold pictures; slot 1 and slot 3 are empty.
    CShowSlides &ZeroAndTwo()
    {
        // The empty slot 1 has to be stored because slot 2 follows it; the empty slot 3 ends the
        // table and is left out. The turn given to slot 2 makes its matrix differ from the
        // default, so a matrix lost in storage shows up.
        for (int i = 0; i < 4; ++i) slides_.push_back(new CSeqElement());
        slides_[0]->link = Picture("a.png");
        slides_[0]->displayDelay = 1.0f;
        std::strcpy(slides_[0]->transitionName, "Dissolve");
        slides_[2]->link = Picture("c.png");
        slides_[2]->displayDelay = 3.0f;
        slides_[2]->Rotate90();
        for (CSeqElement *s : slides_) table_.Append(s);
        return table_;
    }

    // Pushes slides and header on a stack, then turns that into a file image: four checksum bytes,
    // the slide records, and the header at the very end.
    std::vector<uint8_t> FileImage(CShowSlides &slides, const CShowSettings &settings)
    {
        CStack stack;
        EXPECT_EQ(PushShowStream(stack, slides, settings, 0, nullptr), kNoErr);
        CMemBlock image(CMemPool::Data());
        EXPECT_EQ(MakeShowFileImage(stack, image), kNoErr);
        return Bytes(image.Data(), image.Size());
    }

    // Reads a file image the way an open does; the table keeps what it held unless all went well.
    long Read(const std::vector<uint8_t> &file, CShowSlides &into, CShowSettings &settings)
    {
        const fs::path path = dir_ / "read.shw";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is opened for reading. Truncating matters because one test writes
        // this path many times with different lengths.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(file.data()),
                                                                      std::streamsize(file.size()));
        CMemBlock image(CMemPool::Data());
        if (long rc = ReadShowFileImage(CFileSp(path.string()), image)) return rc;
        CStack stack;
        if (long rc = PushShowImage(stack, image)) return rc;
        // The header was pushed last and lies on top of the stack, so it has to come off before
        // any slide can.
        if (long rc = PopShowHeader(stack, settings)) return rc;
        return PopSlides(stack, into, -1, nullptr);
    }

    // Gives a changed image a matching checksum, so that a read gets past that test and meets the
    // damage meant for it. The old sum need not be cleared, since the first four bytes are not
    // summed. An image shorter than four bytes is returned as it is.
    static std::vector<uint8_t> WithChecksum(std::vector<uint8_t> file)
    {
        if (file.size() >= 4) WriteLE32(file.data(), ShowChecksum(file.data(), file.size()));
        return file;
    }

    fs::path dir_;
    std::vector<CSeqElement *> slides_;
    CShowSlides table_{CMemPool::Objects(), 0, 8, 1.0f};
};

TEST(ShowChecksum, SumsWholeWordsAfterTheFirst)
{
    // The expected sum equals the word XORed with its own bytes reversed: for 1 2 3 4 that is
    // 1^4=5, 2^3=1, 3^2=1, 4^1=5. The same word twice cancels to zero, and a file with nothing
    // after its first word sums to zero.
    struct Case { std::vector<uint8_t> file; std::vector<uint8_t> sum; } cases[] = {
        {{0, 0, 0, 0, 1, 2, 3, 4}, {5, 1, 1, 5}},
        {{9, 9, 9, 9, 1, 2, 3, 4, 0xAA, 0xBB, 0xCC}, {5, 1, 1, 5}},   // trailing bytes are not summed
        {{7, 7, 7, 7}, {0, 0, 0, 0}},
        {{0, 0, 0, 0, 1, 2, 3, 4, 1, 2, 3, 4}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        uint8_t stored[4];
        WriteLE32(stored, ShowChecksum(c.file.data(), c.file.size()));
        EXPECT_EQ(Bytes(stored, 4), c.sum);
    }
    std::vector<uint8_t> good = {5, 1, 1, 5, 1, 2, 3, 4};
    EXPECT_TRUE(ShowChecksumMatches(good.data(), good.size()));
    // One flipped bit in the stored sum is enough for a mismatch, though the summed bytes are
    // untouched.
    good[0] ^= 1;
    EXPECT_FALSE(ShowChecksumMatches(good.data(), good.size()));
    // Three bytes cannot hold a checksum, so the answer is a mismatch.
    EXPECT_FALSE(ShowChecksumMatches(good.data(), 3));
}

TEST_F(ShowStreamTest, SlotsZeroAndTwoStoreThreeRecordsLastFirstThenTheHeader)
{
    CShowSettings settings;
    // Four different bytes make the byte order of this field visible in the header.
    settings.pageCounter = 0x01020304;
    std::vector<uint8_t> file = FileImage(ZeroAndTwo(), settings);
    // A picture slot takes 328 + 608 + 12 = 948 bytes and an empty one 340. With the checksum and
    // a 100-byte header the file comes to 4 + 948 + 340 + 948 + 100 = 2340 bytes.
    const size_t picture = 328 + 608 + 12, empty = 328 + 12;
    ASSERT_EQ(file.size(), 4 + picture + empty + picture + ShowStream::kHeaderBytes);
    EXPECT_EQ(ReadLE32(file.data()), ShowChecksum(file.data(), file.size()));
    // The delay word of each slide block tells the slots apart: 2 (3.0), 1 (5.0), 0 (1.0).
    auto delayAt = [&](size_t block) { return ReadBEFloat(file.data() + 4 + block + 260); };
    // Offset 260 lies behind the 256-byte name field and one 4-byte value. Storing the last slot
    // first lets the reader, which pops from the end, meet slot 0 first.
    EXPECT_EQ(delayAt(0), 3.0f);
    EXPECT_EQ(delayAt(picture), 5.0f);
    EXPECT_EQ(delayAt(picture + empty), 1.0f);

    const uint8_t *h = file.data() + file.size() - ShowStream::kHeaderBytes;
    const std::vector<uint8_t> head = {0, 0, 0, 3,            // count
                                       0, 0, 0, 0,            // stand-alone
                                       0x40, 0, 0, 0,         // delay 2.0
                                       0, 0, 0, 1,            // click to advance
                                       0, 0, 0, 0,            // loop
                                       4, 3, 2, 1,            // page counter, little-endian
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(h, 36), head);
    // The version text fills 12 of the 64 bytes and the rest must be zero.
    std::vector<uint8_t> version(64, 0);
    std::memcpy(version.data(), "version 0.24", 12);
    EXPECT_EQ(Bytes(h + 36, 64), version);
}

TEST_F(ShowStreamTest, AShowWithoutPicturesStoresOnlyTheHeader)
{
    CSeqElement empty;
    table_.Append(&empty);
    std::vector<uint8_t> file = FileImage(table_, CShowSettings());
    // The slide is a local that dies before the fixture's table, so the table must let go of its
    // address.
    table_.Clear();
    EXPECT_EQ(file.size(), 4 + ShowStream::kHeaderBytes);
    EXPECT_EQ(ReadBE32(file.data() + 4), 0u);
}

TEST_F(ShowStreamTest, ReadsBackEqualSlidesAndSettings)
{
    CShowSettings settings;
    // Each value here differs from the default, so a field the reader skips cannot pass by chance.
    settings.standAlone = 1;
    settings.delay = 4.5f;
    settings.clickToAdvance = 0;
    settings.loop = 1;
    settings.pageCounter = 17;
    std::vector<uint8_t> file = FileImage(ZeroAndTwo(), settings);

    CShowSlides read(CMemPool::Objects(), 0, 8, 1.0f);
    CShowSettings back;
    ASSERT_EQ(Read(file, read, back), kNoErr);
    EXPECT_EQ(back.standAlone, 1);
    EXPECT_EQ(back.delay, 4.5f);
    EXPECT_EQ(back.clickToAdvance, 0);
    EXPECT_EQ(back.loop, 1);
    EXPECT_EQ(back.pageCounter, 17);
    // Four slots were written, but the empty last one was not stored.
    ASSERT_EQ(read.Count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CSeqElement &a = *slides_[i], &b = *read[i];
        EXPECT_EQ(a.displayDelay, b.displayDelay);
        EXPECT_STREQ(a.transitionName, b.transitionName);
        EXPECT_EQ(std::memcmp(&a.matrix, &b.matrix, sizeof a.matrix), 0);
        ASSERT_EQ(a.link == nullptr, b.link == nullptr);
        // A link already in the table is reused.
        if (a.link) {
            EXPECT_EQ(a.link, b.link);
        }
    }
    // The read created these slides, so they are freed here; TearDown frees only those in slides_.
    DeleteShowSlides(read);
}

TEST_F(ShowStreamTest, EveryTruncationEndsInACodeAndOnlyWholeSlidesReadBeforeItJoin)
{
    std::vector<uint8_t> file = FileImage(ZeroAndTwo(), CShowSettings());
    // Marks the table's earlier contents. It is a local, so it must stay in the table and never be
    // deleted.
    CSeqElement kept;
    CShowSlides into(CMemPool::Objects(), 0, 8, 1.0f);
    into.Append(&kept);
    // The slides a damaged read may leave, as slots 0, 1 and 2 are read in that order.
    const float delays[] = {1.0f, 5.0f, 3.0f};
    const bool pictures[] = {true, false, true};
    // Cut at the end (the file as a short write leaves it), and cut at the front behind a fresh checksum
    // (the stream's records damaged, its header whole).
    for (size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<std::vector<uint8_t>> damaged = {std::vector<uint8_t>(file.begin(), file.begin() + long(n))};
        if (n >= 4) {
            std::vector<uint8_t> front(file.begin(), file.begin() + 4);
            // Keeps the last n - 4 bytes behind the four checksum bytes. With n = 1392, for
            // example, 1388 bytes remain: the header (100), slot 0 (948) and slot 1 (340), with
            // slot 2 gone.
            front.insert(front.end(), file.begin() + long(file.size() - n + 4), file.end());
            damaged.push_back(WithChecksum(front));
        }
        for (const auto &bytes : damaged) {
            CShowSettings settings;
            EXPECT_NE(Read(bytes, into, settings), kNoErr);
            ASSERT_GE(into.Count(), 1u);
            // Two slides and the kept one are the most possible: slot 2 is stored first and read
            // last, so a cut at the front always reaches it.
            ASSERT_LE(into.Count(), 3u) << "never the damaged slot itself";
            EXPECT_EQ(into[into.Count() - 1], &kept);
            for (size_t i = 0; i + 1 < into.Count(); ++i) {
                EXPECT_EQ(into[i]->displayDelay, delays[i]) << i;
                EXPECT_EQ(into[i]->link != nullptr, pictures[i]) << i;
            }
            // Read slides stand ahead of the kept one, so index 0 is one of them until a single
            // entry is left. Removing them gives the next damaged image the same starting table.
            while (into.Count() > 1) {
                delete into[0];
                into.Remove(0);
            }
        }
    }
}

TEST_F(ShowStreamTest, BadVersionAndTooManySlidesAreRefusedWithTheirMessages)
{
    std::vector<uint8_t> file = FileImage(table_, CShowSettings());
    CShowSlides into(CMemPool::Objects(), 0, 8, 1.0f);
    CShowSettings settings;

    std::vector<uint8_t> version = file;
    // The version field is the last 64 bytes, and index 11 is its final character, the 4 of 0.24.
    version[version.size() - 64 + 11] = '5';   // "version 0.25"
    EXPECT_EQ(Read(WithChecksum(version), into, settings), kErrBadData);
    EXPECT_EQ(g_told, std::vector<long>{ShowStream::kStrBadVersion});

    // The count sits just before the header's other 96 bytes.
    g_told.clear();
    std::vector<uint8_t> many = file;
    // The limit is tried from both sides: 100001 is refused with a message, while 100000 gets
    // through to the missing records.
    WriteBE32(many.data() + many.size() - ShowStream::kHeaderBytes, 100001);
    EXPECT_EQ(Read(WithChecksum(many), into, settings), kErrBadData);
    EXPECT_EQ(g_told, std::vector<long>{ShowStream::kStrTooManySlides});

    // 100000 is not too many: it fails only because the records are not there.
    g_told.clear();
    WriteBE32(many.data() + many.size() - ShowStream::kHeaderBytes, 100000);
    EXPECT_EQ(Read(WithChecksum(many), into, settings), kErrBadData);
    EXPECT_TRUE(g_told.empty());
    EXPECT_EQ(into.Count(), 0u);
}

TEST_F(ShowStreamTest, PreviewFillsThreeLinksAndNeverAddsOneTwice)
{
    const fs::path show = dir_ / "Preview.shw";
    {
        std::vector<uint8_t> file = FileImage(ZeroAndTwo(), CShowSettings());
        std::ofstream(show, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    }
    CImLink *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(ReadShowPreview(CFileSp(show.string()), a, b, c), kNoErr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);   // slide 1 is an empty slot
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->FileSpec().LeafName(), "a.png");
    EXPECT_EQ(c->FileSpec().LeafName(), "c.png");
    EXPECT_TRUE(GetImLinkMgr()->OwnsLink(a));
    // Counted after the first preview. Both pictures are in the table by then, so a second preview
    // of the same show must find them there and leave the count alone.
    size_t links = GetImLinkTable()->Count();
    ASSERT_EQ(ReadShowPreview(CFileSp(show.string()), a, b, c), kNoErr);
    EXPECT_EQ(GetImLinkTable()->Count(), links);

    // A show without slides is bad data; a missing file is -43.
    CShowSlides nothing(CMemPool::Objects(), 0, 8, 1.0f);
    std::vector<uint8_t> none = FileImage(nothing, CShowSettings());
    const fs::path noSlides = dir_ / "None.shw";
    std::ofstream(noSlides, std::ios::binary).write(reinterpret_cast<const char *>(none.data()), std::streamsize(none.size()));
    EXPECT_EQ(ReadShowPreview(CFileSp(noSlides.string()), a, b, c), kErrBadData);
    EXPECT_EQ(ReadShowPreview(CFileSp((dir_ / "missing.shw").string()), a, b, c), kErrFileNotFound);
    // Neither failed preview may leave a link behind.
    EXPECT_EQ(GetImLinkTable()->Count(), links);
}

} // namespace
