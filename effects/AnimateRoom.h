// The animate room: the previous, current and next page panels over the sequence strip, an effect button
// with its row of favourite dots in each corner, the one effect dialog open at a time (named by the dialog
// mode), the room's keys and presses, and the "edit room" block with the favourites.
//
// The shell makes the room's enter and leave callbacks AnimateRoomEnter and AnimateRoomLeave, and calls
// SaveEditRoomState and TearDownAnimateRoom at shut-down. The room is set up on its first showing.
#pragma once

#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CFiveFavs;
class CImage;
class CInTransDlg;
class COutTransDlg;
class CSoundFxDlg;

// The dialog modes of the four effect buttons.
enum : long { kModeNone = 0, kModeInTransition = 1, kModeOutTransition = 2, kModeSoundFx = 4, kModeTextFx = 16 };

// Finds the room's elements, installs its handlers, makes the border tile, reads the "edit room" block
// and makes the favourite rows. 0, 6 without an element system, 14 for a missing element, 9 without
// memory, or the failing step's code; the next showing tries again.
long SetUpAnimateRoom();
uint8_t AnimateRoomSetUpDone();
// The room's shown and hidden hooks, and the map element's callback forms of them.
long AnimateRoomShown();
long AnimateRoomHidden();
long AnimateRoomEnter(CCFEntryParms *parms);
long AnimateRoomLeave(CCFEntryParms *parms);
// Deletes the favourite rows, the border tile and the dialogs; the favourites go back to their defaults
// for the next run. 0.
long TearDownAnimateRoom();
// The effect-dialog switch the buttons post: closes the open dialog with a halved fade and opens the new one.
long SwitchEffectDialog(CCFEntryParms *parms);

// The room's handlers.
long AnimateRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
long AnimateRoomPress(CElement *room, CElement **taken, C2iVector local, const CPlatformEvent &event);
long AnimateRoomHeartbeat(CElement *room, C2iVector local);
long EffectButtonPress(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long EffectButtonHover(CElement *button, C2iVector local);

// What the room made, or null.
CInTransDlg *AnimateInDialog();
COutTransDlg *AnimateOutDialog();
CSoundFxDlg *AnimateSoundDialog();
// The rows by dialog mode: 16 "text fx", 4 "sound fx", 1 "in trans", 2 "out trans".
CFiveFavs *FavouriteRow(long dialogMode);
CImage *BorderTile();
