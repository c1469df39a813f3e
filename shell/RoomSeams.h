// What the shell owns for the rooms: the in room's host, the out room's button panel, the presses the
// rooms pass to the main menu, and the room data's print preview and playback shortcuts.
#pragma once

#include <cstdint>

class CElement;
class CImElement;
class CInOutRoomButtons;
struct CCFEntryParms;

namespace RoomSeams {

// The seq, animate and out rooms pass their presses to the main menu first until their own set-up
// takes them (the in room has its own).
void SetUpRoomPresses(CElement *mapRoom);
// What the in room (collect/CInRoom.h) asks of the shell: the button panel, the surface's home, the
// builder, the dialogs.
void InstallInRoomHost();
// The out room's panel on its container, made once (0 or the set-up's code); its big button 1 .. 6, or
// null; closing what it opened; deleting it.
long MakeOutButtons(CElement *container);
CImElement *OutButton(long number);
void CloseOutPanel();
void DeleteOutButtons();

// The room data's objects: each answers whether it could be made (all true for now).
void DeleteRoomObjects();

// The print preview the out room's seventh button opens.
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
