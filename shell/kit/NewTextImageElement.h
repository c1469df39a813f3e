// Draws a text once into a new image element whose picture uses alpha, for menus and name lists.
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstdint>

class CFoStyle;
class CImElement;

// An image element of the rectangle's size holding the text drawn with the style at the text origin,
// the style's alpha at opacity x 255 for the drawing; its RGB is then set to *rgb (0x00RRGGBB, kept
// when null) and its user data slot 3 set to 1. Null when the picture cannot be had.
CImElement *NewTextImageElement(const char *text, const CiRect &rect, float originX, float originY,
                                CFoStyle *style, const uint32_t *rgb, float opacity);
