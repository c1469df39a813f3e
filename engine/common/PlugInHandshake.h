// The load-time check both programs' hosts make of every plug-in library before calling anything in it.
#pragma once

#include "vorn/plugin/PlugInCheck.h"

#include <string>

class CFragment;

// True when the library exports the check and agrees with the host's layout; otherwise the user is
// told `refusal` and false, and the library is passed over without another of its functions called.
bool PlugInAgrees(CFragment &library, const SPlugInHost &host, const std::string &refusal);

// The authoring program's form: its host (text is the access table animators get, null for
// transitions) and its message naming the library's title.
bool PlugInAgrees(CFragment &library, const char *title, const SAnimTextAccess *text);

// The authoring program's side of the check, kept for the life of the program.
const SPlugInHost *PlugInHostFor(const SAnimTextAccess *text);
