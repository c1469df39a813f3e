/*
 * Supplies the host descriptions plug-ins are checked against, runs that check on a loaded
 * library, and walks a plug-in folder. A refused library gives kErrNothing, which the walk turns
 * into success so that the remaining libraries still get their turn.
 */
#include "player/PlugInHost.h"

#include "engine/common/CTxElem.h"
#include "engine/common/PlugInHandshake.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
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

const SPlugInHost &TransitionHost() { return *PlugInHostFor(nullptr); }

const SPlugInHost &AnimationHost()
{
    // The host keeps a pointer to this object, so both are static and the access is filled first.
    static const SAnimTextAccess access = MakeTextAccess();
    static const SPlugInHost host{VornPlugInLayout(), &access};
    return host;
}

long CheckPlugIn(const CDLL &library, const SPlugInHost &host, const char *name)
{
    CFragment *loaded = library.Library();
    if (!loaded)
        return kErrNothing;
    char text[512];
    std::snprintf(text, sizeof text, "The plug-in \"%s\" was made for another version of the player.", name);
    // The text is prepared beforehand and handed to the check, which gets it whether or not the
    // library agrees.
    return PlugInAgrees(*loaded, host, text) ? kNoErr : kErrNothing;
}

long LoadEachPlugIn(const char *folder, const CPlugInWalk::LoadProc &load)
{
    std::string path;
    if (long rc = CPlatform::ResolveApplRelative(folder, path))
        return rc;
    return CPlugInWalk::LoadEach(path, [&load](const char *title, const char *file) {
        // Other codes, such as kErrMemory, are passed on unchanged and end the walk.
        const long rc = load(title, file);
        return rc == kErrNothing || rc == kErrFileNotFound ? kNoErr : rc;
    });
}

}  // namespace player
