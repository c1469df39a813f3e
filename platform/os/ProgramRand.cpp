/*
 * Serves random values from an installed source, or else from a lock-free generator.
 */
#include "os/ProgramRand.h"

#include <atomic>
#include <cstdint>

namespace {

// The C standard's own example generator, started from its unseeded state 1.
std::atomic<uint32_t> g_state{1};
std::atomic<CRandProc> g_source{nullptr};

int OwnRand()
{
    uint32_t now = g_state.load(std::memory_order_relaxed), next;
    // A failed exchange reloads now, so two threads never take the same step. From state 1 the
    // next is 1103527590, which gives 16838.
    do {
        next = now * 1103515245u + 12345u;
    } while (!g_state.compare_exchange_weak(now, next, std::memory_order_relaxed));
    return int((next / 65536u) % 32768u);
}

} // namespace

int ProgramRand()
{
    if (CRandProc source = g_source.load(std::memory_order_acquire)) return source();
    return OwnRand();
}

void SetRandSource(CRandProc source) { g_source.store(source, std::memory_order_release); }
