// The authoring program's side of the text-animation interface: the one text access table the hosts hand
// to the plug-ins, and the animation manager installed as the maker of the layout elements' animators.
//
// The table reads the layout elements and their animated strings; tests may swap its functions for their
// own and put them back.
#pragma once

#include "vorn/plugin/PlugInCheck.h"

SAnimTextAccess &AnimTextAccess();
