#include "shell/RoomSeams.h"

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "effects/CWWWDialog.h"
#include "engine/common/CStack.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/CInOutRoomButtons.h"
#include "collect/CMainMenu.h"
#include "shell/CRoomData.h"
#include "shell/RoomSystem.h"

#include <set>
#include <string>

namespace RoomSeams {
namespace {

CInOutRoomButtons *g_inButtons = nullptr;
CInOutRoomButtons *g_outButtons = nullptr;
CWWWDialog *g_webDialog = nullptr;
bool g_printPreview = false;

void Seam(const char *name)
{
    static std::set<std::string> said;
    if (said.insert(name).second) CAppl::Say("seam", name);
}

// A press in a room goes to the main menu first (its right button opens or closes it).
long RoomButton(CElement *room, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    if (HandleMainMenuClick(taken, event.where, event) && taken && !*taken) *taken = room;
    return kNoErr;
}

CInOutRoomButtons *MakePanel(CElement *room, const char *containerName, long outMode)
{
    CElement *container = room ? room->FindByPathName(containerName) : nullptr;
    auto *panel = new (std::nothrow) CInOutRoomButtons;
    if (!panel) return nullptr;
    if (long err = panel->Setup(container, outMode, 1)) {
        CAppl::Say("rooms", std::string(containerName) + ": error " + std::to_string(err));
        delete panel;
        return nullptr;
    }
    return panel;
}

// Button 6 of the out room until the out room's own handlers come: string 64 without a valid picture,
// else the web export dialog.
long OnOutWebExport(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    auto *image = dynamic_cast<CImElement *>(button);
    if (!image || image->ImOpacity() < 0.5f || !image->TestOpacity(local, 191)) return kNoErr;
    if (taken) *taken = button;
    Seam("OnOutWebExport");
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (strip && strip->CountUsedSlides() == 0) {
        KelvoBeep_();
        return kNoErr;
    }
    long pictures = 0;
    for (long i = 0; strip && i < strip->SlotCount(); ++i)
        if (CSeqElement *slide = strip->SlideAt(i); slide && slide->ImageLink() && slide->ImageLink()->IsValid())
            ++pictures;
    if (pictures == 0) CAppl::Notify(AppStringCopy(64).c_str());
    else if (g_webDialog && g_webDialog->IsValid()) g_webDialog->Open();
    return kNoErr;
}

// The web export dialog on the out room's "htmlDialog", and button 6 that opens it.
void SetUpWebExport(CElement *outRoom)
{
    CElement *panel = outRoom ? outRoom->FindByPathName("htmlDialog") : nullptr;
    if (!g_webDialog) g_webDialog = new (std::nothrow) CWWWDialog;
    if (g_webDialog && g_webDialog->IsValid()) g_webDialog->Init(panel);
    if (g_outButtons && g_outButtons->bigButtons[5]) g_outButtons->bigButtons[5]->SetButtonHandler(OnOutWebExport);
}

} // namespace

long EnterInRoom(CCFEntryParms *)
{
    // The in room's own entry (subsystem 4) comes later; it takes the pebble surface as this does.
    Seam("EnterInRoom");
    if (g_inButtons) g_inButtons->AttachPebbleTable(UnparkPebbleTable());
    return kNoErr;
}

long LeaveInRoom(CCFEntryParms *)
{
    Seam("LeaveInRoom");
    if (g_inButtons) g_inButtons->DetachPebbleTable();
    ParkPebbleTable();
    return kNoErr;
}

// Until the seq and animate rooms set themselves up, their first entry makes the big filmstrip, so that it
// can be seen and used in both.
void EnsureBigFilmstrip(long room)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (GetFilmstrip() || !strip) return;
    if (long err = CreateBigFilmstrip(RoomElement(room), strip->Slides(), strip->UndoCopy()))
        CAppl::Say("rooms", "big filmstrip: error " + std::to_string(err));
    else
        strip->SyncBigFilmstrip();
}

long EnterSeqRoom(CCFEntryParms *)
{
    Seam("EnterSeqRoom");
    EnsureBigFilmstrip(kSeqRoom);
    return kNoErr;
}

long LeaveSeqRoom(CCFEntryParms *) { Seam("LeaveSeqRoom"); return kNoErr; }

long EnterAnimateRoom(CCFEntryParms *)
{
    Seam("EnterAnimateRoom");
    EnsureBigFilmstrip(kAnimateRoom);
    return kNoErr;
}

