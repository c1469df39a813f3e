// Movies: packed bitmaps into pictures, still frames of AVI movies, and a movie window playing to its end.
#include "movies_avi.h"

#include "engine/studio/CBitMapRead.h"
#include "engine/studio/CMovieGrabber.h"
#include "engine/studio/CMoviePlayer.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A packed DIB: header, palette entries (0x00RRGGBB each) and rows as given, bottom row first.
std::vector<uint8_t> Dib(int32_t w, int32_t h, uint16_t depth, uint32_t clrUsed, const std::vector<uint32_t> &palette,
                         const std::vector<std::vector<uint8_t>> &rows)
{
    // Header fields not set here stay zero, the compression among them, which means plain
    // uncompressed rows.
    std::vector<uint8_t> d(40);
    WriteLE32(&d[0], 40);
    WriteLE32(&d[4], uint32_t(w));
    WriteLE32(&d[8], uint32_t(h));
    d[12] = 1;
    d[14] = uint8_t(depth);
    WriteLE32(&d[32], clrUsed);
    for (uint32_t c : palette) {
        // Palette entries are stored blue first, with an unused fourth byte.
        uint8_t q[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
        d.insert(d.end(), q, q + 4);
    }
    const size_t stride = CBitMapRead::Stride(w, depth);
    for (auto row : rows) {
        // Rows are padded with zeros to a multiple of four bytes, so a test may give only the
        // bytes it cares about: {1} at 4 pixels of 24 bits becomes 12 bytes. The loop works on a
        // copy, so the caller's row stays as it was.
        row.resize(stride, 0);
        d.insert(d.end(), row.begin(), row.end());
    }
    return d;
}

std::unique_ptr<CImage> Convert(const std::vector<uint8_t> &dib, long expect = kNoErr)
{
    CBitMapRead reader(dib.data(), dib.size());
    // Starts as null, so a refused bitmap gives back an empty pointer that callers can test.
    CImage *out = nullptr;
    EXPECT_EQ(reader.ToImage(&out), expect);
    return std::unique_ptr<CImage>(out);
}

TEST(BitMapRead, ConvertsEveryDepthBottomUpWithOpaqueAlpha)
{
    // 1 bit, width 10: each row is 4 bytes, and the 6 bits after the tenth pixel are not read.
    auto one = Dib(10, 2, 1, 0, {0x102030, 0xA0B0C0}, {{0b10110011, 0b01111111}, {0xFF, 0xC0}});
    CBitMapRead r1(one.data(), one.size());
    // 40 bytes of header and two palette entries of 4 bytes each.
    EXPECT_EQ(r1.BitsOffset(), 48u);
    auto p1 = Convert(one);
    ASSERT_TRUE(p1);
    const uint32_t a = 0xFF102030u, b = 0xFFA0B0C0u;
    // The highest bit is the leftmost pixel: 10110011 gives b a b b a a b b, and the first two
    // bits of the next byte give a b. This row comes first in the data and so lands at y = 1.
    const uint32_t bottom[10] = {b, a, b, b, a, a, b, b, a, b};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(p1->At(x, 1), bottom[x]) << x;
        EXPECT_EQ(p1->At(x, 0), b) << x;
    }

    // 4 bits with 16 entries: the rows start 64 bytes after the header.
    std::vector<uint32_t> pal16(16);
    for (uint32_t i = 0; i < 16; ++i) pal16[i] = i * 0x0F0F0F;
    // The high half of a byte is the left pixel, so 0x1F 0x70 reads as indexes 1, 15 and 7.
    auto four = Dib(3, 1, 4, 0, pal16, {{0x1F, 0x70}});
    CBitMapRead r4(four.data(), four.size());
    EXPECT_EQ(r4.BitsOffset(), 40u + 64u);
    auto p4 = Convert(four);
    EXPECT_EQ(p4->At(0, 0), 0xFF000000u | 1 * 0x0F0F0F);
    EXPECT_EQ(p4->At(1, 0), 0xFF000000u | 15 * 0x0F0F0F);
    EXPECT_EQ(p4->At(2, 0), 0xFF000000u | 7 * 0x0F0F0F);

    // 8 bits with no count: 256 entries. With a count of 2, indexes past the table are black.
    std::vector<uint32_t> pal256(256);
    for (uint32_t i = 0; i < 256; ++i) pal256[i] = i << 16 | (255 - i);
    auto eight = Dib(2, 1, 8, 0, pal256, {{200, 3}});
    CBitMapRead r8(eight.data(), eight.size());
    EXPECT_EQ(r8.BitsOffset(), 40u + 1024u);
    auto p8 = Convert(eight);
    EXPECT_EQ(p8->At(0, 0), 0xFF000000u | pal256[200]);
    auto shortPal = Dib(2, 1, 8, 2, {0x111111, 0x222222}, {{1, 5}});
    auto ps = Convert(shortPal);
    EXPECT_EQ(ps->At(0, 0), 0xFF222222u);
    EXPECT_EQ(ps->At(1, 0), 0xFF000000u);

    // Little-endian 0x7C00 is red 31 of 31 and 0x001F is blue 31. Five bits are only shifted up,
    // so 31 becomes 0xF8 and not 0xFF.
    auto sixteen = Dib(2, 1, 16, 0, {}, {{0x00, 0x7C, 0x1F, 0x00}});
    auto p16 = Convert(sixteen);
    EXPECT_EQ(p16->At(0, 0), 0xFFF80000u);
    EXPECT_EQ(p16->At(1, 0), 0xFF0000F8u);
    auto t24 = Dib(1, 1, 24, 0, {}, {{0x33, 0x22, 0x11}});
    EXPECT_EQ(Convert(t24)->At(0, 0), 0xFF112233u);
    // The fourth byte, 0x99, must not turn up as alpha.
    auto t32 = Dib(1, 1, 32, 0, {}, {{0x33, 0x22, 0x11, 0x99}});
    EXPECT_EQ(Convert(t32)->At(0, 0), 0xFF112233u);
}

