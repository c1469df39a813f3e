/*
 * Brings the back end up and down, and passes beeps and fatal messages to it when one is running.
 */
#include "kelvo/app/KelvoSys.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CStartTrace.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/core/CIntlSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::atomic<long> g_beeps{0};
}

long KelvoSysInitialize_(long, long) {
    if (!CBackend::Get()) CBackend::Start();
    return 0;
}

long KelvoSysTerminate_(long) {
    // Said before Stop, while the back end still exists.
    CStartTrace::SayLoadedLibraries();
    CBackend::Stop();
    return 0;
}

void KelvoBeep_() {
    ++g_beeps;
    CAppl::Say("beep", "");
    // Any thread may count and report a beep; only the main thread reaches the back end.
    if (CAppl::IsMainThread())
        if (CBackend *b = CBackend::Get()) b->Beep();
}

long KelvoBeepCount_() { return g_beeps.load(); }

void Fatality_(const char *text) {
    std::string t = text ? text : "";
    std::fprintf(stderr, "vorn: fatal: %s\n", CIntlSupport::SysToUtf8(t).c_str());
    std::fflush(stderr);
    if (CBackend *b = CBackend::Get()) b->ShowMessage("Vorn", CIntlSupport::SysToUtf8(t));
    // Ends without static destructors or atexit handlers, so g_backend is not destroyed.
    std::_Exit(1);
}
