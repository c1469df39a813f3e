// Scrolling an effect dialog's list by its scroll knob and by a held arrow key.
#pragma once

#include <cstdint>

class CElement;
class CTabScrollMenu;

// While the pointer button is held the knob follows the pointer's vertical offset from the press, kept
// within (bar height - knob height) / 2 of where it rests, and every 40 ms the list scrolls by a quarter
// of that offset (down moves the rows down, towards the start). The pointer is hidden meanwhile; on
// release the knob goes back to rest and the list snaps to whole rows.
void DragListKnob(CTabScrollMenu *list, CElement *knob, CElement *bar);
// Scrolls by pixels now, and again every 40 ms once the key has stayed down for 300 ms; the waits keep the
// input current without dispatching it, and the key's queued repeats are flushed afterwards.
void ScrollListWhileKeyHeld(CTabScrollMenu *list, int32_t vk, long pixels);
