/*
 * Writes trace text to stderr when VORN_TRACE asks for it and can keep a copy in memory for tests.
 * DebugTracef formats and hands on to DebugTrace, which does both under one lock, so calls from
 * different threads do not interleave.
 */
#include "player/DebugTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace player {
namespace {

std::mutex traceLock;
bool recording = false;
std::vector<std::string> recorded;

bool TraceOn()
{
    // Read once, at the first trace; later changes to the variable have no effect.
    static const bool on = [] {
        const char *v = std::getenv("VORN_TRACE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

}  // namespace

void DebugTrace(const char *text)
{
    if (!text) return;
    std::lock_guard<std::mutex> g(traceLock);
    if (recording) recorded.emplace_back(text);
    if (TraceOn()) {
        std::fprintf(stderr, "vorn: trace: %s", text);
        std::fflush(stderr);
    }
}

void DebugTracef(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is cut off.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugTrace(text);
}

void RecordTraceForTests(bool on)
{
    std::lock_guard<std::mutex> g(traceLock);
    recording = on;
    // Switching off clears too, so fetch RecordedTrace first.
    recorded.clear();
}

std::vector<std::string> RecordedTrace()
{
    std::lock_guard<std::mutex> g(traceLock);
    return recorded;
}

}  // namespace player
