// Records the framework hands to callbacks: key events, platform (pointer) events and parameter blocks.
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstdint>

// Window messages that handlers test on events.
enum : int32_t {
    kMsgKeyDown = 256,
    kMsgChar = 258,       // WM_CHAR
    kMsgSysChar = 262,    // WM_SYSCHAR
    kMsgLButtonDown = 513,
    kMsgLButtonUp = 514,
    kMsgRButtonDown = 516,
    kMsgRButtonUp = 517,
    kMsgMouseMove = 512,
    kMsgDropFiles = 0x233,
};

// Windows virtual-key codes that handlers test.
enum : int32_t {
    kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17, kVkMenu = 18, kVkEscape = 27,
    kVkSpace = 32, kVkPrior = 33, kVkNext = 34, kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkUp = 38,
    kVkRight = 39, kVkDown = 40, kVkDelete = 46, kVkF1 = 112,
};

// A key as key callbacks see it: the character, the virtual-key code, the message and the modifiers.
struct CKeyEvent {
    uint8_t ch = 0;           // the character byte (Windows-1252), 0 for keys without one
    int32_t vk = 0;           // Windows virtual-key code
    int32_t message = kMsgChar;
    uint8_t command = 0;      // Command (Ctrl) held
    uint8_t option = 0;       // Option (Alt) held
    uint8_t shift = 0;
    uint8_t control = 0;
    uint8_t taken = 0;        // set by the handler that claimed it
};

// A pointer event as button callbacks see it.
struct CPlatformEvent {
    int32_t message = kMsgLButtonDown;
    C2iVector where;          // desktop co-ordinates
};

// A parameter block for deferred calls, notifications and enter/leave callbacks. Word(n) is
// "value word n" (the third value word of a deferred call holds its argument).
struct CCFEntryParms {
    intptr_t value[8] = {};
    intptr_t &Word(int n) { return value[n - 1]; }
    intptr_t Word(int n) const { return value[n - 1]; }
};

// The data record handed to progress subscribers.
struct CCFEntryData {
    intptr_t value[8] = {};
    intptr_t &Word(int n) { return value[n - 1]; }
};

using CDeferredProc = long (*)(CCFEntryParms *);
