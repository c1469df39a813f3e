// Stand-ins for the rooms' own parts (the in room, and the objects the room data makes for it) until
// those parts exist, and the out room's button panel, which the shell owns.
//
// Each does the least that keeps the room system running and says so once through CAppl::SaySeamOnce.
// The in room and the out room get their button panels here, so the panels work before the rooms do.
#pragma once

#include <cstdint>

class CElement;
class CImElement;
class CInOutRoomButtons;
struct CCFEntryParms;

namespace RoomSeams {

// Enter and leave callbacks of the in room, called by the map element.
long EnterInRoom(CCFEntryParms *parms);
long LeaveInRoom(CCFEntryParms *parms);

// First-time set-up of the in room (below the in room element).
long SetUpInRoom(CElement *mapRoom);
long SaveInRoomState(long location);
void TearDownInRoom();
// The out room's panel on its container, made once (0 or the set-up's code); its big button 1 .. 6, or
// null; closing what it opened; deleting it.
long MakeOutButtons(CElement *container);
CImElement *OutButton(long number);
void CloseOutPanel();
void DeleteOutButtons();

// The room data's objects: each answers whether it could be made (all true for now).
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
