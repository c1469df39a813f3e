#include "shell/RoomServices.h"

#include "collect/CollectSeams.h"
#include "collect/PlayFromSequence.h"
#include "effects/WebExportServices.h"
#include "engine/common/EngineMessages.h"
#include "shell/kit/AppString.h"
#include "shell/COrnashow.h"
#include "shell/CRoomData.h"
#include "shell/CTempFileTable.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"
#include "shell/RoomSystem.h"

namespace {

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
    SetWebExportServices(web);
}