TEST(BitMapRead, RefusesTopDownTruncatedAndMalformedBitmaps)
{
    auto good = Dib(4, 2, 24, 0, {}, {{1}, {2}});
    auto topDown = good;
    topDown.at(8) = 0xFE;   // height -2, little-endian
    topDown.at(9) = topDown.at(10) = topDown.at(11) = 0xFF;
    auto truncated = good;
    // The whole bitmap is 40 + 2 x 12 = 64 bytes, so this one lacks just the last byte of its last
    // row.
    truncated.resize(truncated.size() - 1);
    auto hugeHeader = good;
    WriteLE32(&hugeHeader[0], 0x7FFFFFFF);
    auto smallHeader = good;
    WriteLE32(&smallHeader[0], 12);
    // Four bytes for each of 0xFFFFFFFF entries wraps round in 32 bits to 0xFFFFFFFC, so a size
    // check done in 32 bits could be fooled.
    auto hugeCount = Dib(1, 1, 8, 0xFFFFFFFF, {}, {{0}});
    auto zeroWidth = good;
    WriteLE32(&zeroWidth[4], 0);
    for (const auto *dib : {&topDown, &truncated, &hugeHeader, &smallHeader, &hugeCount, &zeroWidth}) {
        CBitMapRead reader(dib->data(), dib->size());
        EXPECT_FALSE(reader.IsValid());
        EXPECT_FALSE(Convert(*dib, kErrBadData));
    }
    // One byte less than a header, though the bytes themselves are good.
    CBitMapRead none(good.data(), 39);
    EXPECT_FALSE(none.IsValid());
}

