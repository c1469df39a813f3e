// Hands the room system's and the shell's services to the parts that call back into them (engine
// messages, the filmstrips, the menus, playback, the web export).
#pragma once

// Installs them all; called once at start-up before the rooms are made.
void InstallRoomServices();
