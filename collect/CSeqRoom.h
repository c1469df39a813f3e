// The seq room: the shared pebble surface above the two filmstrips, the sort panel on the left, the
// selection panel on the right, the pebble sizer, and the loader that follows the selected pebbles and puts
// them on the sequence. Set up on its first entry; its enter and leave, keys with their own key repeat,
// heartbeat, presses, pebble drops, the click on a pebble in every pointer mode, the "sort room" block.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/ui/CDragRecord.h"

#include <cstdint>
#include <functional>

class CElement;
class CPopUpName;
class CResourceEnv;
class CSortRoomLeftPanel;
class CSortRoomRightPanel;

// What the room asks of the shell, which owns the pebble surface's home, the deferred play, the animate
// room and the big filmstrip's making. Each left null does the least and says so once.
struct CSeqRoomHost {
    // The pebble surface out of its home ("pebbles"), shown; and back home, hidden.
    CElement *(*unparkSurface)() = nullptr;
    void (*parkSurface)() = nullptr;
    // Posts the deferred play of the sequence, from the element that took the key.
    void (*postPlayShow)(CElement *from) = nullptr;
    // The animate room's page panels follow the current slide.
    void (*refreshAnimatePanels)(uint8_t strip) = nullptr;
    // Makes the big filmstrip over the sequence strip's tables. 0 or the code.
    long (*createBigFilmstrip)(CElement *room) = nullptr;
};
void SetSeqRoomHost(const CSeqRoomHost &host);
const CSeqRoomHost &SeqRoomHost();

// 0; 6 without the main canvas's element system; 14 for a missing element; 9 for a missing loader or an
// object that cannot be made; or the big filmstrip's code. Nothing once it has succeeded.
long SetUpSeqRoom();
// The map element's enter and leave callbacks. Entering sets the room up on the first entry (its code).
long EnterSeqRoom(CCFEntryParms *parms);
long LeaveSeqRoom(CCFEntryParms *parms);
// The "sort room" block (env null: the program's store). Saving: 0 and nothing stored without the sort
// panel, 9 without a stack, a failed push or store gives its code and stores nothing. Loading: 0 when
// there is none, it has another version or its record is short; a block too short for its version text
// gives the pop's code; the panel keeps its defaults then.
long SaveSeqRoomState(CResourceEnv *env);
long LoadSeqRoomState(CResourceEnv *env);
long TearDownSeqRoom();
long FindSeqRoomLoader(CElement *room);
uint8_t SeqRoomSetUpDone();

// The element callbacks.
long SeqRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
long SeqRoomButton(CElement *room, CElement **taken, C2iVector local, const CPlatformEvent &event);
long SeqRoomHeartbeat(CElement *room, C2iVector local);
long SeqRoomDrop(CElement *target, CElement **dropElement, C2iVector point, CDragRecord &record);
// Every pebble's button callback, in and outside the seq room: what a click does in each pointer mode.
long PebbleClick(CElement *pebble, CElement **taken, C2iVector local, const CPlatformEvent &event);
long SeqRoomLoaderClick(CElement *loader, CElement **taken, C2iVector local, const CPlatformEvent &event);
long SeqRoomLoaderHeartbeat(CElement *loader, C2iVector local);

// The Left and Right keys' repeat: one step at once; when the key is still down 250 ms later, a step
// every 100 ms, the wait halving after each further second of holding (never below 10 ms).
void StepWhileKeyHeld(int32_t vk, const std::function<void()> &step);

// The shell's services of the room: the sort panel's current dot cleared, the name balloon restarted.
long ResetSortPanelHighlight();
long RestartSeqRoomNameBalloon();

// What the set-up made, or null.
CElement *SeqRoomElement();
CElement *SeqRoomLoader();
CSortRoomLeftPanel *SortPanel();
CPopUpName *SeqRoomNameBalloon();
// The pebble surface's home, whose user data slot 0 carries the pointer mode to the pebbles' clicks.
CElement *PebbleHomeElement();
