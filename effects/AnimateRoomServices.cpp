/*
 * Holds one file-local copy of the shell's hook table and sends the room's calls through it,
 * falling back to a named seam report for a null hook. SetAnimateRoomServices replaces the whole
 * table, so a hook left null in the new one drops the earlier one.
 */
#include "effects/AnimateRoomServices.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"

namespace {
CAnimateRoomServices g_services;
}

void SetAnimateRoomServices(const CAnimateRoomServices &services) { g_services = services; }
const CAnimateRoomServices &AnimateRoomServices() { return g_services; }

namespace AnimateRoomCalls {

long CreateBigFilmstrip(CElement *room)
{
    // The big filmstrip comes with the filmstrip view; until then the room works on the sequence strip.
    if (g_services.createBigFilmstrip) return g_services.createBigFilmstrip(room);
    // A missing hook counts as success, so a caller checking the code carries on.
    CAppl::SaySeamOnce("CreateBigFilmstrip");
    return kNoErr;
}

void PostPlayShow(CElement *from)
{
    if (g_services.postPlayShow) {
        g_services.postPlayShow(from);
        return;
    }
    CAppl::SaySeamOnce("DeferredPlayShow");
}

void CloseRoomPopups()
{
    if (g_services.closeRoomPopups) {
        g_services.closeRoomPopups();
        return;
    }
    CAppl::SaySeamOnce("CloseRoomPopups");
}

void ClosePlaybackShortcuts()
{
    if (g_services.closePlaybackShortcuts) {
        g_services.closePlaybackShortcuts();
        return;
    }
    CAppl::SaySeamOnce("CPlaybackShortcuts::Close");
}

} // namespace AnimateRoomCalls