class Grabber : public ::testing::TestWithParam<AVCodecID> {
protected:
    // Encoding happens once for the suite. The tests share the files through the static folder, so
    // they must leave both movies as they are.
    static void SetUpTestSuite()
    {
        dir_ = fs::temp_directory_path() / ("vorn_movies_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        ASSERT_TRUE(movies::WriteAvi((dir_ / "raw.avi").string(), AV_CODEC_ID_RAWVIDEO));
        ASSERT_TRUE(movies::WriteAvi((dir_ / "mjpeg.avi").string(), AV_CODEC_ID_MJPEG));
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    // A show left open would make its media folder part of a later test's search.
    void TearDown() override { CloseSavedFile(); }

    CFileSp Spec() const { return CFileSp((dir_ / (GetParam() == AV_CODEC_ID_RAWVIDEO ? "raw.avi" : "mjpeg.avi")).string()); }
    // Raw frames must match exactly, while MJPEG may be off by up to 14 in a channel.
    int Tolerance() const { return GetParam() == AV_CODEC_ID_RAWVIDEO ? 0 : 14; }
    void ExpectFrame(const CImage &img, int frame, int dx = 0, int dy = 0)
    {
        // Rows 1 and 14 lie well away from the colour change at row 8, where compression would
        // blur the halves together.
        for (int y : {1, movies::kH - 2})
            EXPECT_LE(movies::Distance(img.At(dx + 3, dy + y), movies::Expected(frame, y)), Tolerance())
                << "frame " << frame << " y " << y;
    }

    static fs::path dir_;
};
fs::path Grabber::dir_;

TEST_P(Grabber, GivesTheStreamFactsAndAnyFrame)
{
    CMovieGrabber grabber(Spec());
    ASSERT_TRUE(grabber.IsValid());
    EXPECT_EQ(grabber.Width(), movies::kW);
    EXPECT_EQ(grabber.Height(), movies::kH);
    EXPECT_EQ(grabber.Depth(), 24);
    EXPECT_EQ(grabber.LastFrame(), movies::kFrames - 1);
    // The duration counts sixtieths of a second: 5 frames at 10 a second are half a second, or 30.
    EXPECT_EQ(grabber.Duration(), uint64_t(movies::kFrames * 60 / movies::kFps));
    CiRect r;
    EXPECT_EQ(grabber.FrameRect(r), kNoErr);
    EXPECT_EQ(r, CiRect(0, 0, movies::kH, movies::kW));

    // Fractions map onto start + trunc(last x fraction), held inside the stream.
    struct Case { float fraction; int frame; } cases[] = {
        {1.0f, 4}, {0.0f, 0}, {0.5f, 2}, {0.74f, 2}, {0.76f, 3}, {3.0f, 4}, {-1.0f, 0}, {NAN, 0}};
    // With 4 as the last frame, 0.74 gives 2.96 and so frame 2, and 0.76 gives 3.04 and so frame
    // 3. Fractions outside 0 to 1 go to the nearer end, and NaN goes to frame 0.
    for (const Case &c : cases) {
        CImage *frame = nullptr;
        ASSERT_EQ(grabber.GrabFrame(&frame, c.fraction), kNoErr) << c.fraction;
        std::unique_ptr<CImage> owned(frame);
        EXPECT_EQ(grabber.Position(), c.frame) << c.fraction;
        EXPECT_EQ(frame->Width(), movies::kW);
        EXPECT_EQ(frame->At(0, 0) >> 24, 0xFFu);
        ExpectFrame(*frame, c.frame);
    }

    // Into a larger picture the frame lands centred.
    CImage target(movies::kW + 10, movies::kH + 6);
    target.SetIVs(0);
    ASSERT_EQ(grabber.DecodeFrameInto(0.25f, &target), kNoErr);
    // The spare 10 columns and 6 rows are split evenly, so the frame starts at 5, 3. A fraction of
    // 0.25 picks frame 1, and the border keeps its zeros.
    ExpectFrame(target, 1, 5, 3);
    EXPECT_EQ(target.At(0, 0), 0u);
}

TEST_P(Grabber, FindsAMovieMovedIntoTheShowsMediaFolder)
{
    const fs::path show = dir_ / "Trip.shw";
    fs::create_directories(dir_ / "TripMedia");
    // The test runs once for each codec in the same folder, so the second run has to replace the
    // first one's copy.
    fs::copy_file(Spec().Text(), dir_ / "TripMedia" / "holiday.avi", fs::copy_options::overwrite_existing);
    std::ofstream(show).put('x');
    ASSERT_EQ(OpenSavedFileSpec(CFileSp(show.string())), kNoErr);
    CMovieGrabber grabber(CFileSp("C:\\Old Movies\\holiday.avi"));
    ASSERT_TRUE(grabber.IsValid());
    // Only the last part of the Windows path is looked up in the media folder, and the grabber
    // then reports the place where it found the movie.
    EXPECT_EQ(fs::path(grabber.Spec().Text()), dir_ / "TripMedia" / "holiday.avi");
}

TEST_P(Grabber, PlaysInItsWindowToDoneOnTheOffscreenBackEndsClock)
{
    CBackend *backend = CBackend::Start(CBackend::Type::Offscreen);
    ASSERT_NE(backend, nullptr);
    {
        // Canvas and player live in an inner block, so that both are destroyed before the back end
        // is stopped.
        CCanvas canvas(CiRect(0, 0, 120, 160));
        canvas.Show(1);
        CMoviePlayer player(Spec(), canvas.DestWindow());
        ASSERT_TRUE(player.IsValid());
        ASSERT_EQ(player.Width(), movies::kW);
        EXPECT_EQ(player.SetRect(CiRect(40, 60, 40 + movies::kH, 60 + movies::kW)), kNoErr);
        EXPECT_EQ(player.Progress(), 0.0f);
        ASSERT_EQ(player.Play(), kNoErr);
        float last = 0;
        int polls = 0;
        // The limit on polls turns a movie that never finishes into a failed test and not a hang.
        while (!player.IsDone() && ++polls < 1000) {
            const float p = player.Progress();
            EXPECT_GE(p, last);
            last = p;
            backend->SleepMicros(30000);
        }
        EXPECT_LT(polls, 1000);
        EXPECT_GE(polls, 10);   // 0.5 s of movie in sleeps of 30 ms
        EXPECT_GE(player.Progress(), 1.0f);
        // The last frame is what the window shows where it was placed.
        const CImage &screen = CScreen::Get().Picture();
        const CiRect desk = CScreen::Get().Desktop();
        // The window was placed with its left at 60 and its top at 40. Taking off the desktop's
        // origin turns that into a position in the screen picture.
        for (int y : {1, movies::kH - 2})
            EXPECT_LE(movies::Distance(screen.At(60 + 3 - desk.left, 40 + y - desk.top), movies::Expected(4, y)),
                      Tolerance());
    }
    CBackend::Stop();
}

INSTANTIATE_TEST_SUITE_P(Codecs, Grabber, ::testing::Values(AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_MJPEG),
                         [](const auto &info) { return info.param == AV_CODEC_ID_RAWVIDEO ? "Raw" : "Mjpeg"; });

TEST(MovieFailures, UnreadableMoviesAreNotValidAndCountAsFinished)
{
    const fs::path dir = fs::temp_directory_path() / ("vorn_badmovies_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // It begins like an AVI but cannot be read as one, so it gets another message number than the
    // missing file does.
    std::ofstream(dir / "junk.avi") << "RIFF....AVI not really a movie";

    CMovieGrabber missing(CFileSp((dir / "none.avi").string()));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.MessageNumber(), 18);
    CMovieGrabber junk(CFileSp((dir / "junk.avi").string()));
    EXPECT_FALSE(junk.IsValid());
    EXPECT_EQ(junk.MessageNumber(), 20);
    EXPECT_EQ(junk.MessageDetail(), "junk");
    CImage *frame = nullptr;
    EXPECT_EQ(junk.GrabFrame(&frame, 0.0f), kErrMemory);
    EXPECT_EQ(frame, nullptr);

    CMoviePlayer player(CFileSp((dir / "junk.avi").string()));
    // The player counts as valid even though the movie did not open. Play succeeds and IsDone is
    // true at once, so a caller waiting for the end is not held up.
    EXPECT_TRUE(player.IsValid());
    EXPECT_EQ(player.Width(), 0);
    EXPECT_EQ(player.Play(), kNoErr);
    EXPECT_EQ(player.Progress(), kMovieNotOpenProgress);
    EXPECT_TRUE(player.IsDone());
    // A movie without frames opens but has no length: it is finished at once, never stuck.
    ASSERT_TRUE(movies::WriteAvi((dir / "empty.avi").string(), AV_CODEC_ID_RAWVIDEO, 0));
    CMovieWindow empty(nullptr, nullptr, (dir / "empty.avi").c_str());
    ASSERT_EQ(empty.open, 1);
    EXPECT_EQ(empty.Play(), kNoErr);
    EXPECT_EQ(empty.Progress(), kMovieNotOpenProgress);
    CMovieWindow window(nullptr, nullptr, (dir / "none.avi").c_str());
    EXPECT_EQ(window.open, 0);
    // The bare window reports kErrState for a movie that is not open, where the player above
    // answers Play with kNoErr.
    EXPECT_EQ(window.SetRect(0, 0, 10, 10), kErrState);
    EXPECT_EQ(window.Play(), kErrState);
    fs::remove_all(dir);
}

} // namespace
