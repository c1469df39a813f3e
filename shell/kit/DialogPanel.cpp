/*
 * Holds the open dialog panel's number, stored as given.
 */
#include "shell/kit/DialogPanel.h"

namespace {
long g_mode = 0;
}

long DialogMode() { return g_mode; }
void SetDialogMode(long mode) { g_mode = mode; }
