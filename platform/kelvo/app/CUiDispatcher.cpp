/*
 * Keeps the one registered dispatcher, not owned here; null until set.
 */
#include "kelvo/app/CUiDispatcher.h"

namespace {
CUiDispatcher *g_dispatcher = nullptr;
}

void CUiDispatcher::SetUiDispatcher(CUiDispatcher *dispatcher) { g_dispatcher = dispatcher; }

CUiDispatcher *CUiDispatcher::Get() { return g_dispatcher; }
