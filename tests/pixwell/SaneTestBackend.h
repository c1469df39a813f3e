// Keeps SANE's "test" backend loaded for the life of a test program. SANE unloads its backends at its
// exit; the test backend's reader thread, cancelled in the middle of a scan, never frees its buffer, and
// only a backend still loaded at the program's end lets the leak check name it (scripts/lsan.supp).
#pragma once

#include <dlfcn.h>

inline void KeepSaneTestBackendLoaded()
{
#ifdef VORN_SANE_TEST_BACKEND
    static void *const handle = ::dlopen(VORN_SANE_TEST_BACKEND, RTLD_NOW | RTLD_LOCAL);
    (void)handle;
#endif
}
