#include "os/CMoviePlayer.h"

#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CAudioOut.h"

#include "os/MovieCalls.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace vornos {

namespace {

std::atomic<bool> g_manualAudio{false};

constexpr int64_t kLeadFrames = CMoviePlayer::kAudioLeadMicros * CAudioOut::kRate / 1000000;
// Sound this far behind the picture is dropped rather than played late (after a stall of the output).
constexpr int64_t kLagFrames = kLeadFrames / 2;

} // namespace

// The movie's sound track: its own demuxer (the picture seeks independently), decoded on the main thread
// as the clock moves, resampled to the output's format into a queue the audio thread drains.
struct CMoviePlayer::Audio {
    AVFormatContext *format = nullptr;
    AVCodecContext *decoder = nullptr;
    SwrContext *resampler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    int stream = -1;
    bool sentEnd = false;                 // the decoder has been told the stream ended
    bool drained = false;                 // nothing more will be decoded
    bool attached = false;
    int64_t decoded = 0;                  // frames queued since Start; main thread only
    std::vector<int16_t> converted;       // main thread scratch

    mutable std::mutex lock;              // guards what follows, shared with the audio thread
    std::vector<int16_t> queue;           // interleaved stereo; consumed up to readAt (in samples)
    size_t readAt = 0;
    int64_t consumed = 0;
    int64_t clock = 0;                    // the movie clock, in output frames
    bool running = false;
    bool paused = false;

    ~Audio()
    {
        Detach();
        Movie()->swr_free(&resampler);
        Movie()->av_frame_free(&frame);
        Movie()->av_packet_free(&packet);
        Movie()->avcodec_free_context(&decoder);
        if (format) Movie()->avformat_close_input(&format);
    }

