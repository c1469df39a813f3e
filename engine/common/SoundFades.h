// Fading the CD and wave lines out: 100 ms steps on the layer's clock, then the sound stops and the levels
// are put back. Both programs' sound managers fade this way.
#pragma once

#include <cstdint>
#include <functional>

class CMixer;

namespace SoundFades {

constexpr int64_t kStepMs = 100;
using StopProc = std::function<void()>;

// How many steps a fade of that length takes, as the single-precision constants give it.
long Steps(float seconds);
// One line (CD or wave). Without a mixer or the line the sound just stops.
void FadeOne(CMixer *mixer, bool cd, const StopProc &stop, float seconds);
// Both lines in one loop; without both lines, one after the other.
void FadeBoth(CMixer *mixer, const StopProc &stopCD, const StopProc &stopWave, float seconds);

} // namespace SoundFades
