// The dialog panel open over the rooms: one number for the whole program, which the effect dialogs set
// when they open and clear when they close, and which the menus, the strips and the commands ask.
#pragma once

// 0 none; 1 the show settings or the in-transition dialog, 2 the out-transition dialog, 4 the sound
// effect dialog, 16 the text effects dialog.
long DialogMode();
void SetDialogMode(long mode);
