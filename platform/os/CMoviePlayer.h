// Plays a movie at its own rate into a screen rectangle: picks the frame due on a clock and hands it out.
//
// It draws nothing: each new frame goes to the frame callback and stays readable as Frame(); the caller
// draws and presents it. Frames advance whenever the player is asked anything (Update, Progress, Done),
// so a caller polling Progress in a loop sees the movie move. A sound track plays through the shared audio
// output under the wave line's gain, fed no further than the same clock allows, so it starts, pauses and
// stops with the picture; a movie without one plays silent.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"
#include "os/CMovieGrabber.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vornos {

class CMoviePlayer : public CBaseObject {
public:
    // How far ahead of the clock the sound may be fed, so the output never starves between polls.
    static constexpr int64_t kAudioLeadMicros = 200000;

    // Microseconds on a monotonic clock.
    using Clock = std::function<uint64_t()>;
    using FrameCallback = std::function<void(const CImage &frame, const CiRect &screenRect)>;

    // Without a clock the running back end's clock is used (a steady clock when none runs).
    explicit CMoviePlayer(Clock clock = {});
    ~CMoviePlayer() override;

    // The grabber's code. A player whose movie did not open counts as done.
    long Open(const std::string &path);
    bool IsOpen() const { return grabber_.IsOpen(); }
    int32_t Width() const { return grabber_.Info().width; }
    int32_t Height() const { return grabber_.Info().height; }
    const CMovieInfo &Info() const { return grabber_.Info(); }

    // Where the caller shows the movie; the movie's own size at (0, 0) until set.
    void SetRect(const CiRect &screenRect) { rect_ = screenRect; }
    const CiRect &Rect() const { return rect_; }
    void SetFrameCallback(FrameCallback callback) { callback_ = std::move(callback); }

    // From the first frame, now; the first frame is ready at once. 15 when not open.
    long Start();
    void Pause();
    void Resume();
    // Ends playback; the player is then done.
    void Stop();

    // Moves to the frame due now; true when a new frame became ready.
    bool Update();
    // 0 before Start, 1 when done, else the time played over the length.
    float Progress();
    // Ended, stopped, failed, never opened, or a length of 0 or less.
    bool Done();

    // The last frame made ready, at the movie's size.
    const CImage &Frame() const { return frame_; }
    int64_t FrameIndex() const { return shown_; }
    // The code of a decoding failure that ended playback, else 0.
    long Error() const { return error_; }

    // Tests: with manual audio the sound is not attached to the output; the test pulls it with PullAudio
    // as the audio thread would. Consumed counts stereo frames at CAudioOut::kRate taken from the track
    // since Start, including any dropped to catch up with the picture.
    static void SetManualAudioForTests(bool manual);
    void PullAudio(int16_t *stereo, size_t frames);
    uint64_t AudioFramesConsumed() const;
    bool AudioAttached() const;

private:
    enum class State { Idle, Playing, Paused, Ended };

    uint64_t Now();
    uint64_t Elapsed();
    bool Show(int64_t index);
    bool UpdateFrame();
    void SyncAudio();
    void EndAudio();

    struct Audio;

    Clock clock_;
    CMovieGrabber grabber_;
    CImage frame_;
    CiRect rect_;
    FrameCallback callback_;
    State state_ = State::Idle;
    uint64_t start_ = 0;
    uint64_t pausedAt_ = 0;
    int64_t shown_ = -1;
    long error_ = 0;
    std::string path_;
    std::unique_ptr<Audio> audio_;   // the sound track of the last Start, kept after it ends for its counts
};

} // namespace vornos
