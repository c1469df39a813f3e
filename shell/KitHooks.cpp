/*
 * Registers the functions through which the kit reaches the undo record, the main canvas and the
 * menu commands. This happens while g_installed is initialised, so the two sources look up the
 * application or host at each call and answer null while there is none.
 */
#include "shell/KitHooks.h"

#include "shell/CHostKelvoApp.h"
#include "shell/COrnashow.h"
#include "shell/DocumentCommands.h"
#include "shell/PendingServices.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"

namespace {

CUndoData *ApplicationUndoRecord()
{
    COrnashow *app = COrnashow::Ornashow();
    return app ? &app->Undo() : nullptr;
}

CCanvas *HostCanvas()
{
    CHostKelvoApp *host = CHostKelvoApp::Host();
    return host ? host->MainCanvas() : nullptr;
}

// The comma runs the call and then yields true, the value stored.
const bool g_installed = (InstallKitHooks(), true);

} // namespace

void InstallKitHooks()
{
    SetUndoRecordSource(ApplicationUndoRecord);
    SetMainCanvasSource(HostCanvas);

    CMenuServices defaults;
    defaults.requestRoom = PendingServices::RequestRoom;
    // Any nonzero value reaches the command as 1.
    defaults.newShow = [](long untitled) { return ::NewShow(untitled ? 1 : 0); };
    defaults.openShow = [] { return ::OpenShow(nullptr); };
    defaults.saveShow = [](long saveAs) { return ::SaveShow(saveAs ? 1 : 0); };
    defaults.takeBuilderJustBuiltMark = PendingServices::TakeBuilderJustBuiltMark;
    SetMenuDefaults(defaults);
}
