// Movie sound: an AVI written here with a known tone, fed to the output only as far as the movie clock allows.
#include "kelvo/core/ResultCodes.h"
#include "os/CAudioOut.h"
#include "os/CMoviePlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using vornos::CMoviePlayer;

namespace {

// Six pictures at ten a second make a movie of 0.6 s, which the tests outrun with a clock step of
// a full second.
constexpr int kW = 16, kH = 8, kFrames = 6, kFps = 10;
constexpr int kAudioRate = 22050;   // not the output's rate, so the resampler is in the path
// Multiplying before dividing keeps this exact in integers: 22050 * 6 / 10 = 13230 stereo frames.
constexpr int kAudioSamples = kAudioRate * kFrames / kFps;
// The lead in output frames: what the player may hand out before its clock has moved at all. The
// tests add clock time to this number.
constexpr int64_t kLead = CMoviePlayer::kAudioLeadMicros * CAudioOut::kRate / 1000000;

// Left carries the tone, right its negation, so a swap or a mono mix shows.
int16_t Tone(int i) { return int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * 441.0 * i / kAudioRate))); }

// Rawvideo (BGR24) frames, with a PCM s16le stereo track unless silent.
bool WriteAvi(const std::string &path, bool withAudio)
{
    AVFormatContext *oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "avi", path.c_str()) < 0) return false;
    const AVCodec *vcodec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    const AVCodec *acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    AVStream *vs = avformat_new_stream(oc, nullptr);
    AVCodecContext *venc = avcodec_alloc_context3(vcodec);
    venc->width = kW;
    venc->height = kH;
    venc->pix_fmt = AV_PIX_FMT_BGR24;
    venc->time_base = AVRational{1, kFps};
    venc->framerate = AVRational{kFps, 1};
    // The parameters are copied only after the encoder is open, since opening can fill in fields
    // that the stream header needs.
    bool ok = avcodec_open2(venc, vcodec, nullptr) >= 0 && avcodec_parameters_from_context(vs->codecpar, venc) >= 0;
    // Only a request: writing the header may choose another time base for the stream, so drain
    // rescales every packet.
    vs->time_base = venc->time_base;
    AVStream *as = nullptr;
    AVCodecContext *aenc = nullptr;
    if (withAudio) {
        as = avformat_new_stream(oc, nullptr);
        aenc = avcodec_alloc_context3(acodec);
        aenc->sample_fmt = AV_SAMPLE_FMT_S16;
        aenc->sample_rate = kAudioRate;
        aenc->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        aenc->time_base = AVRational{1, kAudioRate};
        ok = ok && avcodec_open2(aenc, acodec, nullptr) >= 0 && avcodec_parameters_from_context(as->codecpar, aenc) >= 0;
        as->time_base = aenc->time_base;
    }
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    AVPacket *pkt = av_packet_alloc();
    // Moves all packets the encoder has ready into the file. Any non-zero result ends the loop,
    // whether the encoder wants more input or is finished. The write takes over the packet's data
    // and leaves pkt blank, so one packet serves both streams.
    auto drain = [&](AVCodecContext *enc, AVStream *st) {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    AVFrame *vf = av_frame_alloc();
    vf->format = AV_PIX_FMT_BGR24;
    vf->width = kW;
    vf->height = kH;
    ok = ok && av_frame_get_buffer(vf, 0) >= 0;
    // Sound for one picture: 22050 / 10 = 2205 samples with no remainder, so six blocks add up to
    // exactly kAudioSamples.
    constexpr int kPerFrame = kAudioRate / kFps;
    for (int i = 0; ok && i < kFrames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives vf a
        // buffer of its own before the pixels change.
        ok = av_frame_make_writable(vf) >= 0;
        // Rows are linesize bytes apart, which can be more than the kW * 3 bytes of pixels.
        // Picture i is a flat grey of 30 * i, from 0 to 150.
        for (int y = 0; y < kH; ++y) std::fill(vf->data[0] + y * vf->linesize[0], vf->data[0] + y * vf->linesize[0] + kW * 3, uint8_t(30 * i));
        vf->pts = i;
        ok = ok && avcodec_send_frame(venc, vf) >= 0;
        drain(venc, vs);
        if (aenc) {
            AVFrame *af = av_frame_alloc();
            af->format = AV_SAMPLE_FMT_S16;
            af->sample_rate = kAudioRate;
            af->nb_samples = kPerFrame;
            // Layout, format and sample count must all be set before av_frame_get_buffer, which
            // works out the buffer size from them.
            av_channel_layout_copy(&af->ch_layout, &aenc->ch_layout);
            ok = ok && av_frame_get_buffer(af, 0) >= 0;
            if (ok) {
                auto *s = reinterpret_cast<int16_t *>(af->data[0]);
                for (int k = 0; k < kPerFrame; ++k) {
                    // The index runs on across blocks, so the tone has no phase jump where one
                    // block ends and the next begins.
                    s[2 * k] = Tone(i * kPerFrame + k);
                    s[2 * k + 1] = int16_t(-s[2 * k]);
                }
                // Counted in samples, as the encoder's time base is 1 / kAudioRate: block 2 starts
                // at 4410, which is 0.2 s.
                af->pts = i * kPerFrame;
                ok = avcodec_send_frame(aenc, af) >= 0;
                drain(aenc, as);
            }
            av_frame_free(&af);
        }
    }
    if (ok) {
        // A null frame tells the encoder that no more input comes, so drain can fetch what it
        // still holds.
        avcodec_send_frame(venc, nullptr);
        drain(venc, vs);
        if (aenc) {
            avcodec_send_frame(aenc, nullptr);
            drain(aenc, as);
        }
        ok = av_write_trailer(oc) >= 0;
    }
    av_frame_free(&vf);
    av_packet_free(&pkt);
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    // The file must be closed while oc still exists, because oc holds the pointer to it.
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

// The two movies are made once for the suite. Each test starts in manual mode, where it pulls the
// sound itself and the frame counts depend only on the test's clock.
class MovieAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char tmpl[] = "/tmp/movieaudio_testXXXXXX";
        // mkdtemp writes the final name over the X's, so the template has to be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(WriteAvi(dir_ + "/tone.avi", true));
        ASSERT_TRUE(WriteAvi(dir_ + "/silent.avi", false));
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    void SetUp() override { CMoviePlayer::SetManualAudioForTests(true); }
    void TearDown() override { CMoviePlayer::SetManualAudioForTests(false); }

    // Pulls more than could be allowed, as a hungry output would; returns the frames newly consumed.
    static uint64_t PullAll(CMoviePlayer &p, std::vector<int16_t> *got = nullptr)
    {
        std::vector<int16_t> buffer(size_t(CAudioOut::kRate) * CAudioOut::kChannels);
        uint64_t before = p.AudioFramesConsumed();
        p.PullAudio(buffer.data(), CAudioOut::kRate);
        // The count comes from the player's own counter, since the buffer is larger than what a
        // pull may deliver.
        uint64_t n = p.AudioFramesConsumed() - before;
        if (got) got->assign(buffer.begin(), buffer.begin() + std::ptrdiff_t(n) * CAudioOut::kChannels);
        return n;
    }

    static std::string dir_;
};
std::string MovieAudio::dir_;

