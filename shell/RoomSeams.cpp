#include "shell/RoomSeams.h"

#include "collect/CNanoFilmstrip.h"
#include "effects/CPrintPreview.h"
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

#include <string>

namespace RoomSeams {
namespace {

CInOutRoomButtons *g_inButtons = nullptr;
CInOutRoomButtons *g_outButtons = nullptr;
CWWWDialog *g_webDialog = nullptr;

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

// The out room's print buttons until the out room itself comes: "print one" prints the current slide,
// "print all" every slide. A press counts on an opaque part of a lit button; without slides it beeps.
long PrintButton(CElement *element, CElement **taken, C2iVector local, long index)
{
    auto *button = dynamic_cast<CImElement *>(element);
    if (!button || button->ImOpacity() < 0.5f || !button->TestOpacity(local, 191)) return kNoErr;
    if (taken) *taken = element;
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (strip && strip->CountUsedSlides() == 0) {
        KelvoBeep_();
        return kNoErr;
    }
    if (CPrintPreview *preview = PrintPreview()) preview->PrintSlides(index, 0);
    return kNoErr;
}

long OnOutPrintSlide(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return PrintButton(element, taken, local, strip ? strip->CurrentIndex() : 0);
}

long OnOutPrintAll(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    return PrintButton(element, taken, local, -1);
}

// Button 6 of the out room until the out room's own handlers come: string 64 without a valid picture,
// else the web export dialog.
long OnOutWebExport(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    auto *image = dynamic_cast<CImElement *>(button);
    if (!image || image->ImOpacity() < 0.5f || !image->TestOpacity(local, 191)) return kNoErr;
    if (taken) *taken = button;
    CAppl::SaySeamOnce("OnOutWebExport");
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
    CAppl::SaySeamOnce("EnterInRoom");
    if (g_inButtons) g_inButtons->AttachPebbleTable(UnparkPebbleTable());
    return kNoErr;
}

long LeaveInRoom(CCFEntryParms *)
{
    CAppl::SaySeamOnce("LeaveInRoom");
    if (g_inButtons) g_inButtons->DetachPebbleTable();
    ParkPebbleTable();
    return kNoErr;
}

long EnterSeqRoom(CCFEntryParms *) { CAppl::SaySeamOnce("EnterSeqRoom"); return kNoErr; }
long LeaveSeqRoom(CCFEntryParms *) { CAppl::SaySeamOnce("LeaveSeqRoom"); return kNoErr; }
long EnterOutRoom(CCFEntryParms *) { CAppl::SaySeamOnce("EnterOutRoom"); return kNoErr; }

long LeaveOutRoom(CCFEntryParms *)
{
    CAppl::SaySeamOnce("LeaveOutRoom");
    if (g_outButtons) g_outButtons->CloseActivePanel();
    if (g_webDialog) g_webDialog->StopTyping();
    return kNoErr;
}

void ResetSeqPointerMode() { CAppl::SaySeamOnce("SeqPointerMode"); }

long SetUpInRoom(CElement *mapRoom)
{
    // Only the button panel and the menus: the pebbles, floater, help and command-line files come with
    // the in room itself.
    CAppl::SaySeamOnce("SetUpInRoom");
    if (!mapRoom) return kErrNotFound;
    if (!TheMainMenu) CreateMainMenus(mapRoom);
    for (const char *name : {"in room", "seq room", "animate room", "out room"})
        if (CElement *room = mapRoom->FindByPathName(name)) room->SetButtonHandler(RoomButton);
    if (!g_inButtons) g_inButtons = MakePanel(mapRoom->FindByPathName("in room"), "inButtonsContainer", 0);
    return kNoErr;
}

long SetUpOutRoom(CElement *mapRoom)
{
    // Only the button panel with its print and web buttons, the web dialog and the print preview: the
    // mini TV and the state block come with the out room itself.
    CAppl::SaySeamOnce("SetUpOutRoom");
    CElement *outRoom = mapRoom ? mapRoom->FindByPathName("out room") : nullptr;
    if (!outRoom) return kErrNotFound;
    if (!g_outButtons) {
        g_outButtons = MakePanel(outRoom, "outButtonsContainer", 1);
        if (g_outButtons) {
            g_outButtons->bigButtons[3]->SetButtonHandler(OnOutPrintSlide);
            g_outButtons->bigButtons[4]->SetButtonHandler(OnOutPrintAll);
        }
    }
    SetUpWebExport(outRoom);
    CElement *panel = outRoom->FindByPathName("printPreview");
    if (!panel) return kErrNotFound;
    CPrintPreview *preview = PrintPreview();
    return preview ? preview->Init(panel, 0) : kErrMemory;
}

long SaveInRoomState(long) { CAppl::SaySeamOnce("SaveInRoomState"); return kNoErr; }
long SaveSeqRoomState(long) { CAppl::SaySeamOnce("SaveSeqRoomState"); return kNoErr; }
long SaveOutRoomState(long) { CAppl::SaySeamOnce("SaveOutRoomState"); return kNoErr; }

void TearDownInRoom()
{
    CAppl::SaySeamOnce("TearDownInRoom");
    delete g_inButtons;
    g_inButtons = nullptr;
    DestroyMainMenus();
}

void TearDownSeqRoom() { CAppl::SaySeamOnce("TearDownSeqRoom"); }

void TearDownOutRoom()
{
    CAppl::SaySeamOnce("TearDownOutRoom");
    delete g_webDialog;
    g_webDialog = nullptr;
    CWWWDialog::SetShown(0);
    delete g_outButtons;
    g_outButtons = nullptr;
}


long FlattenDesktop(CStack &stack)
{
    CAppl::SaySeamOnce("CDesktop");
    return stack.PushWord(0);
}

long ExpandDesktop(CStack &stack)
{
    CAppl::SaySeamOnce("CDesktop");
    uint32_t count = 0;
    if (long err = stack.PopWord(count)) return err;
    return count == 0 ? kNoErr : kErrBadData;
}

void DeleteAllPebbles() { CAppl::SaySeamOnce("CDesktop"); }
void CapturePlacements() { CAppl::SaySeamOnce("CPebbleSysOps"); }

bool MakeSettingsDialog(CElement *) { CAppl::SaySeamOnce("CSettingsDialog2"); return true; }
bool MakePlaybackShortcuts(CElement *) { CAppl::SaySeamOnce("CPlaybackShortcuts"); return true; }
bool MakePebbleOperations(CElement *) { CAppl::SaySeamOnce("CPebbleSysOps"); return true; }
bool MakeDesktop(CElement *) { CAppl::SaySeamOnce("CDesktop"); return true; }

void DeleteRoomObjects() {}

bool BuilderPanelShown() { return false; }
void SetBuilderPanelShown(uint8_t) { CAppl::SaySeamOnce("CSSCWidget"); }
bool PrintPreviewShown() { return PrintPreview() && PrintPreview()->IsShown(); }

void OpenPrintPreview()
{
    if (CPrintPreview *preview = PrintPreview()) preview->Open(1.0f, 0);
}

void HidePrintPreview()
{
    if (CPrintPreview *preview = PrintPreview()) preview->Hide();
}
void ClosePlaybackShortcuts() { CAppl::SaySeamOnce("CPlaybackShortcuts::Close"); }
bool PrintPreviewExists() { return PrintPreview() != nullptr; }

long PageSetup()
{
    CPrintPreview *preview = PrintPreview();
    return preview ? preview->PageSetup() : kErrMemory;
}

long PrintSlides(long index)
{
    CPrintPreview *preview = PrintPreview();
    return preview ? preview->PrintSlides(index, 0) : kErrMemory;
}

CInOutRoomButtons *GetInRoomButtons() { return g_inButtons; }
CInOutRoomButtons *GetOutRoomButtons() { return g_outButtons; }

} // namespace RoomSeams
