/*
 * Writes small AVI movies with known colours, then checks what the grabber and the player make of
 * them. TopColour() and BottomColour() feed both the writer and Expected(), so decoded pixels can
 * be compared with what went in. The Movie tests run once on raw frames, which must match exactly,
 * and once on MJPEG, which may differ slightly. Playback is tested on a clock moved by hand and on
 * the back end's own clock. MovieDamage cuts and scrambles a good movie to check that damage is
 * answered with result codes.
 */
#include "kelvo/backend/CBackend.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "os/CMovieGrabber.h"
#include "os/CMoviePlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vornos::CMovieGrabber;
using vornos::CMoviePlayer;

namespace {

// A row of 30 pixels is 90 bytes in 24-bit colour, not a multiple of 4, so row padding gets tested
// too. Six frames at 10 per second last 0.6 s.
constexpr int kW = 30, kH = 20, kFrames = 6, kFps = 10;

// Frame i: its top half one colour, its bottom half another, so a flipped or mixed-up frame shows.
uint32_t TopColour(int i) { return uint32_t(40 * i) << 16 | uint32_t(250 - 35 * i) << 8 | uint32_t(20 + 30 * i); }
// Both colour formulas keep their channels within a byte up to frame 6. At frame 7 the top's red
// would be 280 and spill into the bits above it, which limits kFrames to 7.
uint32_t BottomColour(int i) { return uint32_t(200 - 25 * i) << 16 | uint32_t(10 + 20 * i) << 8 | 128u; }
uint32_t Expected(int i, int y) { return 0xFF000000u | (y < kH / 2 ? TopColour(i) : BottomColour(i)); }

// Writes a small AVI of known frames with libavformat: rawvideo (BGR24) or MJPEG.
bool WriteAvi(const std::string &path, AVCodecID id)
{
    AVFormatContext *oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "avi", path.c_str()) < 0) return false;
    const AVCodec *codec = avcodec_find_encoder(id);
    AVStream *st = codec ? avformat_new_stream(oc, nullptr) : nullptr;
    AVCodecContext *enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    // Carries success through the steps: after a failure the && chains skip the remaining setup
    // and the frame loop, and control still reaches the clean-up at the end.
    bool ok = st && enc;
    AVPixelFormat fmt = id == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUVJ420P;
    if (ok) {
        enc->width = kW;
        enc->height = kH;
        enc->pix_fmt = fmt;
        // One tick is one frame, so the frame number can serve directly as the timestamp.
        enc->time_base = AVRational{1, kFps};
        enc->framerate = AVRational{kFps, 1};
        // Asks for a fixed, fine quantiser instead of a bit rate, which keeps MJPEG colours close
        // to the originals.
        enc->global_quality = FF_QP2LAMBDA * 2;
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
        st->time_base = enc->time_base;
    }
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    AVFrame *frame = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    frame->format = fmt;
    frame->width = kW;
    frame->height = kH;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    // Takes packets until the encoder has none ready. Writing the header may have changed the
    // stream's time base, so timestamps are rescaled first. av_interleaved_write_frame() takes
    // over the packet's data and leaves the packet blank for reuse.
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    for (int i = 0; ok && i < kFrames; ++i) {
        // The encoder may still hold the previous frame's buffer; this gives the frame its own
        // copy in that case, so drawing does not alter a picture still in use.
        ok = av_frame_make_writable(frame) >= 0;
        for (int y = 0; y < kH; ++y) {
            uint32_t c = y < kH / 2 ? TopColour(i) : BottomColour(i);
            uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
            for (int x = 0; x < kW; ++x) {
                if (fmt == AV_PIX_FMT_BGR24) {
                    uint8_t *p = frame->data[0] + y * frame->linesize[0] + x * 3;
                    p[0] = b; p[1] = g; p[2] = r;
                } else {
                    frame->data[0][y * frame->linesize[0] + x] = uint8_t(0.299 * r + 0.587 * g + 0.114 * b);
                    // Chroma is stored once per 2x2 block. The colours change at row 10, an even
                    // row, so no block mixes the two halves.
                    if (x % 2 == 0 && y % 2 == 0) {
                        frame->data[1][y / 2 * frame->linesize[1] + x / 2] =
                            uint8_t(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
                        frame->data[2][y / 2 * frame->linesize[2] + x / 2] =
                            uint8_t(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
                    }
                }
            }
        }
        frame->pts = i;
        ok = ok && avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    if (ok) {
        // A null frame tells the encoder that the input has ended, so it releases packets it still
        // holds. They must be written before the trailer finishes the file.
        avcodec_send_frame(enc, nullptr);
        drain();
        ok = av_write_trailer(oc) >= 0;
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    // Freeing the format context does not close its file, so that comes first. The pointer is null
    // if the file was not opened.
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

// The largest difference in red, green or blue. Alpha is left out, so tests that care about it
// check it separately.
int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

class Movie : public ::testing::TestWithParam<AVCodecID> {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp() writes the final name over the X's, so this must be a writable array. The two
        // movies are made once and shared, as these tests only read them.
        char tmpl[] = "/tmp/movie_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(WriteAvi(dir_ + "/raw.avi", AV_CODEC_ID_RAWVIDEO));
        ASSERT_TRUE(WriteAvi(dir_ + "/mjpeg.avi", AV_CODEC_ID_MJPEG));
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    std::string Path() const { return dir_ + (GetParam() == AV_CODEC_ID_RAWVIDEO ? "/raw.avi" : "/mjpeg.avi"); }
    int Tolerance() const { return GetParam() == AV_CODEC_ID_RAWVIDEO ? 0 : 12; }

    static std::string dir_;
};
std::string Movie::dir_;

TEST_P(Movie, StreamFacts)
{
    CMovieGrabber g;
    ASSERT_EQ(g.Open(Path()), kNoErr);
    const vornos::CMovieInfo &info = g.Info();
    EXPECT_EQ(info.width, kW);
    EXPECT_EQ(info.height, kH);
    EXPECT_EQ(info.frameCount, kFrames);
    EXPECT_EQ(double(info.rateNum) / info.rateDen, double(kFps));
    // 6 * 60 / 10 is 36 sixtieths of a second, and the same length is 600000 microseconds.
    EXPECT_EQ(info.lengthSixtieths, uint64_t(kFrames * 60 / kFps));
    EXPECT_EQ(info.lengthMicros, int64_t(kFrames) * 1000000 / kFps);
    EXPECT_FALSE(info.hasAudio);
}

TEST_P(Movie, FramesInAnyOrder)
{
    CMovieGrabber g;
    ASSERT_EQ(g.Open(Path()), kNoErr);
    CImage pic;
    // Backwards, forwards, repeated and past the end (which gives the last frame).
    for (int n : {3, 0, 5, 5, 1, 2, 4, 99}) {
        int want = std::min(n, kFrames - 1);
        ASSERT_EQ(g.GetFrame(n, pic), kNoErr) << n;
        ASSERT_EQ(pic.Width(), kW);
        ASSERT_EQ(pic.Height(), kH);
        // Position() tells which frame was really delivered: asking for 99 leaves it at 5.
        EXPECT_EQ(g.Position(), want);
        // Rows 8 and 12 stay clear of the colour edge at row 10, where lossy coding blurs the two
        // halves.
        for (int y : {0, kH / 2 - 2, kH / 2 + 2, kH - 1})
            for (int x : {0, kW / 2, kW - 1}) {
                EXPECT_LE(Distance(pic.At(x, y), Expected(want, y)), Tolerance()) << n << " " << x << "," << y;
                EXPECT_EQ(pic.At(x, y) >> 24, 0xFFu);
            }
    }
}

TEST_P(Movie, PackedDibIsBottomUpWithPaddedRows)
{
    CMovieGrabber g;
    ASSERT_EQ(g.Open(Path()), kNoErr);
    std::vector<uint8_t> dib;
    ASSERT_EQ(g.GetFrameDib(2, dib), kNoErr);
    // 30 * 24 + 31 is 751; divided by 32 that is 23 whole words, or 92 bytes: 90 of pixels and 2
    // of padding. With the 40-byte header the block is 1880 bytes.
    const size_t stride = (kW * 24 + 31) / 32 * 4;
    ASSERT_EQ(stride, 92u);
    ASSERT_EQ(dib.size(), 40 + stride * kH);
    auto word = [&](size_t at) { return uint32_t(dib[at]) | dib[at + 1] << 8 | dib[at + 2] << 16 | uint32_t(dib[at + 3]) << 24; };
    EXPECT_EQ(word(0), 40u);
    EXPECT_EQ(word(4), uint32_t(kW));
    // In a DIB header a positive height means that rows are stored bottom-up.
    EXPECT_EQ(word(8), uint32_t(kH));
    EXPECT_EQ(dib[14], 24);
    EXPECT_EQ(word(24), 2835u);
    // DIB row 0 is the picture's bottom row.
    const uint8_t *bottom = &dib[40 + 0 * stride + 5 * 3];
    const uint8_t *top = &dib[40 + (kH - 1) * stride + 5 * 3];
    // DIB pixels are stored blue, green, red.
    auto pixel = [](const uint8_t *p) { return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; };
    EXPECT_LE(Distance(pixel(bottom), Expected(2, kH - 1)), Tolerance());
    EXPECT_LE(Distance(pixel(top), Expected(2, 0)), Tolerance());
}

TEST_P(Movie, PlaysToDoneOnADrivenClock)
{
    // The player reads this variable through the lambda, so adding to it is the only way time
    // passes here.
    uint64_t now = 5000000;
    CMoviePlayer player([&] { return now; });
    ASSERT_EQ(player.Open(Path()), kNoErr);
    std::vector<int64_t> delivered;
    player.SetFrameCallback([&](const CImage &f, const CiRect &r) {
        delivered.push_back(player.FrameIndex());
        EXPECT_EQ(f.Width(), kW);
        EXPECT_EQ(r, CiRect(10, 20, 10 + kH, 20 + kW));
    });
    player.SetRect(CiRect(10, 20, 10 + kH, 20 + kW));
    EXPECT_FALSE(player.Done());
    EXPECT_EQ(player.Progress(), 0.0f);
    ASSERT_EQ(player.Start(), kNoErr);
    EXPECT_EQ(player.FrameIndex(), 0);

    now += 250000;   // 2.5 frames
    EXPECT_NEAR(player.Progress(), 0.25f / 0.6f, 1e-4);
    // 250000 microseconds is 2.5 frames, so frame 2 is showing. Update() was not called: querying
    // the player is enough to move it on.
    EXPECT_EQ(player.FrameIndex(), 2);
    EXPECT_LE(Distance(player.Frame().At(1, 1), Expected(2, 1)), Tolerance());

    player.Pause();
    now += 10000000;   // time paused does not count
    EXPECT_FALSE(player.Done());
    player.Resume();
    // The pause is left out, so movie time is 350000 and frame 3 is due. The second Update()
    // returns false because no new frame has come due.
    now += 100000;
    EXPECT_TRUE(player.Update());
    EXPECT_EQ(player.FrameIndex(), 3);
    EXPECT_FALSE(player.Update());

    now += 10000000;   // a late poll still shows the last frame before the end
    EXPECT_TRUE(player.Done());
    EXPECT_EQ(player.FrameIndex(), kFrames - 1);
    EXPECT_EQ(player.Progress(), 1.0f);
    EXPECT_EQ(player.Error(), kNoErr);
    // A shown frame is delivered once, and frames 1 and 4 are missing because the clock jumped
    // past them.
    EXPECT_EQ(delivered, (std::vector<int64_t>{0, 2, 3, kFrames - 1}));
}

TEST_P(Movie, PlaysOnTheBackEndClock)
{
    CBackend *backend = CBackend::Start(CBackend::Type::Offscreen);
    ASSERT_NE(backend, nullptr);
    {
        // The inner scope destroys the player before the back end it takes its time from is
        // stopped.
        CMoviePlayer player;
        ASSERT_EQ(player.Open(Path()), kNoErr);
        std::vector<int64_t> delivered;
        player.SetFrameCallback([&](const CImage &, const CiRect &) { delivered.push_back(player.FrameIndex()); });
        ASSERT_EQ(player.Start(), kNoErr);
        float last = 0;
        int polls = 0;
        // The poll limit ends the loop if time stands still. Sleeps of 20 ms are well below the
        // 100 ms a frame lasts, so no frame is skipped.
        while (!player.Done() && ++polls < 10000) {
            float p = player.Progress();
            EXPECT_GE(p, last);
            last = p;
            backend->SleepMicros(20000);
        }
        EXPECT_LT(polls, 10000);
        EXPECT_EQ(delivered, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(player.Progress(), 1.0f);
    }
    CBackend::Stop();
}

INSTANTIATE_TEST_SUITE_P(Codecs, Movie, ::testing::Values(AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_MJPEG),
                         [](const auto &info) { return info.param == AV_CODEC_ID_RAWVIDEO ? "Raw" : "Mjpeg"; });

class MovieDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/movie_damageXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(WriteAvi(dir_ + "/good.avi", AV_CODEC_ID_MJPEG));
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(MovieDamage, BadFilesGiveCodes)
{
    CMovieGrabber g;
    EXPECT_EQ(g.Open(dir_ + "/missing.avi"), kErrFileNotFound);
    EXPECT_FALSE(g.IsOpen());
    // A folder exists but is no movie, so it counts as bad data and not as a missing file.
    EXPECT_EQ(g.Open(dir_), kErrBadData);

    std::ofstream(dir_ + "/garbage.avi", std::ios::binary) << std::string(5000, '\x5a');
    EXPECT_EQ(g.Open(dir_ + "/garbage.avi"), kErrBadData);
    // The temporary stream creates an empty file and closes it at the end of the statement, before
    // Open() runs.
    std::ofstream(dir_ + "/empty.avi", std::ios::binary);
    EXPECT_EQ(g.Open(dir_ + "/empty.avi"), kErrBadData);

    CImage pic;
    // After the failed opens no movie is open, so asking for a frame is a state error.
    EXPECT_EQ(g.GetFrame(0, pic), kErrState);

    // Cut short at several points: open may fail or succeed, frames decode or give a code.
    auto size = fs::file_size(dir_ + "/good.avi");
    // 12 bytes keep just the RIFF header, 200 end early in the file, half loses later frames, and
    // the last cut removes only the tail.
    for (auto keep : {size_t(12), size_t(200), size_t(size / 2), size_t(size - 40)}) {
        fs::copy_file(dir_ + "/good.avi", dir_ + "/cut.avi", fs::copy_options::overwrite_existing);
        fs::resize_file(dir_ + "/cut.avi", keep);
        CMovieGrabber cut;
        long code = cut.Open(dir_ + "/cut.avi");
        if (code != kNoErr) {
            EXPECT_EQ(code, kErrBadData) << keep;
            continue;
        }
        for (int n = 0; n < kFrames; ++n) {
            long r = cut.GetFrame(n, pic);
            EXPECT_TRUE(r == kNoErr || r == kErrMemory) << keep << " " << n << " " << r;
        }
    }

    // Scrambled frame data past the headers: every frame decodes or gives 9.
    std::ifstream in(dir_ + "/good.avi", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // XOR with a non-zero value changes each byte it touches, so the damage is certain and the
    // same in each run.
    for (size_t i = 600; i < bytes.size(); i += 37) bytes[i] = char(bytes[i] ^ 0x5A);
    std::ofstream(dir_ + "/scrambled.avi", std::ios::binary) << bytes;
    CMovieGrabber scrambled;
    // Refusing the scrambled file is also accepted. The order 0, 3, 1, 5 includes a step back, so
    // returning to an earlier frame is tried on damaged data too.
    if (scrambled.Open(dir_ + "/scrambled.avi") == kNoErr)
        for (int n : {0, 3, 1, 5}) {
            long r = scrambled.GetFrame(n, pic);
            EXPECT_TRUE(r == kNoErr || r == kErrMemory) << n << " " << r;
        }
}

TEST_F(MovieDamage, PlayerOfAMissingMovieIsDone)
{
    CMoviePlayer player([] { return uint64_t(0); });
    EXPECT_NE(player.Open(dir_ + "/missing.avi"), kNoErr);
    EXPECT_EQ(player.Start(), kErrState);
    // A player with no movie reports that it is done with full progress, so a loop waiting for
    // Done() ends although this clock stands at 0.
    EXPECT_TRUE(player.Done());
    EXPECT_EQ(player.Progress(), 1.0f);
}

} // namespace
