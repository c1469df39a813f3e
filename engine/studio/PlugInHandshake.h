// The load-time check the hosts make of every plug-in library before calling anything in it.
#pragma once

#include "vorn/plugin/PlugInCheck.h"

class CFragment;

// True when the library exports the check and agrees with our layout; otherwise the user is told that
// the library is passed over, and false. text is the access table animators get (null for transitions).
bool PlugInAgrees(CFragment &library, const char *title, const SAnimTextAccess *text);

// The host's side of the check, kept for the life of the program.
const SPlugInHost *PlugInHostFor(const SAnimTextAccess *text);
