// A window message as DispatchWindowsMessage receives it; the layer makes one (0x233) for each dropped group.
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// The files of one drop, in the order they arrived, and where the pointer was.
struct CDropData {
    std::vector<std::string> files;
    C2iVector where;
};

struct CWindowsMessage {
    int32_t message = 0;       // kMsgDropFiles (0x233) for drops; nothing else is delivered
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    CDropData *drop = nullptr; // set for kMsgDropFiles, valid during the call only
};
