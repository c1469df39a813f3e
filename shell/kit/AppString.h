// Application strings: the user-visible texts of the string set "Ask Strings" of "prompt.dat", by number.
//
// Every lookup copies its text into one shared buffer and returns it, so a text must be used or copied
// before the next lookup. AppStringCopy makes the private copy that a text needs when it must outlive
// another lookup (a prompt's buttons, a format's arguments).
#pragma once

#include <cstddef>
#include <string>

class CIxText;

constexpr size_t kAppStringBytes = 516;

// Text n in the shared buffer (cut at 515 characters), or null when the prompt strings do not exist, cannot
// be held or have no text n.
char *AppString(long n);

// Text n as a private copy; `fallback` when AppString gives null.
std::string AppStringCopy(long n, const char *fallback = "");

// The string set AppString reads; the application object sets it while "prompt.dat" is open.
void SetAppStringSource(CIxText *strings);
CIxText *AppStringSource();
