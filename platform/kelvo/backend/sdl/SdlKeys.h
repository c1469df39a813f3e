// SDL key codes in the Windows terms the framework reports: virtual-key codes and characters.
#pragma once

#include <cstdint>

// 0 for keys the framework does not report.
int32_t SdlKeyToVk(int32_t sdlKeycode);
// The character a letter, digit or space key types (letters by shift), else 0.
uint8_t SdlKeyChar(int32_t sdlKeycode, bool shift);
// 13, 27, 9 or 8 for Enter, Esc, Tab and Backspace, which type a control character; else 0.
uint8_t SdlControlChar(int32_t sdlKeycode);
