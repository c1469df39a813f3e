// Loading stand-alone shows: every check the player makes, its message and its code, and what it keeps.
#include "PlayerTestSupport.h"
#include "tools/showwriter/ShowWriter.h"

#include "kelvo/core/ResultCodes.h"
#include "player/CImLink.h"
#include "player/CSeqElement.h"
#include "player/ShowLoading.h"

#include <cmath>
#include <limits>

using namespace player;
using testshow::Show;
using testshow::Slide;

namespace {

// Writes show files into the scratch folder, loads them with LoadStandAloneShow and compares the
// result code, the message and the loaded slides with what is expected. A test fills a
// testshow::Show, testshow::File turns it into bytes, and LoadBytes stores these as Trip.sas and
// reads them into the fixture's table_ and flags_. Both are shared by the loads of one test, so a
// successful load is followed by DeleteSlides before the next one. A refused load must leave
// table_ empty by itself.
const std::string kCorrupted = "The filmstrip has been corrupted.";
const std::string kIncompatible = "The filmstrip is an incompatible version.";

class ShowLoadingTest : public PlayerTest {
protected:
    // The base set-up wipes and recreates the scratch folder, so the media folder and its picture
    // can be made only after it.
    void SetUp() override
    {
        PlayerTest::SetUp();
        std::filesystem::create_directories(Path("TripMedia"));
        testshow::Write(Path("TripMedia/1a.jpg"), testshow::MakeJpeg(8, 8, testshow::JpegKind::Baseline));
    }
    void TearDown() override
    {
        // Tests may leave their last load in the table; it is cleared here, also when an ASSERT
        // ended the test early.
        DeleteSlides(table_);
        PlayerTest::TearDown();
    }

    // A slide as a stand-alone save stores it: the picture where it was, the copy in the media folder.
    static Slide Stored(const std::string &copy = "C:\\Shows\\TripMedia\\1a.jpg")
    {
        Slide s;
        s.hasPicture = s.hasArchived = true;
        s.picture.path = "C:\\Pictures\\a.jpg";
        s.archived.path = copy;
        return s;
    }

    long Load(const Show &show) { return LoadBytes(testshow::File(show)); }
    // Takes raw bytes, so a test can damage a file after it was put together, such as flipping a
    // checksum byte.
    long LoadBytes(const std::vector<uint8_t> &bytes)
    {
        testshow::Write(Path("Trip.sas"), bytes);
        CFileSp spec(Path("Trip.sas"));
        return LoadStandAloneShow(&spec, table_, flags_);
    }

