// Stepping while a key is held, faster the longer it is held: the animate room's Left and Right keys.
#pragma once

#include <cstdint>
#include <functional>

// One step at once; when the key is still down 250 ms later, a step and a wait of 100 ms, then steps 50 ms
// apart, the wait halving each further second (truncated, never below 10 ms), until the key is released.
// The waits keep the input current without dispatching it.
void RepeatWhileHeld(int32_t vk, const std::function<void()> &step);

// One step each time round while the key is held, then a wait: 300 ms, each further wait three quarters
// of the one before (truncated to milliseconds), never below 10 ms. The text dialog's arrow keys.
void RepeatEasingWhileHeld(int32_t vk, const std::function<void()> &step);
