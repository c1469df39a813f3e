// The running host's main canvas, its root element and its rectangle, as the interface kit needs them.
#pragma once

#include "kelvo/core/Geometry.h"

class CCanvas;
class CElement;

// Null while no host or no room system canvas exists.
CCanvas *KitMainCanvas();
// Where the main canvas comes from: the program's host, which sets it.
void SetMainCanvasSource(CCanvas *(*source)());
CElement *KitMainRoot();
// The main canvas's rectangle in desktop co-ordinates; the desktop when there is no main canvas.
CiRect KitCanvasRect();
