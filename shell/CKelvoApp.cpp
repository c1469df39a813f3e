/*
 * Brings up the default progress thread and the desktop console when the application object is
 * made, and takes them down in reverse order when it goes. In between, it adds a few Command keys
 * behind those of the platform, among them the one that toggles the console.
 */
#include "shell/CKelvoApp.h"

#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "shell/CConsole.h"
#include "shell/PendingServices.h"

#include <cstdio>

#if __has_include("kelvo/app/CProgress.h")
#include "kelvo/app/CProgress.h"
// Guards both the start and the end of the default thread, so a build has either both or neither.
#define VORN_HAVE_PROGRESS 1
#endif

CKelvoApp::CKelvoApp(const CPlatformParms &parms) : CPlatform(parms)
{
#ifdef VORN_HAVE_PROGRESS
    if (CProgress::InitializeDefaultThread(64, 4, 4, 1.0f) != kNoErr)
        Fatality_("Default thread initialization failed.");
#endif
    CiRect desktop = KelvoDesktop();
    console_ = new CConsole(128, 1, CiRect(0, 0, desktop.Height(), 15), 0, 0x80000000u, nullptr, 0x3fffffff);
    if (!console_->IsValid())
        Fatality_("Creation of the desktop console failed.");
    console_->WriteLine(std::string("kelvo framework 1.0 on ") + Platform());
}

CKelvoApp::~CKelvoApp()
{
    if (console_) {
        console_->Erase(nullptr);
        delete console_;
        console_ = nullptr;
    }
#ifdef VORN_HAVE_PROGRESS
    CProgress::TerminateDefaultThread();
#endif
}

// A result of 0 means the key was not taken; the platform's own handling wins over the debug keys.
long CKelvoApp::DispatchKeyDown(CKeyEvent &key)
{
    if (long handled = CPlatform::DispatchKeyDown(key))
        return handled;
    if (!key.command)
        return 0;
    // Shift and Option are not checked here, unlike for the console keys below.
    if (key.ch == '2') {
        char text[256];
        std::snprintf(text, sizeof text, "The current kelvo default environments location is \"%s\" on volume \"%s\" (%s).",
                      EnvLocDirectory().c_str(), EnvLocVolume().c_str(), EnvLoc() ? "user" : "default");
        NotifyError(text);
        return kErrNo;
    }
    if ((key.ch == '1' || key.ch == '3' || key.ch == '!') && !key.shift && !key.option) {
        if (console_)
            console_->Toggle();
        return kErrNo;
    }
    return 0;
}
