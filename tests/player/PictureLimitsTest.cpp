// Picture bombs against every JPEG reader of the two programs (the player's, the image library's and the
// page archive's): one scan limit, one refusal of a declared size that would hold too much, decoding at
// the size the use needs, and a decode that stops when the program asks.
#include "PictureBombs.h"
#include "PlayerTestSupport.h"
#include "tools/showwriter/ShowWriter.h"

#include "engine/common/ArchivePictures.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/PictureLimits.h"
#include "pixwell/LoadPicture.h"
#include "player/CPage.h"
#include "player/CPlayer.h"
#include "player/CShow.h"
#include "player/CSideShow.h"
#include "player/JpegPictures.h"

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

using testshow::JpegKind;

class PictureLimitsTest : public PlayerTest {
protected:
    void TearDown() override
    {
        SetDecodeCancelCheck(nullptr);
        PlayerTest::TearDown();
    }

    // Each reader on the bytes: 0 or its code, and the picture's size.
    struct Reader {
        const char *name;
        std::function<long(const std::string &path, const std::vector<uint8_t> &bytes, C2iVector &size)> read;
    };
    std::vector<Reader> Readers(int32_t box = 0) const
    {
        return {
            {"player", [box](const std::string &path, const std::vector<uint8_t> &, C2iVector &size) {
                 CImage *picture = nullptr;
                 long rc = player::LoadJpegImage(picture, CFileSp(path), nullptr, box, box);
                 if (picture) size = {picture->Width(), picture->Height()};
                 delete picture;
                 return rc;
             }},
            {"image library", [box](const std::string &path, const std::vector<uint8_t> &, C2iVector &size) {
                 CImage picture;
                 long rc = box ? LoadPictureReduced(path, picture, box, box) : LoadPicture(path, picture);
                 size = {picture.Width(), picture.Height()};
                 return rc;
             }},
            {"page archive", [](const std::string &, const std::vector<uint8_t> &bytes, C2iVector &size) {
                 CImage picture(2, 2);
                 long rc = ::JpegBytesToPicture(picture, bytes.data(), bytes.size(), 255);
                 size = {picture.Width(), picture.Height()};
                 return rc;
             }},
        };
    }
    long Read(const Reader &reader, const std::vector<uint8_t> &bytes, C2iVector *size = nullptr)
    {
        testshow::Write(Path("p.jpg"), bytes);
        C2iVector got{0, 0};
        long rc = reader.read(Path("p.jpg"), bytes, got);
        if (size) *size = got;
        return rc;
    }
};

TEST_F(PictureLimitsTest, EveryReaderStopsAtTheSameScanCount)
{
    const std::vector<uint8_t> progressive = testshow::MakeJpeg(64, 48, JpegKind::Progressive);
    const std::vector<uint8_t> most = bombs::WithScans(progressive, kMaxJpegScans);
    const std::vector<uint8_t> tooMany = bombs::WithScans(progressive, kMaxJpegScans + 1);
    ASSERT_EQ(bombs::CountScans(most), kMaxJpegScans);
    for (const Reader &r : Readers()) {
        SCOPED_TRACE(r.name);
        C2iVector size;
        EXPECT_EQ(Read(r, most, &size), kNoErr);
        EXPECT_EQ(size.x, 64);
        EXPECT_EQ(Read(r, tooMany), kErrBadData);
    }
}

TEST_F(PictureLimitsTest, ADeclaredSizeThatWouldHoldTooMuchIsRefusedFromTheHeader)
{
    // 8192 x 8192 progressive at 4:2:0 keeps 192 MB of coefficients; 2048 x 2048 keeps 12 MB.
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        bool refused;
    } cases[] = {
        {"progressive 8192 x 8192", bombs::ScanBomb(8192, 8192, 10), true},
        {"progressive 8192 x 8192, scan repeated", bombs::ScanBomb(8192, 8192, 90), true},
        {"progressive 2048 x 2048", bombs::ScanBomb(2048, 2048, 10), false},
        {"baseline 12000 x 9000", bombs::DeclaredHuge(12000, 9000), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The player's reader shows what a file cut short holds, so only the refusal tells.
        C2iVector size;
        long rc = Read(Readers(640)[0], c.bytes, &size);
        if (c.refused) {
            EXPECT_EQ(rc, kErrBadData);
        } else {
            EXPECT_EQ(rc, kNoErr);
            EXPECT_EQ(size.x, 2048 / 2);   // fitted into 640 x 640, covered by 1/2
        }
        if (c.refused) {
            for (const Reader &r : Readers()) EXPECT_EQ(Read(r, c.bytes), kErrBadData) << r.name;
        }
    }
}

