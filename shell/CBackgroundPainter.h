// The main canvas's background: a grey tile shaded by a gradient picture stretched over the canvas,
// dithered by an R250 shift-register generator so that the shading shows no bands.
#pragma once

#include "os/ProgramRand.h"

#include <cstdint>

class CElement;
class CImage;

// The R250 generator's state: two indices into the table and the table of successors.
struct CR250State {
    uint32_t i = 0, j = 103;
    uint32_t table[250] = {};
    uint8_t next[250] = {};
};

// Seeds the generator from three draws per word; runs once when the program loads. Tests pass their own
// source to start from a known state.
void InitBackgroundRandom(CRandProc rand = ProgramRand);
// One 32-bit number.
uint32_t BackgroundRandom();
const CR250State &BackgroundRandomState();

// The paint callback of "ornashow background": loads image resource 1009 of the element's resource
// environment on the first paint, then paints the destination's active area. The element's own picture is
// the texture, used only when it is at least 256 x 256.
long PaintBackground(CElement *element, int32_t skip, CImage &dest);
// Deletes the gradient picture; the next paint loads it again. 0.
long ReleaseBackground();
// The gradient spans the canvas and this many pixels more, half of them on each side; 50 by default.
void SetBackgroundMargin(int32_t margin);