    SlideTable table_{nullptr, 0, 32};
    ShowFlags flags_;
};

TEST_F(ShowLoadingTest, AStoredShowLoadsWithItsSettingsAndSlides)
{
    Show show;
    show.loop = 1;
    show.click = 0;
    Slide first = Stored();
    first.transition = "Ripple";
    first.speed = 0.25f;
    first.delay = 3.5f;
    first.hasSound = true;
    first.sound = CSoundFxData(8, "C:\\Shows\\TripMedia\\1song.wav");
    first.sound.flags |= CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
    show.slides = {first, Slide(), Stored()};   // an empty slot between two pictures

    ASSERT_EQ(Load(show), kNoErr);
    EXPECT_TRUE(Notified().empty());
    EXPECT_EQ(flags_.loop, 1);
    EXPECT_EQ(flags_.clickToAdvance, 0);
    // The empty slot counts too: the picture after it keeps index 2.
    ASSERT_EQ(table_.Count(), 3u);
    CSeqElement *s = table_[0];
    EXPECT_STREQ(s->TransitionName(), "Ripple");
    EXPECT_FLOAT_EQ(s->EffectiveSpeed(), 0.25f);
    EXPECT_FLOAT_EQ(s->EffectiveDelay(), 3.5f);
    // With a stored copy present, ImageLink leads to the copy in the media folder while
    // PictureLink still gives the original path.
    ASSERT_TRUE(s->UsesArchived());
    EXPECT_STREQ(s->ImageLink()->FileSpec().Text(), "C:\\Shows\\TripMedia\\1a.jpg");
    EXPECT_STREQ(s->PictureLink()->FileSpec().Text(), "C:\\Pictures\\a.jpg");
    EXPECT_EQ(s->ImageLink()->Status(), 3);
    EXPECT_TRUE(s->ImageLink()->Linked());
    EXPECT_TRUE(s->Sound().flags & CSoundFxData::kSoundSet);
    EXPECT_STREQ(s->Sound().file.Text(), "C:\\Shows\\TripMedia\\1song.wav");
    EXPECT_EQ(table_[1]->ImageLink(), nullptr);
    EXPECT_NE(table_[2]->ImageLink(), nullptr);
}

// One unsuitable file with the answer expected for it. The bytes come from a function, so a file
// is built only when its case runs.
struct RefusedCase {
    const char *name;
    std::function<std::vector<uint8_t>()> bytes;
    long code;
    std::string message;   // empty: nothing is said
};

TEST_F(ShowLoadingTest, RefusedShowsSayWhyOnceAndLeaveTheTableEmpty)
{
    auto file = [](Show show) { return testshow::File(show); };
    auto one = [](Slide s) { Show show; show.slides = {s}; return show; };
    const std::string notStored = PlayerString(kStrNotStandAlone);
    // Several cases sit just past a limit: 260 characters where 259 is the longest path taken,
    // 100001 slides where 100000 is the limit, and three bytes where the checksum word alone needs
    // four. In "slide cut short" two slides are written and three announced, so the third record
    // is not there. A wrong version and a picture without a stored copy have messages of their
    // own.
    std::vector<RefusedCase> cases = {
        {"empty file", [] { return std::vector<uint8_t>(); }, kErrBadData, kCorrupted},
        {"three bytes", [] { return std::vector<uint8_t>{1, 2, 3}; }, kErrBadData, kCorrupted},
        {"bad checksum", [&] { auto b = file(one(Stored())); b[0] ^= 0x5A; return b; }, kErrBadData, kCorrupted},
        {"other version", [&] { Show s = one(Stored()); s.version = "version 0.23"; return file(s); },
         kErrBadData, kIncompatible},
        {"version of 64 characters", [&] { Show s = one(Stored()); s.version = std::string(64, 'v'); return file(s); },
         kErrBadData, kIncompatible},
        {"no slides", [&] { return file(Show()); }, kErrBadData, kCorrupted},
        {"negative count", [&] { Show s; s.useOverride = true; s.countOverride = -3; return file(s); },
         kErrBadData, kCorrupted},
        {"count over the limit", [&] { Show s = one(Stored()); s.useOverride = true; s.countOverride = 100001; return file(s); },
         kErrBadData, kCorrupted},
        {"only empty slots", [&] { Show s; s.slides = {Slide(), Slide()}; return file(s); }, kErrBadData, kCorrupted},
        {"picture not stored", [&] { Slide s = Stored(); s.hasArchived = false; return file(one(s)); },
         kErrBadData, notStored},
        {"link to something other than a file", [&] { Slide s = Stored(); s.archived.kind = 1; return file(one(s)); },
         kErrBadData, kCorrupted},
        {"path of 260 characters", [&] { Slide s = Stored(); s.archived.path = std::string(260, 'p'); return file(one(s)); },
         kErrBadData, kCorrupted},
        {"path without terminator", [&] { Slide s = Stored(); s.archived.terminated = false; return file(one(s)); },
         kErrBadData, kCorrupted},
        {"slide cut short", [&] { Show s; s.slides = {Stored(), Stored()}; s.useOverride = true; s.countOverride = 3; return file(s); },
         kErrBadData, kCorrupted},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the whole test; without this the count of one below would hold for
        // the first case only.
        CAppl::ClearSaid();
        EXPECT_EQ(LoadBytes(c.bytes()), c.code);
        // Holds also for "slide cut short", whose file starts with two whole slides, so the loop
        // needs no DeleteSlides between cases.
        EXPECT_EQ(table_.Count(), 0u);
        std::vector<std::string> said = Notified();
        if (c.message.empty()) {
            EXPECT_TRUE(said.empty());
        } else {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], c.message);
        }
    }
}

TEST_F(ShowLoadingTest, EdgesThatStillLoad)
{
    // Bytes after the version's terminator do not count.
    Show tail;
    tail.slides = {Stored()};
    tail.versionTail = {'x', 'y'};
    EXPECT_EQ(Load(tail), kNoErr);
    DeleteSlides(table_);

    // A slide with no picture at all passes the stored-picture check.
    Show mixed;
    // One stored picture is enough: two empty slots alone are refused as corrupted, but an empty
    // slot beside a picture is accepted.
    mixed.slides = {Slide(), Stored()};
    EXPECT_EQ(Load(mixed), kNoErr);
    DeleteSlides(table_);

    // A stored path of 259 characters is the longest taken; the name beyond 63 characters is cut.
    Show longNames;
    Slide s = Stored();
    s.picture.path = std::string(259, 'q');
    s.transition = std::string(100, 't');
    longNames.slides = {s};
    ASSERT_EQ(Load(longNames), kNoErr);
    EXPECT_EQ(std::string(table_[0]->TransitionName()), std::string(63, 't'));
    EXPECT_EQ(std::string(table_[0]->PictureLink()->FileSpec().Text()), std::string(259, 'q'));
    DeleteSlides(table_);

    // Stored copies are not looked for while loading: one missing from the media folder, or named
    // outside it, loads and is found wanting when its page is drawn.
    for (const char *copy : {"C:\\Shows\\TripMedia\\9gone.jpg", "C:\\x\\..\\.."}) {
        Show gone;
        gone.slides = {Stored(copy)};
        EXPECT_EQ(Load(gone), kNoErr) << copy;
        EXPECT_TRUE(Notified().empty()) << copy;
        DeleteSlides(table_);
    }

    // A Mac-style stored copy is found by its leaf, and a file of any extension is read.
    Show mac;
    mac.slides = {Stored("Disk:Shows:TripMedia:1a.jpg")};
    // Written directly, since LoadBytes stores under the .sas name. The loaded slides are left for
    // TearDown.
    testshow::Write(Path("Trip.show"), testshow::File(mac));
    CFileSp other(Path("Trip.show"));
    EXPECT_EQ(LoadStandAloneShow(&other, table_, flags_), kNoErr);
}

