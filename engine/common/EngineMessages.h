// How engine code reaches the application's numbered strings and tells the user, without the shell.
//
// The shell installs its string lookup (AppStringCopy has the shape) at start-up. Every lookup returns a
// private copy, so a message built from several strings never sees one overwritten by the next, and a
// missing string is an empty text. Messages are shown only on the main thread and only when not quiet:
// pages and archives read on the render thread pass their codes back instead.
#pragma once

#include <string>

namespace EngineMessages {

using TextProc = std::string (*)(long number, const char *fallback);

void SetTextProc(TextProc proc);
// Text n as a private copy; "" when no lookup is installed or it has no text n.
std::string AppText(long number);
// NotifyError with the text, on the main thread; off it nothing is shown.
void Notify(const std::string &text);

} // namespace EngineMessages
