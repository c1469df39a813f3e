// The one text access table the hosts hand to text-animation plug-ins.
//
// The text classes fill its functions when they come into being; until then it describes an empty text
// with animations on, so an animator draws nothing and fails nowhere.
#pragma once

#include "vorn/plugin/PlugInCheck.h"

SAnimTextAccess &AnimTextAccess();
