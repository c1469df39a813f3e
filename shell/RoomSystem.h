// The room system: the "map room" element that shows one of the four rooms, the global objects the
// rooms share, room switching through a deferred call, the room labels, the logo with its credits, the
// application name and the map room's shortcut keys.
#pragma once

#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CExTeCanvas;
class CMapElement;

enum : long { kInRoom = 0, kSeqRoom = 1, kAnimateRoom = 2, kOutRoom = 3, kNoRoom = 4 };

// Finds the rooms' elements in the main canvas, makes the global objects and sets up the in room. 0, 6
// without an element system, 14 for a missing element, 13 for a font scanner that failed its scan, 9 for
// an object that cannot be made, or the failing step's code.
long InitRooms();
// Saves the state blocks, tears the rooms down and deletes the global objects. Only what exists.
void TermRooms();

// 0 in, 1 seq, 2 animate, 3 out; 4 while no room is shown. Any other child counts as the in room.
long CurrentRoom();
// Posts a switch to the room unless it is shown now. Always 0.
long RequestRoom(long room);
// The switch itself: pop-ups and a running prompt close, the undo step goes, the room shows. The room
// comes in the block's third value word.
long DeferredRoomSwitch(CCFEntryParms *parms);
// Label n (1 to 4) highlighted, every other label normal. 0.
long HighlightRoomLabel(long n);

CMapElement *MapRoomElement();
CElement *RoomElement(long room);
CExTeCanvas *TextEditorCanvas();

// Element callbacks.
long RoomLabelClick(CElement *label, CElement **taken, C2iVector local, const CPlatformEvent &event);
long RoomLabelHover(CElement *label, C2iVector local);
long AppNameClick(CElement *name, CElement **taken, C2iVector local, const CPlatformEvent &event);
long AppNameHover(CElement *name, C2iVector local);
long LogoClick(CElement *logo, CElement **taken, C2iVector local, const CPlatformEvent &event);
long CreditsClick(CElement *panel, CElement **taken, C2iVector local, const CPlatformEvent &event);
long CreditsKey(CElement *panel, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
long DeferredCloseCredits(CCFEntryParms *parms);
long MapRoomKeyHandler(CElement *map, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
// Builds the credits panel on first use and shows it with its backdrop; 14 without "basicCrew".
long ShowCredits();
