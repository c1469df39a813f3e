// The solid colour rectangle of a transition update, painted straight onto a canvas's window.
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstdint>

// Paints rect moved by (left, top) on the drawing destination in colour (0x00RRGGBB; the top byte is
// ignored), clipped to the canvas, and presents it at once. Nothing for an empty rectangle. Drawn also
// while a modal run is up: it only ever covers what the transition itself owns.
void FillSolid(void *dest, const CiRect &rect, int32_t left, int32_t top, uint32_t colour);
