// Program start and end of the framework, the beep and the fatal stop.
#pragma once

// Starts the back end (offscreen when VORN_BACKEND=offscreen, SDL otherwise); the first call of a program.
long KelvoSysInitialize_(long a = 0, long b = 0);
// Stops the back end; the last call.
long KelvoSysTerminate_(long a = 0);

// A refused action: counted, said on stderr ("vorn: beep: "), and a tone where there is sound.
void KelvoBeep_();
long KelvoBeepCount_();

// Shows the text (a box on the SDL back end, stderr always) and ends the process with status 1.
[[noreturn]] void Fatality_(const char *text);
