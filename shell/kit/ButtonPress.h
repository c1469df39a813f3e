// Button feedback of the interface kit: following a press until its release, and a short flash.
//
// A button's image set holds the normal picture (0) and the pressed one (1); an element without such a set
// is tracked the same way with no picture change.
#pragma once

#include <cstdint>

class CElement;

// Follows the press until the pointer button is released, showing the pressed picture while the pointer
// is inside. True when it ended inside (the button then keeps the pressed picture for the caller to
// restore), or when no button was held (after a flash).
uint8_t TrackButtonPress(CElement *button);
// Shows the pressed picture for 50 ms, then the normal one.
void FlashButton(CElement *button);