TEST_F(MovieAudio, ConsumptionFollowsTheClockAndStopsWhilePausedAndWhenDone)
{
    // The clock is in microseconds and starts away from zero, so a player that took it for the
    // movie position would fail.
    uint64_t now = 3000000;
    CMoviePlayer player([&] { return now; });
    ASSERT_EQ(player.Open(dir_ + "/tone.avi"), kNoErr);
    EXPECT_TRUE(player.Info().hasAudio);
    ASSERT_EQ(player.Start(), kNoErr);

    std::vector<int16_t> got;
    ASSERT_EQ(PullAll(player, &got), uint64_t(kLead));
    int peak = 0;
    for (size_t i = 0; i < got.size(); i += 2) {
        peak = std::max(peak, std::abs(int(got[i])));
        // The channels must cancel, with 2 allowed for rounding in the conversion. A mono mix
        // would cancel to silence and pass here; the peak check below catches that.
        ASSERT_LE(std::abs(got[i] + got[i + 1]), 2) << i;
    }
    EXPECT_GT(peak, 7000);
    EXPECT_LT(peak, 8300);
    EXPECT_EQ(PullAll(player), 0u);

    now += 100000;
    player.Update();
    PullAll(player);
    EXPECT_EQ(player.AudioFramesConsumed(), uint64_t(kLead + CAudioOut::kRate / 10));

    player.Pause();
    now += 300000;
    player.Update();
    EXPECT_EQ(PullAll(player), 0u);
    player.Resume();
    EXPECT_EQ(PullAll(player), 0u);   // the clock stood still while paused
    now += 100000;
    player.Update();
    EXPECT_GT(PullAll(player), 0u);
    // Of the 0.5 s since Start only two steps of 0.1 s count, so the total is the lead plus a
    // fifth of a second.
    EXPECT_EQ(player.AudioFramesConsumed(), uint64_t(kLead + CAudioOut::kRate / 5));

    now += 1000000;
    EXPECT_TRUE(player.Done());
    const uint64_t atEnd = player.AudioFramesConsumed();
    // The whole track converted to the output rate, with 64 frames of slack for the resampler.
    EXPECT_LE(atEnd, uint64_t(kAudioSamples) * CAudioOut::kRate / kAudioRate + 64);
    EXPECT_EQ(PullAll(player), 0u);
    EXPECT_EQ(player.AudioFramesConsumed(), atEnd);
}

