// One input event as a back end reports it, in the terms the framework dispatches.
#pragma once

#include <cstdint>
#include <string>

struct BackendEvent {
    enum class Kind : uint8_t {
        None,
        KeyDown,        // vk = Windows virtual-key code; ch = the character byte (Windows-1252) or 0
        KeyUp,
        Text,           // typed text already converted to Windows-1252 bytes, one event a character
        PointerMove,
        ButtonDown,     // button 1 left, 2 middle, 3 right
        ButtonUp,
        DropBegin,      // a group of dropped files starts
        DropFile,       // path
        DropComplete,
        Quit,           // the window was closed
        FocusGained,
        FocusLost,
    };

    Kind kind = Kind::None;
    int32_t vk = 0;
    uint8_t ch = 0;
    int32_t button = 0;
    int32_t x = 0, y = 0;  // pointer position in desktop co-ordinates
    bool shift = false, control = false, option = false, command = false;
    std::string path;
};
