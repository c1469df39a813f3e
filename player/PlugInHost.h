// What the player tells its plug-ins about itself, and the handshake it asks of every library.
#pragma once

#include "os/CPlugInWalk.h"
#include "vorn/plugin/PlugInLayout.h"

namespace player {

class CDLL;

// The player's layout, with the text access animators use (the transitions' host has none).
const SPlugInHost &TransitionHost();
const SPlugInHost &AnimationHost();

// 0 when the library answers the handshake; 6 when it has no check or disagrees (the user is told once
// per library, by name), so the library is passed over without another of its functions being called.
long CheckPlugIn(const CDLL &library, const SPlugInHost &host, const char *name);

// Walks the application-relative folder and hands each library found, by title and path, to load. A
// library that is missing or lists nothing (6 or -43) is passed over; any other code stops the walk.
long LoadEachPlugIn(const char *folder, const CPlugInWalk::LoadProc &load);

}  // namespace player
