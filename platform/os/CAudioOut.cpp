#include "os/CAudioOut.h"

#include "os/SoundCalls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using vornos::Sound;

namespace {

struct StreamHook {
    CAudioOut::StreamPull pull = nullptr;
    void *user = nullptr;
};
StreamHook g_hook;   // read on the audio thread only under SDL's audio lock
StreamHook g_movie;  // likewise

// Runs after SDL_mixer has mixed everything else, so the movie needs no channel of its own.
void MixMovie(void *, Uint8 *stream, int len)
{
    if (!g_movie.pull)
        return;
    constexpr size_t kChunk = 1024;
    int16_t scratch[kChunk * CAudioOut::kChannels];
    size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * CAudioOut::kChannels);
    auto *out = reinterpret_cast<int16_t *>(stream);
    while (frames > 0) {
        size_t n = std::min(frames, kChunk);
        g_movie.pull(g_movie.user, scratch, n);
        CAudioOut::ApplyLineGain(MixerLine::Wave, scratch, n);
        for (size_t i = 0; i < n * CAudioOut::kChannels; ++i)
            out[i] = static_cast<int16_t>(std::clamp(int32_t(out[i]) + int32_t(scratch[i]), -32768, 32767));
        out += n * CAudioOut::kChannels;
        frames -= n;
    }
}

void MixStream(void *, Uint8 *stream, int len)
{
    size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * CAudioOut::kChannels);
    auto *samples = reinterpret_cast<int16_t *>(stream);
    if (g_hook.pull)
        g_hook.pull(g_hook.user, samples, frames);
    else
        std::fill(samples, samples + frames * CAudioOut::kChannels, int16_t{0});
}

void WaveGainEffect(int, void *stream, int len, void *)
{
    size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * CAudioOut::kChannels);
    CAudioOut::ApplyLineGain(MixerLine::Wave, static_cast<int16_t *>(stream), frames);
}

} // namespace

CAudioOut &CAudioOut::Instance()
{
    static CAudioOut out;
    return out;
}

bool CAudioOut::OpenDevice()
{
    // Without the sound libraries there is no output, not even the silent one.
    if (!Sound())
        return false;
    if (Sound()->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    subsystemUp_ = true;
    // No format changes allowed: SDL converts for the device, so our sources can assume kRate stereo.
    if (Sound()->Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
        Sound()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
        return false;
    }
    Sound()->Mix_AllocateChannels(2);
    return true;
}

bool CAudioOut::Open()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (open_)
        return true;
    open_ = OpenDevice();
    if (!open_) {
        // A machine without a sound device still plays, silently, so timing and state behave alike.
        const char *chosen = std::getenv("SDL_AUDIODRIVER");
        if (!chosen || std::string(chosen) != "dummy") {
            Sound()->SDL_SetHint("SDL_AUDIODRIVER", "dummy");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            open_ = OpenDevice();
        }
    }
    return open_;
}

bool CAudioOut::IsOpen() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return open_;
}

std::string CAudioOut::DriverName() const
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!open_)
        return {};
    const char *name = Sound()->SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void CAudioOut::Shutdown()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!open_)
        return;
    Sound()->Mix_HookMusic(nullptr, nullptr);
    g_hook = StreamHook{};
    Sound()->Mix_SetPostMix(nullptr, nullptr);
    g_movie = StreamHook{};
    Sound()->Mix_HaltChannel(-1);
    Sound()->Mix_CloseAudio();
    if (subsystemUp_)
        Sound()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemUp_ = false;
    open_ = false;
}

void CAudioOut::SetStreamSource(StreamPull pull, void *user)
{
    if (!Open())
        return;
    // Mix_HookMusic takes the audio lock, so the callback never sees a half-changed hook.
    Sound()->Mix_HookMusic(nullptr, nullptr);
    g_hook.pull = pull;
    g_hook.user = user;
    if (pull)
        Sound()->Mix_HookMusic(MixStream, nullptr);
}

// The hook changes only through SetStreamSource and Shutdown, on the main thread, so reading it there
// needs no lock.
void CAudioOut::RemoveStreamSource(void *user)
{
    if (IsStreamSource(user))
        SetStreamSource(nullptr, nullptr);
}

bool CAudioOut::IsStreamSource(void *user) const
{
    return IsOpen() && g_hook.pull && g_hook.user == user;
}

void CAudioOut::SetMovieSource(StreamPull pull, void *user)
{
    if (!Open())
        return;
    // Mix_SetPostMix takes the audio lock, as Mix_HookMusic does.
    Sound()->Mix_SetPostMix(nullptr, nullptr);
    g_movie.pull = pull;
    g_movie.user = user;
    if (pull)
        Sound()->Mix_SetPostMix(MixMovie, nullptr);
}

void CAudioOut::RemoveMovieSource(void *user)
{
    if (IsMovieSource(user))
        SetMovieSource(nullptr, nullptr);
}

bool CAudioOut::IsMovieSource(void *user) const
{
    return IsOpen() && g_movie.pull && g_movie.user == user;
}

void CAudioOut::AttachWaveGain(int channel)
{
    if (!IsOpen())
        return;
    Sound()->Mix_UnregisterAllEffects(channel);
    Sound()->Mix_RegisterEffect(channel, WaveGainEffect, nullptr, nullptr);
}

void CAudioOut::ApplyGain(int16_t *stereo, size_t frames, float left, float right)
{
    if (left == 1.0f && right == 1.0f)
        return;
    const float gains[2] = {left, right};
    for (size_t i = 0; i < frames * kChannels; ++i) {
        float v = std::round(static_cast<float>(stereo[i]) * gains[i % 2]);
        stereo[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
}

void CAudioOut::ApplyLineGain(MixerLine source, int16_t *stereo, size_t frames)
{
    const CMixerLines &mixer = CMixerLines::Instance();
    ApplyGain(stereo, frames, mixer.OutputGain(source, 0), mixer.OutputGain(source, 1));
}
