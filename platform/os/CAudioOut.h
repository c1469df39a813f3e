// The program's one audio output: waves, CD audio and movie sound mixed through SDL2_mixer, each at its mixer gain.
#pragma once

#include "os/CMixerLines.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// Opened on first use, at 44100 Hz, 16-bit, stereo, whatever the device prefers (SDL converts).
// With no sound device it falls back to SDL's dummy driver, which consumes samples in real time, so
// playback behaves the same with or without speakers. Every sample we produce passes through
// ApplyLineGain with the master gain times its source line's gain; nothing else changes levels.
class CAudioOut {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kWaveChannel = 0;   // the one mixer channel the wave player uses

    // A source of stereo 16-bit frames at kRate, pulled on the audio thread (the CD player).
    using StreamPull = void (*)(void *user, int16_t *stereo, size_t frames);

    static CAudioOut &Instance();

    // True when an output is open (real or dummy); opens it on the first call.
    bool Open();
    bool IsOpen() const;
    // The SDL driver in use ("dummy" in CI), empty while closed.
    std::string DriverName() const;
    // Closes the output; the next Open starts again. Sources must be detached first.
    void Shutdown();

    // Sets (or with null removes) the stream source mixed under the waves. On return the old source
    // is no longer being called.
    void SetStreamSource(StreamPull pull, void *user);
    // Removes the stream source only when it is still the one `user` set.
    void RemoveStreamSource(void *user);
    bool IsStreamSource(void *user) const;

    // Sets (or with null removes) the movie sound source, added over the rest under the wave line's
    // gain. On return the old source is no longer being called.
    void SetMovieSource(StreamPull pull, void *user);
    // Removes the movie source only when it is still the one `user` set.
    void RemoveMovieSource(void *user);
    bool IsMovieSource(void *user) const;

    // Attaches the wave line's gain to a mixer channel; call before each play (SDL drops effects when
    // a channel ends).
    void AttachWaveGain(int channel);

    // Scales interleaved stereo frames by the output gain of a source line, with saturation.
    static void ApplyLineGain(MixerLine source, int16_t *stereo, size_t frames);
    static void ApplyGain(int16_t *stereo, size_t frames, float left, float right);

private:
    CAudioOut() = default;
    bool OpenDevice();

    mutable std::mutex lock_;
    bool open_ = false;
    bool subsystemUp_ = false;
};
