#include "shell/RoomServices.h"

#include "collect/CollectSeams.h"
#include "collect/PlayFromSequence.h"
#include "effects/CPlaybackShortcuts.h"
#include "effects/CSettingsDialog2.h"
#include "effects/OutRoom.h"
#include "effects/OutRoomServices.h"
#include "effects/WebExportServices.h"
#include "collect/CMiniTv.h"
#include "engine/studio/CPlayer.h"
#include "kelvo/core/ResultCodes.h"
#include "shell/CGetPutFile.h"
#include "shell/RoomHelpers.h"
#include "engine/common/EngineMessages.h"
#include "shell/kit/AppString.h"
#include "shell/COrnashow.h"
#include "shell/CRoomData.h"
#include "shell/CTempFileTable.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"
#include "shell/RoomSeams.h"
#include "shell/RoomSystem.h"

namespace {

void RecordTempFile(const CFileSp &spec)
{
    if (COrnashow *app = COrnashow::Ornashow())
        if (app->TempFiles()) AddTempFile(app->TempFiles(), spec);
}

bool SettingsDialogShown()
{
    CSettingsDialog2 *dialog = SettingsDialog();
    return dialog && dialog->IsShown();
}

bool MiniTvShowSlide(long index)
{
    CMiniTv *tv = GetOutRoomMiniTv();
    if (!tv) return false;
    tv->ShowSlide(index);
    return true;
}

bool ShortcutsPanelExists() { return PlaybackShortcuts() && PlaybackShortcuts()->root; }

void ShowShortcutsPanel()
{
    if (ShortcutsPanelExists()) PlaybackShortcuts()->Show();
}

void HideShortcutsPanel()
{
    if (ShortcutsPanelExists()) PlaybackShortcuts()->Hide();
}

long PutFile(CFileSp &spec, uint8_t &cancelled, uint8_t &exists, const char *type, const char *extension,
             const char *filter)
{
    CGetPutFile dialog;
    if (!dialog.IsValid()) return kErrMemory;
    return dialog.PutFile(spec, cancelled, exists, type, extension, filter);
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
    menus.printPreviewExists = RoomSeams::PrintPreviewExists;
    menus.pageSetup = RoomSeams::PageSetup;
    menus.printSlides = RoomSeams::PrintSlides;
    menus.settingsDialogShown = SettingsDialogShown;
    menus.miniTvShowSlide = MiniTvShowSlide;
    menus.showPlaybackShortcuts = ShowShortcutsPanel;
    SetMenuServices(menus);

    COutRoomServices out;
    out.printPreview = PrintPreview;
    out.settingsDialog = SettingsDialog;
    out.pathsElement = PathsElement;
    out.makeButtonPanel = RoomSeams::MakeOutButtons;
    out.panelButton = RoomSeams::OutButton;
    out.closeActivePanel = RoomSeams::CloseOutPanel;
    out.deleteButtonPanel = RoomSeams::DeleteOutButtons;
    out.putFile = PutFile;
    out.closeRoomPopups = CloseRoomPopups;
    SetOutRoomServices(out);

    CPlayerServices player;
    player.shortcutsPanelExists = ShortcutsPanelExists;
    player.showShortcutsPanel = ShowShortcutsPanel;
    player.hideShortcutsPanel = HideShortcutsPanel;
    SetPlayerServices(player);

    CPlayShowServices play;
    play.mainCanvas = KitMainCanvas;
    play.currentRoom = CurrentRoom;
    SetPlayShowServices(play);

    CWebExportServices web;
    web.templateFolders = TemplateFolders;
    SetWebExportServices(web);
}
