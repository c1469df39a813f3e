// The application part that hosts the room system: its canvas, loaded from the application resources,
// and whether it is loaded.
#pragma once

#include "shell/CKelvoApp.h"

#include <cstdint>

class CCanvas;
class CResourceEnv;

class CHostKelvoApp : public CKelvoApp {
public:
    explicit CHostKelvoApp(const CPlatformParms &parms);
    ~CHostKelvoApp() override;

    // For a program that keeps this quit: asks "Do you really want to quit?" while the room system is up.
    void Stop() override;
    void Process() override {}

    long LoadRoomSystem(const char *canvasName, const char *splashName);
    void UnloadRoomSystem();

    CCanvas *MainCanvas() { return mainCanvas_; }
    // The application resources ("ornashow.dat"): the canvases, "applstrings" and "pr strings".
    CResourceEnv *AppResources() { return appResources_; }
    bool RoomSystemLoaded() const { return roomSystemLoaded_ != 0; }

    // The running host, or null.
    static CHostKelvoApp *Host();
    // Repaints the whole main canvas of the running host, when there is one (after a native dialog).
    static void RepaintMainCanvas();

protected:
    CCanvas *mainCanvas_ = nullptr;
    uint8_t roomSystemLoaded_ = 0;
    CResourceEnv *appResources_ = nullptr;

private:
    bool stopping_ = false;
};
