#include "player/PlugInHost.h"

#include "engine/common/CTxElem.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CDLL.h"

#include <cstdio>

namespace player {
namespace {

// The layout elements and their strings are the engine's, read by the engine's own access.
SAnimTextAccess MakeTextAccess()
{
    SAnimTextAccess access;
    FillTextAccess(access);
    return access;
}

}  // namespace

const SPlugInHost &TransitionHost()
{
    static const SPlugInHost host{VornPlugInLayout(), nullptr};
    return host;
}

const SPlugInHost &AnimationHost()
{
    static const SAnimTextAccess access = MakeTextAccess();
    static const SPlugInHost host{VornPlugInLayout(), &access};
    return host;
}

long CheckPlugIn(const CDLL &library, const SPlugInHost &host, const char *name)
{
    void *address = nullptr;
    if (library.GetProc(address, kVornPlugInCheckName) == kNoErr &&
        reinterpret_cast<VornPlugInCheckProc>(address)(&host) == 0)
        return kNoErr;
    if (library.Loaded()) {
        char text[512];
        std::snprintf(text, sizeof text, "The plug-in \"%s\" was made for another version of the player.", name);
        CAppl::Notify(text);
    }
    return kErrNothing;
}

}  // namespace player