TEST_F(ShowLoadingTest, CountOfExactlyTheLimitIsRead)
{
    // 100000 announced slides: the count is taken and the reading runs out of records, not refused for the
    // count; the record that is not there is a damaged show.
    Show show;
    show.slides = {Stored()};
    show.useOverride = true;
    show.countOverride = kMaxSlides;
    EXPECT_EQ(Load(show), kErrBadData);
    EXPECT_EQ(Notified(), std::vector<std::string>{kCorrupted});
}

TEST_F(ShowLoadingTest, TimingFromTheFileIsKeptInBounds)
{
    struct Timing {
        float speed, delay, wantSpeed, wantDelay;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Speed is held between 0 and 1: -1 becomes 0 and 7 becomes 1, while NaN gives 0.5. A delay of
    // -2 becomes 0, and so do infinity and NaN, rather than some longest delay. The last case,
    // 0.75 and 12, is in range and comes back unchanged.
    const Timing cases[] = {{-1, -2, 0, 0}, {7, inf, 1, 0}, {nan, nan, 0.5f, 0}, {0.75f, 12, 0.75f, 12}};
    for (const Timing &t : cases) {
        Show show;
        Slide s = Stored();
        s.speed = t.speed;
        s.delay = t.delay;
        // A NaN in the matrix must not get through: Orientation gives 1 and 0 for the first two
        // entries below.
        s.matrix[1] = nan;
        show.slides = {s};
        ASSERT_EQ(Load(show), kNoErr);
        EXPECT_EQ(table_[0]->EffectiveSpeed(), t.wantSpeed);
        EXPECT_EQ(table_[0]->EffectiveDelay(), t.wantDelay);
        float m[4];
        table_[0]->Orientation(m);
        EXPECT_EQ(m[0], 1);
        EXPECT_EQ(m[1], 0);
        DeleteSlides(table_);
    }
}

TEST_F(ShowLoadingTest, FilesThatCannotBeReadGiveTheFileLayersCode)
{
    CFileSp missing(Path("Nowhere.sas"));
    // A missing file keeps the file layer's code and a null spec gives kErrGeneric. Nothing is
    // said for either, unlike damaged contents, which are announced.
    EXPECT_EQ(LoadStandAloneShow(&missing, table_, flags_), kErrFileNotFound);
    EXPECT_EQ(LoadStandAloneShow(nullptr, table_, flags_), kErrGeneric);
    EXPECT_TRUE(Notified().empty());
}

TEST_F(ShowLoadingTest, AFolderIsADamagedShow)
{
    CFileSp folder(Path("TripMedia"));
    EXPECT_EQ(LoadStandAloneShow(&folder, table_, flags_), kErrBadData);
    EXPECT_EQ(Notified(), std::vector<std::string>{kCorrupted});
}

TEST(ShowChecksumTest, MatchesTheStoredWord)
{
    // The first four bytes are the place of the stored word and do not count; the data is 1, 2, 3,
    // 4. The result's bytes, lowest first, equal 1^4, 2^3, 3^2 and 4^1, that is 5, 1, 1, 5.
    std::vector<uint8_t> one = {0, 0, 0, 0, 1, 2, 3, 4};
    uint32_t sum = ShowChecksum(one.data(), one.size());
    uint8_t stored[4];
    WriteLE32(stored, sum);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 4), (std::vector<uint8_t>{5, 1, 1, 5}));
    // With the stored word alone there is no data left, so the result is 0 although the bytes are
    // not.
    std::vector<uint8_t> four = {9, 9, 9, 9};
    EXPECT_EQ(ShowChecksum(four.data(), four.size()), 0u);
    // Three more bytes do not fill a four-byte word and leave the sum unchanged.
    one.insert(one.end(), {7, 7, 7});
    EXPECT_EQ(ShowChecksum(one.data(), one.size()), sum);
}

}  // namespace
