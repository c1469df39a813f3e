// Small helpers every room uses: tracking and flashing image buttons and the deferred play of the P key.
// Closing the room pop-up menus is the main menu's (collect/CMainMenu.h); the seq room's own services are
// in collect/CSeqRoom.h.
#pragma once

#include <cstdint>

class CImElement;
struct CCFEntryParms;

// Image 1 while the pointer is held over the button. True when the press ended inside (the pressed
// image then stays for the caller to restore) or when no button was held (after a flash).
uint8_t TrackButtonPress(CImElement *button);
// Image 1 for 50 ms, then image 0.
void FlashButton(CImElement *button);
// Plays the sequence full screen when it has a used slide. 0.
long DeferredPlayShow(CCFEntryParms *parms);
