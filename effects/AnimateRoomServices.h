// What the animate room asks of the program around it, through hooks the shell installs at start-up.
//
// Each hook left null does the least and says so once as a seam.
#pragma once

class CElement;

struct CAnimateRoomServices {
    // Makes the big filmstrip in the room over the sequence strip's tables. 0 or the code.
    long (*createBigFilmstrip)(CElement *room) = nullptr;
    // Posts the shell's deferred play of the sequence, from the element that took the key.
    void (*postPlayShow)(CElement *from) = nullptr;
    // Closes the main menu and the filmstrip edit menu when they are open.
    void (*closeRoomPopups)() = nullptr;
    // Closes the playback shortcuts panel when it exists.
    void (*closePlaybackShortcuts)() = nullptr;
};

void SetAnimateRoomServices(const CAnimateRoomServices &services);
const CAnimateRoomServices &AnimateRoomServices();

namespace AnimateRoomCalls {

long CreateBigFilmstrip(CElement *room);
void PostPlayShow(CElement *from);
void CloseRoomPopups();
void ClosePlaybackShortcuts();

} // namespace AnimateRoomCalls
