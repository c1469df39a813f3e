#include "shell/kit/DialogPanel.h"

#include "kelvo/app/CAppl.h"

namespace {
long (*g_source)() = nullptr;
long g_mode = 0;
}

void SetDialogModeSource(long (*source)()) { g_source = source; }
void SetDialogMode(long mode) { g_mode = mode; }

long DialogMode()
{
    if (g_mode != 0) return g_mode;
    if (g_source) return g_source();
    CAppl::SaySeamOnce("DialogMode");
    return 0;
}