    bool Open(const std::string &path)
    {
        if (Movie()->avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
            format = nullptr;
            return false;
        }
        if (Movie()->avformat_find_stream_info(format, nullptr) < 0) return false;
        const AVCodec *codec = nullptr;
        stream = Movie()->av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) return false;
        decoder = Movie()->avcodec_alloc_context3(codec);
        frame = Movie()->av_frame_alloc();
        packet = Movie()->av_packet_alloc();
        if (!decoder || !frame || !packet) return false;
        if (Movie()->avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0) return false;
        return Movie()->avcodec_open2(decoder, codec, nullptr) >= 0;
    }

    // Made from the first frame, since only a decoded frame surely knows its format.
    bool MakeResampler(const AVFrame *f)
    {
        AVChannelLayout in{};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || !Movie()->av_channel_layout_check(&f->ch_layout))
            Movie()->av_channel_layout_default(&in, std::max(1, f->ch_layout.nb_channels));
        else if (Movie()->av_channel_layout_copy(&in, &f->ch_layout) < 0)
            return false;
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        int r = Movie()->swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, CAudioOut::kRate, &in,
                                    AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        Movie()->av_channel_layout_uninit(&in);
        if (r < 0 || Movie()->swr_init(resampler) < 0) {
            Movie()->swr_free(&resampler);
            return false;
        }
        return true;
    }

    // f null drains the resampler.
    void Convert(const AVFrame *f)
    {
        if (!resampler && (!f || f->sample_rate <= 0 || !MakeResampler(f))) return;
        int room = Movie()->swr_get_out_samples(resampler, f ? f->nb_samples : 0);
        if (room <= 0) return;
        converted.resize(size_t(room) * CAudioOut::kChannels);
        uint8_t *dst = reinterpret_cast<uint8_t *>(converted.data());
        int n = Movie()->swr_convert(resampler, &dst, room, f ? const_cast<const uint8_t **>(f->extended_data) : nullptr,
                            f ? f->nb_samples : 0);
        if (n <= 0) return;
        std::lock_guard<std::mutex> hold(lock);
        // Drop what has been played before it grows, so the queue stays about the lead long.
        if (readAt > 0 && readAt >= queue.size() / 2) {
            queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(readAt));
            readAt = 0;
        }
        queue.insert(queue.end(), converted.begin(), converted.begin() + std::ptrdiff_t(n) * CAudioOut::kChannels);
        decoded += n;
    }

    // Decodes until `target` frames have been queued or the track ends.
    void Fill(int64_t target)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!running) return;
        }
        while (!drained && decoded < target) {
            int r = Movie()->avcodec_receive_frame(decoder, frame);
            if (r == 0) {
                Convert(frame);
                Movie()->av_frame_unref(frame);
                continue;
            }
            if (r != AVERROR(EAGAIN) || sentEnd) {
                // The end, or a decoder that gave up: the rest is silence.
                Convert(nullptr);
                drained = true;
                break;
            }
            if (Movie()->av_read_frame(format, packet) < 0) {
                sentEnd = true;
                Movie()->avcodec_send_packet(decoder, nullptr);
                continue;
            }
            // A broken packet is skipped rather than ending the sound.
            if (packet->stream_index == stream) Movie()->avcodec_send_packet(decoder, packet);
            Movie()->av_packet_unref(packet);
        }
    }

    void Pull(int16_t *stereo, size_t frames)
    {
        std::fill(stereo, stereo + frames * CAudioOut::kChannels, int16_t{0});
        std::lock_guard<std::mutex> hold(lock);
        if (!running || paused) return;
        CatchUpLocked();
        const int64_t available = int64_t(queue.size() - readAt) / CAudioOut::kChannels;
        int64_t n = std::min({int64_t(frames), available, clock + kLeadFrames - consumed});
        if (n <= 0) return;
        std::memcpy(stereo, queue.data() + readAt, size_t(n) * CAudioOut::kChannels * sizeof(int16_t));
        readAt += size_t(n) * CAudioOut::kChannels;
        consumed += n;
    }

    // Sound fallen behind the picture is dropped, so it never plays late and the queue stays short even
    // when the output stalls.
    void CatchUpLocked()
    {
        if (consumed + kLagFrames >= clock) return;
        const int64_t available = int64_t(queue.size() - readAt) / CAudioOut::kChannels;
        const int64_t drop = std::min(available, clock - consumed);
        readAt += size_t(drop) * CAudioOut::kChannels;
        consumed += drop;
    }

    static void PullThunk(void *self, int16_t *stereo, size_t frames) { static_cast<Audio *>(self)->Pull(stereo, frames); }

    void Begin()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            running = true;
            paused = false;
            clock = 0;
        }
        Fill(2 * kLeadFrames);
        if (!g_manualAudio) {
            CAudioOut &out = CAudioOut::Instance();
            out.SetMovieSource(&Audio::PullThunk, this);
            attached = out.IsMovieSource(this);
            // Without any output the movie plays silent, and nothing more is decoded for nobody.
            if (!attached) End();
        }
    }

    void Detach()
    {
        if (attached) CAudioOut::Instance().RemoveMovieSource(this);
        attached = false;
    }

    void SetClock(int64_t frames)
    {
        std::lock_guard<std::mutex> hold(lock);
        clock = frames;
        CatchUpLocked();
    }

    void SetPaused(bool p)
    {
        std::lock_guard<std::mutex> hold(lock);
        paused = p;
    }

    void End()
    {
        Detach();
        std::lock_guard<std::mutex> hold(lock);
        running = false;
    }
};

CMoviePlayer::CMoviePlayer(Clock clock) : clock_(std::move(clock)) { valid = 1; }

CMoviePlayer::~CMoviePlayer() = default;

void CMoviePlayer::SetManualAudioForTests(bool manual) { g_manualAudio = manual; }

void CMoviePlayer::PullAudio(int16_t *stereo, size_t frames)
{
    if (audio_)
        audio_->Pull(stereo, frames);
    else
        std::fill(stereo, stereo + frames * CAudioOut::kChannels, int16_t{0});
}

uint64_t CMoviePlayer::AudioFramesConsumed() const
{
    if (!audio_) return 0;
    std::lock_guard<std::mutex> hold(audio_->lock);
    return uint64_t(audio_->consumed);
}

bool CMoviePlayer::AudioAttached() const { return audio_ && audio_->attached; }

