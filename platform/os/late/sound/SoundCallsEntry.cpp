// libvornos_sound.so: the sound output's table of SDL and SDL_mixer calls (os/SoundCalls.h).
#include "os/SoundCalls.h"

namespace vornos {

VORN_LATE_CALLS_ENTRY(SoundCalls, VORN_SOUND_CALLS, VornSoundCalls)

}  // namespace vornos
