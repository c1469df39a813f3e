#include "shell/kit/DialogPanel.h"

#include "kelvo/app/CAppl.h"

namespace {
long (*g_source)() = nullptr;
}

void SetDialogModeSource(long (*source)()) { g_source = source; }

long DialogMode()
{
    if (g_source) return g_source();
    CAppl::SaySeamOnce("DialogMode");
    return 0;
}
