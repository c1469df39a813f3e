// Plays tracks of the audio CD for the sound manager, the CD menu and the playback keys.
//
// The device stays open only while a disc with at least one audio track is in it; a closed controller
// answers every query with 0 or false and does nothing. Tracks are numbered from 1; a data track among
// them is never played. Stepping and wrapping go between the lowest and highest audio track numbers, so a
// disc whose first track is data steps as one would expect. Main thread only.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>
#include <memory>

class CCdAudio;

class CCDController : public CBaseObject {
public:
    // Results besides 0: 16 not an audio track (or no disc), 17 the device is in use, 9 no device.
    CCDController();
    ~CCDController() override;
    CCDController(const CCDController &) = delete;
    CCDController &operator=(const CCDController &) = delete;

    virtual uint8_t IsOpen() const { return valid; }
    virtual long LastError() const;

    // Callers reopen a closed controller with it when they need the CD.
    long Open();
    long Close();

    uint8_t MediaPresent() const;
    uint8_t IsPlaying() const;
    long TrackCount() const;
    long AudioTrackCount() const;
    uint8_t HasAudioTracks() const;
    uint8_t IsAudioTrack(long n) const;
    // The track playing or paused, else 0.
    long CurrentTrack() const;

    // From track n to the end of the disc.
    long PlayFrom(long n);
    // Track n only; the highest audio track plays to the end of the disc.
    long PlayTrack(long n);
    // Resumes a paused play, else plays from the current track (or the first audio track) to the end.
    long Play();
    long Pause();
    long NextTrack();
    long PreviousTrack();
    long Stop();

    // The CD was already playing when the controller opened it.
    uint8_t WasPlaying() const { return wasPlaying_; }
    uint8_t Paused() const { return paused_; }
    // The device while one is held, for tests that pull its samples.
    CCdAudio *Device() const { return device_.get(); }

private:
    bool Held() const { return device_ != nullptr; }
    long FirstAudioTrack() const;
    long LastAudioTrack() const;
    long PlayToEnd(long n);

    uint8_t wasPlaying_ = 0;
    uint8_t paused_ = 0;
    int32_t lastError_ = 0;
    std::unique_ptr<CCdAudio> device_;   // held only while open
};
