#include "shell/RoomServices.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CollectSeams.h"
#include "collect/PebbleGlobals.h"
#include "collect/PlayFromSequence.h"
#include "engine/EngineMessages.h"
#include "shell/AppString.h"
#include "shell/CAskTablet.h"
#include "shell/CPopUpHelp.h"
#include "shell/COrnashow.h"
#include "shell/CTempFileTable.h"
#include "shell/CUITrans.h"
#include "shell/MainCanvasAccess.h"
#include "shell/MenuServices.h"
#include "shell/NameText.h"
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

void SelectAllPebbles(uint8_t select)
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->SelectAll(select);
}

// The name balloon names the picture of the pebble under the pointer.
CImLink *PebbleLink(CElement *element)
{
    CPebbleInfo *info = GetPebbleInfo(element);
    return info && info->IsValid() ? info->link : nullptr;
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
    collect.askTablet = AskTablet;
    collect.compareNoCase = CompareNoCase;
    SetCollectServices(collect);

    CMenuServices menus = MenuServices();
    menus.currentRoom = CurrentRoom;
    menus.requestRoom = RequestRoom;
    menus.selectAllPebbles = SelectAllPebbles;
    SetMenuServices(menus);
    CPopUpName::SetLinkFinder(PebbleLink);

    CPlayShowServices play;
    play.mainCanvas = KitMainCanvas;
    play.currentRoom = CurrentRoom;
    SetPlayShowServices(play);
}
