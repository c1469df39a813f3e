// A timer over the layer's one monotonic 64-bit microsecond clock (the back end's: real or driven).
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>

class CTimer : public CBaseObject {
public:
    CTimer() { Restart(); valid = 1; }

    void Restart() { start_ = NowMicros(); }
    uint64_t StartMicros() const { return start_; }
    void SetStartMicros(uint64_t start) { start_ = start; }

    int64_t DeltaMicroSeconds() const { return int64_t(NowMicros() - start_); }
    int64_t DeltaMilliSeconds() const { return DeltaMicroSeconds() / 1000; }

    // Blocking waits that keep the input state current and leave every timer's start alone.
    static void DelayMilliSeconds(int64_t ms);
    static void DelayTicks(int64_t ticks);   // ticks of 1/60 s
    static void DelayMicroSeconds(int64_t micros);

    // The clock itself; before a back end runs, the system's monotonic clock.
    static uint64_t NowMicros();
    static uint64_t NowMilliSeconds() { return NowMicros() / 1000; }
    // A sleep on the clock (no pumping).
    static void SleepMicros(uint64_t micros);

private:
    uint64_t start_ = 0;
};