TEST_F(MovieAudio, AMovieWithoutSoundPlaysSilent)
{
    uint64_t now = 0;
    CMoviePlayer player([&] { return now; });
    ASSERT_EQ(player.Open(dir_ + "/silent.avi"), kNoErr);
    EXPECT_FALSE(player.Info().hasAudio);
    ASSERT_EQ(player.Start(), kNoErr);
    // Filled with 7 so that zeros afterwards prove the player wrote silence and did not just leave
    // the buffer alone.
    std::vector<int16_t> buffer(2000, 7);
    player.PullAudio(buffer.data(), 1000);
    EXPECT_EQ(buffer, std::vector<int16_t>(2000, 0));
    EXPECT_EQ(player.AudioFramesConsumed(), 0u);
    now += 1000000;
    EXPECT_TRUE(player.Done());
}

// On the shared output (SDL's dummy driver in CI) the sound is consumed by the audio thread itself.
TEST_F(MovieAudio, TheSharedOutputConsumesItAndLetsGoWhenStopped)
{
    CMoviePlayer::SetManualAudioForTests(false);
    if (!CAudioOut::Instance().Open()) GTEST_SKIP() << "no audio output, not even the dummy one";
    uint64_t now = 0;
    CMoviePlayer player([&] { return now; });
    ASSERT_EQ(player.Open(dir_ + "/tone.avi"), kNoErr);
    ASSERT_EQ(player.Start(), kNoErr);
    ASSERT_TRUE(player.AudioAttached());
    // Waits at most 500 * 10 ms, about five seconds, so a stalled output fails the check below and
    // does not hang the test.
    for (int guard = 0; guard < 500 && player.AudioFramesConsumed() < uint64_t(kLead); ++guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The clock has not moved, so the output gets the lead and no more.
    EXPECT_EQ(player.AudioFramesConsumed(), uint64_t(kLead));
    player.Stop();
    EXPECT_FALSE(player.AudioAttached());
}

} // namespace
