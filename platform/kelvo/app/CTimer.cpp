/*
 * Reads and waits on the running back end's clock, or on the standard steady clock while there is
 * none. The waits in ticks and milliseconds reduce to one loop in microseconds.
 */
#include "kelvo/app/CTimer.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/backend/CBackend.h"

#include <algorithm>
#include <chrono>
#include <thread>

uint64_t CTimer::NowMicros() {
    if (CBackend *b = CBackend::Get()) return b->NowMicros();
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void CTimer::SleepMicros(uint64_t micros) {
    if (CBackend *b = CBackend::Get()) b->SleepMicros(micros);
    else std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

void CTimer::DelayMicroSeconds(int64_t micros) {
    if (micros <= 0) return;
    // Short slices, so input (and a script's commands) stay current during the wait.
    const uint64_t end = NowMicros() + uint64_t(micros);
    // Input is pumped before the clock is read, so even a 1 us wait pumps once.
    for (;;) {
        CPlatform::PumpInput_();
        uint64_t now = NowMicros();
        if (now >= end) return;
        SleepMicros(std::min<uint64_t>(end - now, 1000));
    }
}

void CTimer::DelayMilliSeconds(int64_t ms) { DelayMicroSeconds(ms * 1000); }

// Multiplying first keeps the fraction: 3 ticks give 50000 us, 1 tick 16666.
void CTimer::DelayTicks(int64_t ticks) { DelayMicroSeconds(ticks * 1'000'000 / 60); }
