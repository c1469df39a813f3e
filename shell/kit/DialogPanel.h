// The dialog panel open over the rooms, as the menus, the strips and the commands ask it.
#pragma once

// 0 none; 1 the show settings or the in-transition dialog, 2 the out-transition dialog, 4 the sound
// effect dialog, 16 the text effects dialog. A mode set with SetDialogMode holds until it is set back to
// 0; while none is set the program's source answers (until it names one the answer is 0, said once as a
// seam).
long DialogMode();
void SetDialogMode(long mode);
void SetDialogModeSource(long (*source)());
