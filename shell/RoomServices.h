// Hands the room system's and the shell's services to the parts that call back into them (engine
// messages, the filmstrips, the menus, playback, the web export).
#pragma once

// Installs them all; called once at start-up before the rooms are made.
void InstallRoomServices();
// The show engine's own tables: slides (ask tablet, sound search, changed flag), layout pages (temporary
// page names from the strip, the temporary-file table, page messages on the tablet) and the page list
// (the missing-file question, the layout page maker). Called by InstallRoomServices.
void InstallEngineServices();
