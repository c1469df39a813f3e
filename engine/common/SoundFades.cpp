/*
 * Lowers mixer lines in steps to silence, runs the caller's stop callback, then puts the starting
 * levels back so that the next sound is not left muted. The length in seconds becomes a step
 * count, and each step waits out its time before the levels change, so a call blocks until the
 * fade is over. Fading both lines shares one loop, and falls back to one line after the other when
 * either is missing.
 */
#include "engine/common/SoundFades.h"

#include "engine/common/CMixer.h"
#include "kelvo/app/CTimer.h"

namespace SoundFades {
namespace {

float Clamp01(float v)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

void WaitForStep()
{
    CTimer step;
    // The time left is worked out again after each sleep, so one that ends early is followed by
    // another.
    for (int64_t left; (left = kStepMs * 1000 - step.DeltaMicroSeconds()) > 0;)
        CTimer::SleepMicros(uint64_t(left));
}

} // namespace

long Steps(float seconds)
{
    // Formed in extended precision from single-precision constants: 2.0 s gives 19.9999996, so 19.
    long double product = static_cast<long double>(seconds) * static_cast<long double>(1000.0f) *
                          static_cast<long double>(0.01f);
    // A zero, negative or NaN length gives 0 steps; the fade loops are then skipped and the lines
    // go straight to silence.
    return product > 0 ? long(product) : 0;
}

void FadeOne(CMixer *mixer, bool cd, const StopProc &stop, float seconds)
{
    CMixer::LineKind kind = cd ? CMixer::kCD : CMixer::kWave;
    auto set = [&](float l, float r) { cd ? mixer->SetCDVolume(l, r) : mixer->SetWaveVolume(l, r); };
    // The lambda above is not called before this test, so a null mixer is never used.
    if (!mixer || !mixer->IsValid() || !mixer->HasLine(kind)) {
        stop();
        return;
    }
    long steps = Steps(seconds);
    const float startLeft = mixer->Speakers(kind).left, startRight = mixer->Speakers(kind).right;
    float left = startLeft, right = startRight;
    for (long i = 0; i < steps; ++i) {
        WaitForStep();
        // Each step takes a fixed share of the starting level, not of the current one: 0.8 in 4
        // steps goes 0.6, 0.4, 0.2, 0. The explicit zero after the loop removes what rounding
        // leaves.
        left = Clamp01(left - startLeft / float(steps));
        right = Clamp01(right - startRight / float(steps));
        set(left, right);
    }
    set(0.0f, 0.0f);
    stop();
    set(startLeft, startRight);
}

void FadeBoth(CMixer *mixer, const StopProc &stopCD, const StopProc &stopWave, float seconds)
{
    if (!mixer || !mixer->IsValid() || !mixer->HasLine(CMixer::kCD) || !mixer->HasLine(CMixer::kWave)) {
        FadeOne(mixer, true, stopCD, seconds);
        FadeOne(mixer, false, stopWave, seconds);
        return;
    }
    long steps = Steps(seconds);
    // These are copies, because the loop changes the mixer's levels and the old ones are needed at
    // the end.
    const CMixer::LineState cdStart = mixer->Speakers(CMixer::kCD), waveStart = mixer->Speakers(CMixer::kWave);
    float cdLeft = cdStart.left, cdRight = cdStart.right, waveLeft = waveStart.left, waveRight = waveStart.right;
    for (long i = 0; i < steps; ++i) {
        WaitForStep();
        cdLeft = Clamp01(cdLeft - cdStart.left / float(steps));
        cdRight = Clamp01(cdRight - cdStart.right / float(steps));
        mixer->SetCDVolume(cdLeft, cdRight);
        waveLeft = Clamp01(waveLeft - waveStart.left / float(steps));
        waveRight = Clamp01(waveRight - waveStart.right / float(steps));
        mixer->SetWaveVolume(waveLeft, waveRight);
    }
    mixer->SetWaveVolume(0.0f, 0.0f);
    mixer->SetCDVolume(0.0f, 0.0f);
    // Both lines are silent before either sound stops, and neither level returns until both have
    // stopped.
    stopWave();
    stopCD();
    mixer->SetCDVolume(cdStart.left, cdStart.right);
    mixer->SetWaveVolume(waveStart.left, waveStart.right);
}

} // namespace SoundFades
