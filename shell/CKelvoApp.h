// The framework application part of the authoring program: the platform, the default progress thread
// and the desktop console.
#pragma once

#include "kelvo/app/CPlatform.h"

class CConsole;

class CKelvoApp : public CPlatform {
public:
    explicit CKelvoApp(const CPlatformParms &parms);
    ~CKelvoApp() override;

    // The framework's keys first; then the debug keys: Command-2 tells where the environments live,
    // Command-1, -3 or -! (without Shift or Option) shows or hides the console.
    long DispatchKeyDown(CKeyEvent &key) override;

    CConsole *Console() { return console_; }

private:
    CConsole *console_ = nullptr;
};
