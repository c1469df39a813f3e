/*
 * Calls a step again and again while a key is down, in two rhythms whose waits shrink to a shared
 * floor of 10 ms.
 */
#include "effects/KeyRepeat.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"

#include <algorithm>

namespace {

constexpr int64_t kFirstHoldMs = 250;
constexpr int64_t kFirstWaitMs = 100;
constexpr int64_t kSecondWaitMs = 50;
constexpr int64_t kShortestWaitMs = 10;
constexpr int64_t kHalvingMs = 1000;

} // namespace

void RepeatWhileHeld(int32_t vk, const std::function<void()> &step)
{
    step();
    CTimer::DelayMilliSeconds(kFirstHoldMs);
    int64_t wait = kFirstWaitMs;
    bool first = true;
    CTimer phase;
    while (CPlatform::IsKeyDown(vk)) {
        step();
        CTimer::DelayMilliSeconds(wait);
        // The halving clock starts after the 100 ms round, so the waits run 100, 50, 25, 12, 10.
        if (first) {
            first = false;
            wait = kSecondWaitMs;
            phase.Restart();
        } else if (phase.DeltaMilliSeconds() >= kHalvingMs) {
            wait = std::max(kShortestWaitMs, wait / 2);
            phase.Restart();
        }
    }
}

void RepeatEasingWhileHeld(int32_t vk, const std::function<void()> &step)
{
    double wait = 400.0;
    while (CPlatform::IsKeyDown(vk)) {
        step();
        // The fraction is kept between rounds: 300, 225, 168.75, the last waited as 168.
        wait = std::max(double(kShortestWaitMs), wait * 0.75);
        CTimer::DelayMilliSeconds(int64_t(wait));
    }
}
