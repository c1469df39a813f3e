// The SDL and SDL_mixer calls of the sound output (CAudioOut, CWavePlayer), reached through our late
// library libvornos_sound.so, so the sound libraries load with the first sound and not at program start.
#pragma once

#include "os/LateCalls.h"

#include <SDL.h>
#include <SDL_mixer.h>

#define VORN_SOUND_CALLS(X)                                                                                    \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_SetHint) X(SDL_GetCurrentAudioDriver)                        \
    X(Mix_OpenAudioDevice) X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_HookMusic) X(Mix_SetPostMix)          \
    X(Mix_HaltChannel) X(Mix_Playing) X(Mix_PlayChannel) X(Mix_LoadWAV) X(Mix_FreeChunk)                         \
    X(Mix_RegisterEffect) X(Mix_UnregisterAllEffects)

namespace vornos {

VORN_LATE_CALLS_STRUCT(SoundCalls, VORN_SOUND_CALLS);

// The calls, the sound libraries loaded on the first call; null when they cannot be had.
inline const SoundCalls *Sound()
{
    static const auto *calls = static_cast<const SoundCalls *>(LateCalls("libvornos_sound.so", "VornSoundCalls"));
    return calls;
}

}  // namespace vornos