long LeaveAnimateRoom(CCFEntryParms *) { Seam("LeaveAnimateRoom"); return kNoErr; }
long EnterOutRoom(CCFEntryParms *) { Seam("EnterOutRoom"); return kNoErr; }

long LeaveOutRoom(CCFEntryParms *)
{
    Seam("LeaveOutRoom");
    if (g_outButtons) g_outButtons->CloseActivePanel();
    if (g_webDialog) g_webDialog->StopTyping();
    return kNoErr;
}

void ResetSeqPointerMode() { Seam("SeqPointerMode"); }

long SetUpInRoom(CElement *mapRoom)
{
    // Only the button panel and the menus: the pebbles, floater, help and command-line files come with
    // the in room itself.
    Seam("SetUpInRoom");
    if (!mapRoom) return kErrNotFound;
    if (!TheMainMenu) CreateMainMenus(mapRoom);
    for (const char *name : {"in room", "seq room", "animate room", "out room"})
        if (CElement *room = mapRoom->FindByPathName(name)) room->SetButtonHandler(RoomButton);
    if (!g_inButtons) g_inButtons = MakePanel(mapRoom->FindByPathName("in room"), "inButtonsContainer", 0);
    return kNoErr;
}

long SetUpOutRoom(CElement *mapRoom)
{
    Seam("SetUpOutRoom");
    CElement *outRoom = mapRoom ? mapRoom->FindByPathName("out room") : nullptr;
    if (outRoom && !g_outButtons) g_outButtons = MakePanel(outRoom, "outButtonsContainer", 1);
    SetUpWebExport(outRoom);
    return kNoErr;
}

long SaveInRoomState(long) { Seam("SaveInRoomState"); return kNoErr; }
long SaveSeqRoomState(long) { Seam("SaveSeqRoomState"); return kNoErr; }
long SaveEditRoomState(long) { Seam("SaveEditRoomState"); return kNoErr; }
long SaveOutRoomState(long) { Seam("SaveOutRoomState"); return kNoErr; }

void TearDownInRoom()
{
    Seam("TearDownInRoom");
    delete g_inButtons;
    g_inButtons = nullptr;
    DestroyMainMenus();
}

void TearDownSeqRoom() { Seam("TearDownSeqRoom"); }

void TearDownOutRoom()
{
    Seam("TearDownOutRoom");
    delete g_webDialog;
    g_webDialog = nullptr;
    CWWWDialog::SetShown(0);
    delete g_outButtons;
    g_outButtons = nullptr;
}

void TearDownAnimateRoom() { Seam("TearDownAnimateRoom"); }

long FlattenDesktop(CStack &stack)
{
    Seam("CDesktop");
    return stack.PushWord(0);
}

long ExpandDesktop(CStack &stack)
{
    Seam("CDesktop");
    uint32_t count = 0;
    if (long err = stack.PopWord(count)) return err;
    return count == 0 ? kNoErr : kErrBadData;
}

void DeleteAllPebbles() { Seam("CDesktop"); }
void CapturePlacements() { Seam("CPebbleSysOps"); }

bool MakeSettingsDialog(CElement *) { Seam("CSettingsDialog2"); return true; }
bool MakePlaybackShortcuts(CElement *) { Seam("CPlaybackShortcuts"); return true; }
bool MakePebbleOperations(CElement *) { Seam("CPebbleSysOps"); return true; }
bool MakeDesktop(CElement *) { Seam("CDesktop"); return true; }

bool MakePrintPreview()
{
    Seam("CPrintPreview");
    g_printPreview = true;
    return true;
}

void DeleteRoomObjects() { g_printPreview = false; }

bool BuilderPanelShown() { return false; }
void SetBuilderPanelShown(uint8_t) { Seam("CSSCWidget"); }
bool PrintPreviewShown() { return false; }
void OpenPrintPreview() { Seam("CPrintPreview::Open"); }
void HidePrintPreview() {}
void ClosePlaybackShortcuts() { Seam("CPlaybackShortcuts::Close"); }
bool PrintPreviewExists() { return g_printPreview; }
long PageSetup() { Seam("CPrintPreview::PageSetup"); return kErrCancelled; }
long PrintSlides(long) { Seam("CPrintPreview::PrintSlides"); return kNoErr; }

CInOutRoomButtons *GetInRoomButtons() { return g_inButtons; }
CInOutRoomButtons *GetOutRoomButtons() { return g_outButtons; }

} // namespace RoomSeams