TEST_F(PictureLimitsTest, PicturesDecodeAtTheSizeTheirUseNeeds)
{
    const std::vector<uint8_t> big = testshow::MakeJpeg(2000, 1500, JpegKind::Baseline);
    // box: the square a page fits into; the decode covers the fit (2000 x 1500 into box x box).
    const struct {
        int32_t box, w, h;
    } cases[] = {{640, 1000, 750}, {250, 250, 188}, {1000, 1000, 750}, {1024, 2000, 1500}, {0, 2000, 1500}};
    for (const auto &c : cases)
        for (int i = 0; i < 2; ++i) {
            const Reader reader = Readers(c.box)[size_t(i)];
            SCOPED_TRACE(std::string(reader.name) + " box " + std::to_string(c.box));
            C2iVector size;
            ASSERT_EQ(Read(reader, big, &size), kNoErr);
            EXPECT_EQ(size.x, c.w);
            EXPECT_EQ(size.y, c.h);
        }

    // The 701-byte kind of bomb: 8192 x 8192 declared, a page of 640 needs 1024 x 1024 at most.
    const std::vector<uint8_t> bomb = bombs::DeclaredHuge(8192, 8192);
    EXPECT_LT(bomb.size(), 1000u);
    C2iVector size;
    EXPECT_EQ(Read(Readers(640)[0], bomb, &size), kNoErr);
    EXPECT_EQ(size.x, 1024);
    EXPECT_EQ(size.y, 1024);
}

TEST_F(PictureLimitsTest, ADecodeStopsWhenTheProgramAsks)
{
    static int asked = 0;
    asked = 0;
    SetDecodeCancelCheck([] { return ++asked > 0; });
    for (JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive}) {
        const std::vector<uint8_t> bytes = testshow::MakeJpeg(64, 48, kind);
        for (const Reader &r : Readers()) {
            SCOPED_TRACE(r.name);
            const int before = asked;
            long rc = Read(r, bytes);
            EXPECT_GT(asked, before);
            // The page archive's reader has no cancel code of its own: its failure is bad data.
            EXPECT_EQ(rc, std::string(r.name) == "page archive" ? kErrBadData : kErrCancelled);
        }
    }
    SetDecodeCancelCheck(nullptr);
    for (const Reader &r : Readers()) EXPECT_EQ(Read(r, testshow::MakeJpeg(64, 48, JpegKind::Baseline)), kNoErr);
}

TEST_F(PictureLimitsTest, ThePlayersDecodesStopForEscOnTheMainThreadOnly)
{
    KelvoSysTerminate_(0);
    ASSERT_NE(CBackend::Start(CBackend::Type::Offscreen), nullptr);
    SetDecodeCancelCheck(player::EscapeStopsDecoding);
    const std::vector<uint8_t> bytes = testshow::MakeJpeg(64, 48, JpegKind::Progressive);
    const Reader reader = Readers()[0];
    EXPECT_EQ(Read(reader, bytes), kNoErr);
    COffscreenBackend::Running()->InjectKey(kVkEscape, 27, false, false, false);
    EXPECT_EQ(Read(reader, bytes), kErrCancelled);
    // The Esc is left for the program, which ends on it.
    EXPECT_TRUE(CPlatform::KeyDownInQueue(kVkEscape));
    // The loader's decodes do not look at keys.
    long onLoader = -1;
    std::thread loader([&] { onLoader = Read(reader, bytes); });
    loader.join();
    EXPECT_EQ(onLoader, kNoErr);
    CPlatform::FlushQueue();
    EXPECT_EQ(Read(reader, bytes), kNoErr);
}

// A page whose decode Esc stopped.
class StoppedPage : public player::CPage {
public:
    StoppedPage() { TakeTransition("Cut", 0.5f); }
    long Render(CImage *, float, bool) override
    {
        ++renders;
        return kErrCancelled;
    }
    int renders = 0;
};

TEST_F(PictureLimitsTest, AFirstPageStoppedByEscEndsThePlayerWithoutTryingTheRest)
{
    KelvoSysTerminate_(0);
    ASSERT_NE(CBackend::Start(CBackend::Type::Offscreen), nullptr);
    player::SlideTable none(CMemPool::Objects(), 0, 4);
    player::CShow show(none, "Cut", 640, 480, CFileSp());
    auto *first = new StoppedPage, *second = new StoppedPage;
    show.AddPage(first);
    show.AddPage(second);
    CImage target(640, 480);
    player::CPlayer stopped(&show, nullptr, 0, 0, 0, 0, 1);
    // Not "no page can be shown": the show is fine, the user is leaving.
    EXPECT_EQ(stopped.NextPage(nullptr, &target, 0), kErrCancelled);
    EXPECT_EQ(first->renders, 1);
    EXPECT_EQ(second->renders, 0);
    EXPECT_FALSE(stopped.IsValid());
    KelvoSysTerminate_(0);
}

}  // namespace
