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
#include "shell/RoomHelpers.h"
#include "shell/RoomSeams.h"
#include "shell/RoomSystem.h"
#include "effects/AnimateRoomServices.h"
#include "effects/PagePanels.h"

namespace {

CCFEntryParms g_playParms;

// The P key's play, posted from the element that took the key.
void PostPlayShow(CElement *from)
{
    g_playParms.Word(3) = reinterpret_cast<intptr_t>(from);
    CAppl::PostToASQ(DeferredPlayShow, &g_playParms);
}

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
    collect.postPanelRefresh = PostPanelRefresh;
    SetCollectServices(collect);

    CMenuServices menus = MenuServices();
    menus.currentRoom = CurrentRoom;
    menus.requestRoom = RequestRoom;
    menus.postPanelRefresh = PostPanelRefresh;
    menus.printPreviewExists = RoomSeams::PrintPreviewExists;
    menus.pageSetup = RoomSeams::PageSetup;
    menus.printSlides = RoomSeams::PrintSlides;
    SetMenuServices(menus);

    CAnimateRoomServices animate = AnimateRoomServices();
    animate.postPlayShow = PostPlayShow;
    animate.closeRoomPopups = CloseRoomPopups;
    animate.closePlaybackShortcuts = RoomSeams::ClosePlaybackShortcuts;
    SetAnimateRoomServices(animate);

    CPlayShowServices play;
    play.mainCanvas = KitMainCanvas;
    play.currentRoom = CurrentRoom;
    SetPlayShowServices(play);

    CWebExportServices web;
    web.templateFolders = TemplateFolders;
    SetWebExportServices(web);
}
