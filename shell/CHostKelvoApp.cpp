#include "shell/CHostKelvoApp.h"

#include "kelvo/ui/CCanvas.h"
#include "shell/PendingServices.h"

CHostKelvoApp::CHostKelvoApp(const CPlatformParms &parms) : CKelvoApp(parms) {}

CHostKelvoApp::~CHostKelvoApp() = default;

CHostKelvoApp *CHostKelvoApp::Host()
{
    return dynamic_cast<CHostKelvoApp *>(CAppl::Appl());
}

void CHostKelvoApp::RepaintMainCanvas()
{
    if (CHostKelvoApp *host = Host())
        if (CCanvas *canvas = host->MainCanvas())
            canvas->Repaint(nullptr);
}

void CHostKelvoApp::Stop()
{
    if (stopping_)
        return;
    stopping_ = true;
    long answer = 0;
    if (IsValid() && RoomSystemLoaded())
        answer = PendingServices::AskTabletChoice("Do you really want to quit?", nullptr, nullptr, nullptr);
    if (answer == 0)
        CAppl::Stop();
    stopping_ = false;
}

long CHostKelvoApp::LoadRoomSystem(const char *canvasName, const char *splashName)
{
    long result = PendingServices::LoadRoomSystem(*this, canvasName, splashName);
    return result;
}

void CHostKelvoApp::UnloadRoomSystem()
{
    PendingServices::UnloadRoomSystem(*this);
    roomSystemLoaded_ = 0;
}
