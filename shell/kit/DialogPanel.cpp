#include "shell/kit/DialogPanel.h"

#include "kelvo/app/CAppl.h"

#include <atomic>

namespace {
long (*g_source)() = nullptr;
std::atomic<bool> g_said{false};
}

void SetDialogModeSource(long (*source)()) { g_source = source; }

long DialogMode()
{
    if (g_source) return g_source();
    if (!g_said.exchange(true)) CAppl::Say("seam", "DialogMode");
    return 0;
}