// The sound is fed up to where the clock has got; an ended movie's sound stops with it.
void CMoviePlayer::SyncAudio()
{
    if (!audio_) return;
    if (state_ == State::Ended) {
        EndAudio();
        return;
    }
    if (state_ != State::Playing) return;
    const int64_t at = Movie()->av_rescale(int64_t(Elapsed()), CAudioOut::kRate, 1000000);
    audio_->SetClock(at);
    audio_->Fill(at + 2 * kLeadFrames);
}

void CMoviePlayer::EndAudio()
{
    if (audio_) audio_->End();
}

uint64_t CMoviePlayer::Now()
{
    if (clock_) return clock_();
    return CTimer::NowMicros();
}

long CMoviePlayer::Open(const std::string &path)
{
    state_ = State::Idle;
    shown_ = -1;
    error_ = 0;
    audio_.reset();
    path_ = path;
    long code = grabber_.Open(path);
    if (code == kNoErr) rect_ = CiRect(0, 0, Height(), Width());
    return code;
}

uint64_t CMoviePlayer::Elapsed()
{
    uint64_t at = state_ == State::Paused ? pausedAt_ : Now();
    return at > start_ ? at - start_ : 0;
}

bool CMoviePlayer::Show(int64_t index)
{
    long code = grabber_.GetFrame(index, frame_);
    if (code != kNoErr) {
        error_ = code;
        state_ = State::Ended;
        return false;
    }
    shown_ = index;
    if (callback_) callback_(frame_, rect_);
    return true;
}

long CMoviePlayer::Start()
{
    if (!IsOpen()) return kErrState;
    error_ = 0;
    shown_ = -1;
    // The track is opened afresh each time, so a restart plays it from its beginning.
    audio_.reset();
    if (grabber_.Info().hasAudio && grabber_.Info().lengthMicros > 0) {
        audio_ = std::make_unique<Audio>();
        if (!audio_->Open(path_)) audio_.reset();
    }
    start_ = Now();
    state_ = State::Playing;
    if (grabber_.Info().lengthMicros <= 0) {
        state_ = State::Ended;
        return kNoErr;
    }
    Show(0);
    if (audio_ && state_ == State::Playing) audio_->Begin();
    return error_;
}

void CMoviePlayer::Pause()
{
    if (state_ != State::Playing) return;
    Update();
    pausedAt_ = Now();
    if (state_ == State::Playing) state_ = State::Paused;
    if (audio_ && state_ == State::Paused) audio_->SetPaused(true);
}

void CMoviePlayer::Resume()
{
    if (state_ != State::Paused) return;
    start_ += Now() - pausedAt_;
    state_ = State::Playing;
    if (audio_) audio_->SetPaused(false);
    SyncAudio();
}

void CMoviePlayer::Stop()
{
    state_ = State::Ended;
    EndAudio();
}

bool CMoviePlayer::Update()
{
    bool shown = UpdateFrame();
    SyncAudio();
    return shown;
}

bool CMoviePlayer::UpdateFrame()
{
    if (state_ != State::Playing) return false;
    const CMovieInfo &info = grabber_.Info();
    uint64_t elapsed = Elapsed();
    if (int64_t(elapsed) >= info.lengthMicros) {
        // The last frame is shown before the movie counts as ended, even when the poll came late.
        bool shown = shown_ < info.frameCount - 1 && Show(info.frameCount - 1);
        state_ = State::Ended;
        return shown;
    }
    int64_t due = Movie()->av_rescale_rnd(int64_t(elapsed), info.rateNum, int64_t(info.rateDen) * 1000000, AV_ROUND_DOWN);
    if (due >= info.frameCount) due = info.frameCount - 1;
    if (due <= shown_) return false;
    return Show(due);
}

float CMoviePlayer::Progress()
{
    Update();
    if (Done()) return 1.0f;
    if (state_ == State::Idle) return 0.0f;
    double p = double(Elapsed()) / double(grabber_.Info().lengthMicros);
    return p >= 1.0 ? 1.0f : float(p);
}

bool CMoviePlayer::Done()
{
    Update();
    return !IsOpen() || state_ == State::Ended || grabber_.Info().lengthMicros <= 0;
}

} // namespace vornos
