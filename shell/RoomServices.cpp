#include "shell/RoomServices.h"

#include "collect/CollectSeams.h"
#include "collect/PlayFromSequence.h"
#include "effects/WebExportServices.h"
#include "engine/EngineMessages.h"
#include "shell/AppString.h"
#include "shell/ButtonPress.h"
#include "shell/CAskTablet.h"
#include "shell/COrnashow.h"
#include "shell/CTempFileTable.h"
#include "shell/CUITrans.h"
#include "shell/MainCanvasAccess.h"
#include "shell/CRoomData.h"
#include "shell/MenuServices.h"
#include "shell/RoomSystem.h"

namespace {

const char *AppStringOrNull(long n) { return AppString(n); }

long DialogModeNow() { return MenuCalls::DialogMode(); }

void Show(CElement *element, const char *name, float seconds) { ShowWithTransition(element, name, seconds); }
void Hide(CElement *element, const char *name, float seconds) { HideWithTransition(element, name, seconds); }

void RecordTempFile(const CFileSp &spec)
{
    if (COrnashow *app = COrnashow::Ornashow())
        if (app->TempFiles()) AddTempFile(app->TempFiles(), spec);
}

} // namespace

void InstallRoomServices()
{
    EngineMessages::SetTextProc(AppStringCopy);

    CCollectServices collect = CollectServices();
    collect.undoRecord = UndoRecord;
    collect.appString = AppStringOrNull;
    collect.dialogMode = DialogModeNow;
    collect.showWithTransition = Show;
    collect.hideWithTransition = Hide;
    collect.recordTempFile = RecordTempFile;
    SetCollectServices(collect);

    CMenuServices menus = MenuServices();
    menus.currentRoom = CurrentRoom;
    menus.requestRoom = RequestRoom;
    SetMenuServices(menus);

    CPlayShowServices play;
    play.mainCanvas = KitMainCanvas;
    play.currentRoom = CurrentRoom;
    SetPlayShowServices(play);

    CWebExportServices web;
    web.templateFolders = TemplateFolders;
    web.askTablet = AskTablet;
    web.trackButtonPress = TrackButtonPress;
    SetWebExportServices(web);
}
