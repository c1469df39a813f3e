// Hands the interface kit what it asks of the program: the application's undo record, the host's main
// canvas and the menus' default commands.
#pragma once

// Runs when the program's library is loaded, so every user of the kit in this program (the tests
// included) meets the program's own answers; calling it again changes nothing.
void InstallKitHooks();
