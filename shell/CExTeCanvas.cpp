#include "shell/CExTeCanvas.h"

long CExTeCanvas::Show(int update)
{
    // The editor draws its text from its padding with no further margins, so there is nothing to clear.
    return CTeCanvas::Show(update);
}

long CExTeCanvas::HandleButtonDown(const CPlatformEvent &event)
{
    if (buttonHook_) return buttonHook_(event);
    return CTeCanvas::HandleButtonDown(event);
}
