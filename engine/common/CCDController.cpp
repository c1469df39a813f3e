/*
 * Holds one CD device while a disc with audio tracks is in it and turns play requests into calls
 * on that device. Open() decides whether the device is kept. The queries then ask it afresh each
 * time, so track counts fall to 0 once the disc is out, even with the device still held. The
 * paused flag is kept here, and starting, resuming or stopping play clears it.
 */
#include "engine/common/CCDController.h"

#include "kelvo/core/ResultCodes.h"
#include "os/CCdAudio.h"

#include <new>

CCDController::CCDController()
{
    // Sampled once, after the first Open(); a later reopening leaves wasPlaying_ as it was.
    Open();
    if (valid) wasPlaying_ = IsPlaying();
}

CCDController::~CCDController() = default;

long CCDController::LastError() const
{
    if (valid) return kNoErr;
    // A closed controller with no recorded code, as after a disc without audio tracks, reports 9
    // rather than 0.
    return lastError_ ? long(lastError_) : long(kErrMemory);
}

long CCDController::Open()
{
    if (valid) return kNoErr;
    lastError_ = 0;
    if (!device_) {
        std::unique_ptr<CCdAudio> device(new (std::nothrow) CCdAudio);
        if (!device) {
            lastError_ = kErrMemory;
            return lastError_;
        }
        long rc = device->Open();
        if (rc != kNoErr) {
            lastError_ = int32_t(rc);
            return rc;
        }
        // The device moves into the member only after it has opened, so a failed open leaves
        // Held() false.
        device_ = std::move(device);
    }
    if (device_->MediaPresent() && device_->AudioTrackCount() > 0) {
        valid = 1;
    } else {
        // A disc without audio tracks still returns 0, so callers must ask IsOpen() whether the
        // controller can play.
        device_.reset();
        valid = 0;
    }
    return kNoErr;
}

long CCDController::Close()
{
    device_.reset();
    valid = 0;
    return kNoErr;
}

uint8_t CCDController::MediaPresent() const { return Held() && device_->MediaPresent(); }

uint8_t CCDController::IsPlaying() const { return Held() && device_->Mode() == CdMode::Playing; }

long CCDController::TrackCount() const { return MediaPresent() ? device_->TrackCount() : 0; }

long CCDController::AudioTrackCount() const { return MediaPresent() ? device_->AudioTrackCount() : 0; }

uint8_t CCDController::HasAudioTracks() const { return AudioTrackCount() > 0; }

uint8_t CCDController::IsAudioTrack(long n) const
{
    return MediaPresent() && n > 0 && n <= TrackCount() && device_->IsAudioTrack(int(n));
}

long CCDController::CurrentTrack() const
{
    if (!Held()) return 0;
    CdMode mode = device_->Mode();
    return mode == CdMode::Playing || mode == CdMode::Paused ? device_->CurrentTrack() : 0;
}

long CCDController::FirstAudioTrack() const
{
    for (long n = 1, count = TrackCount(); n <= count; ++n)
        if (IsAudioTrack(n)) return n;
    return 0;
}

long CCDController::LastAudioTrack() const { return MediaPresent() ? device_->LastAudioTrack() : 0; }

long CCDController::PlayToEnd(long n)
{
    // Callers must have checked Held() and the track number; neither is tested here.
    paused_ = 0;
    return device_->PlayToEnd(int(n));
}

long CCDController::PlayFrom(long n)
{
    if (!Held()) return kNoErr;
    if (!IsAudioTrack(n)) return kErrEmpty;
    return PlayToEnd(n);
}

long CCDController::PlayTrack(long n)
{
    if (!Held()) return kNoErr;
    paused_ = 0;
    // The highest audio track has no audio track after it to stop at: it plays to the end of the disc.
    if (n == LastAudioTrack()) return PlayFrom(n);
    if (n < 1 || n > TrackCount()) return kErrEmpty;   // no such track: nothing to send
    // Track 3 goes out as Play(3, 4): the second number is the track to stop at.
    return device_->Play(int(n), int(n + 1));
}

long CCDController::Play()
{
    if (!Held()) return kNoErr;
    if (paused_) {
        paused_ = 0;
        return device_->Resume();
    }
    // With no disc FirstAudioTrack() gives 0, which the next test refuses.
    long track = IsPlaying() ? CurrentTrack() : FirstAudioTrack();
    if (!IsAudioTrack(track)) return kErrEmpty;
    return PlayToEnd(track);
}

long CCDController::Pause()
{
    if (!Held() || paused_) return kNoErr;
    paused_ = 1;
    return device_->Pause();
}

// Stepping counts audio tracks as if they were numbered from 1 without gaps: on a disc that begins with
// a data track, a step that lands on it (or wraps to it) is refused with 16 and nothing plays.
long CCDController::NextTrack()
{
    if (!Held()) return kNoErr;
    long next = 1;
    if (long current = CurrentTrack()) {
        next = current + 1;
        if (next > AudioTrackCount()) next = 1;
    }
    if (!IsAudioTrack(next)) return kErrEmpty;
    return PlayToEnd(next);
}

long CCDController::PreviousTrack()
{
    if (!Held()) return kNoErr;
    const long count = AudioTrackCount();
    long previous = count;
    // With five audio tracks, 3 steps to 2, 1 wraps to 5, and with nothing playing or paused the
    // step also goes to 5.
    if (long current = CurrentTrack()) previous = current == 1 ? count : current - 1;
    if (!IsAudioTrack(previous)) return kErrEmpty;
    return PlayToEnd(previous);
}

long CCDController::Stop()
{
    if (!Held()) return kNoErr;
    paused_ = 0;
    return device_->Stop();
}
