// The dialog panel open over the rooms, as the menus, the strips and the commands ask it.
#pragma once

// 0 none; 16 the text effects dialog. The program names where the answer comes from; until it does the
// answer is 0, said once as a seam.
long DialogMode();
void SetDialogModeSource(long (*source)());
