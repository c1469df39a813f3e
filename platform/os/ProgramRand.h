// The program's one rand: the C library's contract (0 .. 32767, never seeded, so every run draws the same
// sequence), shared by everything that draws, so that one run is one sequence. Tests may put a source of
// their own in its place.
#pragma once

// A source of values 0 .. 32767 with the C library's rand contract.
using CRandProc = int (*)();

// The next value of the program's sequence, or of the source a test installed.
int ProgramRand();
// Draws from the source instead; null puts the program's own sequence back, going on where it stopped.
void SetRandSource(CRandProc source);
