#include "os/CMoviePlayer.h"

#include "kelvo/backend/CBackend.h"
#include "kelvo/core/ResultCodes.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <chrono>

namespace vornos {

CMoviePlayer::CMoviePlayer(Clock clock) : clock_(std::move(clock)) { valid = 1; }

CMoviePlayer::~CMoviePlayer() = default;

uint64_t CMoviePlayer::Now()
{
    if (clock_) return clock_();
    if (CBackend *b = CBackend::Get()) return b->NowMicros();
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count());
}

long CMoviePlayer::Open(const std::string &path)
{
    state_ = State::Idle;
    shown_ = -1;
    error_ = 0;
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
    start_ = Now();
    state_ = State::Playing;
    if (grabber_.Info().lengthMicros <= 0) {
        state_ = State::Ended;
        return kNoErr;
    }
    Show(0);
    return error_;
}

void CMoviePlayer::Pause()
{
    if (state_ != State::Playing) return;
    Update();
    pausedAt_ = Now();
    if (state_ == State::Playing) state_ = State::Paused;
}

void CMoviePlayer::Resume()
{
    if (state_ != State::Paused) return;
    start_ += Now() - pausedAt_;
    state_ = State::Playing;
}

void CMoviePlayer::Stop() { state_ = State::Ended; }

bool CMoviePlayer::Update()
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
    int64_t due = av_rescale_rnd(int64_t(elapsed), info.rateNum, int64_t(info.rateDen) * 1000000, AV_ROUND_DOWN);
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
