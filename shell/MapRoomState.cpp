/*
 * Saves the current room and the desktop's pebbles as one stack in the persistent store, and
 * restores the pebbles from it. Saving pushes the room, the desktop's data and the version text in
 * that order, so loading pops the version first and the room last. Both directions need a usable
 * image link table and take a hold on it before they touch the stack.
 */
#include "shell/MapRoomState.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CStack.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CMapElement.h"
#include "pixwell/CImLink.h"
#include "shell/DocumentCommands.h"
#include "shell/RoomSeams.h"
#include "shell/RoomSystem.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr const char *kAtom = "map room";
constexpr const char *kType = "CStack";
constexpr const char *kVersion = "version 0.19";
constexpr size_t kVersionBytes = 64;

bool LinkTableUsable()
{
    CImLinkTable *table = GetImLinkTable();
    return table && table->IsValid();
}

} // namespace

long SaveMapRoomState(long location)
{
    CMapElement *map = MapRoomElement();
    if (!map || !map->IsValid() || !LinkTableUsable()) return kNoErr;
    CHolder hold(GetImLinkTable());
    if (!hold) return kErrMemory;
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    uint32_t room = uint32_t(CurrentRoom());
    if (long err = stack.PushWord(room)) return err;
    CDesktop *desktop = Desktop();
    // Without a valid desktop a single zero word is pushed in place of its data.
    if (desktop && desktop->desktopValid) {
        // The records' placements are taken from where the pebbles are now.
        if (CPebbleSysOps *ops = PebbleOps()) ops->CapturePlacements();
        if (long err = desktop->Flatten(stack)) return err;
    } else if (long err = stack.PushWord(0)) {
        return err;
    }
    char version[kVersionBytes] = {};
    std::strncpy(version, kVersion, kVersionBytes - 1);
    if (long err = stack.Push(version, kVersionBytes)) return err;
    (void)location;
    return stack.SaveAtom(nullptr, kAtom, kType);
}

long LoadMapRoomState(long &room, long location)
{
    // Set before the first return, so every exit, failures included, leaves 0.
    room = 0;
    (void)location;
    if (!LinkTableUsable()) return kNoErr;
    CHolder hold(GetImLinkTable());
    if (!hold) return kErrMemory;
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    long err = stack.LoadAtom(nullptr, kAtom, kType);
    // With no block the load ends here, before the strip's show file is reset or a new show is
    // started.
    if (err == kErrNothing) return kNoErr;
    if (err) return err;
    // One byte longer than what is popped and zero filled, so strcmp finds an end even when all 64
    // popped bytes are nonzero.
    char version[kVersionBytes + 1] = {};
    if (long e = stack.Pop(version, kVersionBytes)) return e;
    if (std::strcmp(version, kVersion) != 0) return kNoErr;
    CDesktop *desktop = Desktop();
    if (desktop && desktop->desktopValid)
        if (long e = desktop->Expand(stack)) return e;
    // The saved room is taken off but its value is not used; a failed pop still returns here,
    // before the current show is replaced.
    uint32_t stored = 0;
    if (long e = stack.PopWord(stored)) return e;
    // Whatever room was shown last, a run starts in the in room.
    room = 0;
    if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->ResetShowFile();
    NewShow(1);
    return kNoErr;
}
