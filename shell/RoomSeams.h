// Stand-ins for the rooms' own parts (the in and seq rooms, the out room, and the objects the room data
// makes for them) until those parts exist.
//
// Each does the least that keeps the room system running and says so once through CAppl::SaySeamOnce.
// The in room and the out room get their button panels here, so the panels work before the rooms do.
#pragma once

#include <cstdint>

class CElement;
class CInOutRoomButtons;
class CStack;
struct CCFEntryParms;

namespace RoomSeams {

// Enter and leave callbacks of the in, seq and out rooms, called by the map element.
long EnterInRoom(CCFEntryParms *parms);
long LeaveInRoom(CCFEntryParms *parms);
long EnterSeqRoom(CCFEntryParms *parms);
long LeaveSeqRoom(CCFEntryParms *parms);
long EnterOutRoom(CCFEntryParms *parms);
long LeaveOutRoom(CCFEntryParms *parms);

// The seq room's pointer mode back to standard.
void ResetSeqPointerMode();
// First-time set-up of the in room (below the in room element) and of the out room (below the map).
long SetUpInRoom(CElement *mapRoom);
long SetUpOutRoom(CElement *mapRoom);
long SaveInRoomState(long location);
long SaveSeqRoomState(long location);
long SaveOutRoomState(long location);
void TearDownInRoom();
void TearDownSeqRoom();
void TearDownOutRoom();

// The desktop's pebbles in the "map room" block: with no pebbles yet, the flatten writes a count of 0
// and the expand accepts only that. 0, 2 for a count it cannot rebuild, or the stack's code.
long FlattenDesktop(CStack &stack);
long ExpandDesktop(CStack &stack);
// The desktop deletes its pebbles; the pebble operations copy their placements into the pebble records.
void DeleteAllPebbles();
void CapturePlacements();

// The room data's objects: each answers whether it could be made (all true for now).
bool MakeSettingsDialog(CElement *panel);
bool MakePlaybackShortcuts(CElement *panel);
bool MakePebbleOperations(CElement *surface);
bool MakeDesktop(CElement *surface);
void DeleteRoomObjects();

// The show builder (in room) and the print preview (out room) the seventh button opens.
bool BuilderPanelShown();
void SetBuilderPanelShown(uint8_t shown);
bool PrintPreviewShown();
void OpenPrintPreview();
void HidePrintPreview();
// Closes the playback shortcuts panel when it is open.
void ClosePlaybackShortcuts();
// The room data's print preview exists: its page setup, and printing slot index's slide or every
// slide (-1) without a preview.
bool PrintPreviewExists();
long PageSetup();
long PrintSlides(long index);

// The in room's and out room's button panels, or null before their rooms are set up.
CInOutRoomButtons *GetInRoomButtons();
CInOutRoomButtons *GetOutRoomButtons();

} // namespace RoomSeams
