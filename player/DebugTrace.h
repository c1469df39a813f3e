// The player's debug log channel: trace texts for developers, never shown to the user.
#pragma once

#include <string>
#include <vector>

namespace player {

// Writes the text to stderr when the setting VORN_TRACE is set (to anything but "" or "0"), and into the
// recorder when one is installed. Safe from any thread.
void DebugTrace(const char *text);
// printf-style convenience for the fixed trace texts.
void DebugTracef(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Tests: keep every trace text from now on (true), or stop and forget (false).
void RecordTraceForTests(bool on);
std::vector<std::string> RecordedTrace();

}  // namespace player
