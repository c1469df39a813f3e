#include "shell/RoomSeams.h"

#include "collect/CFilmstrip.h"
#include "collect/CInRoom.h"
#include "collect/CNanoFilmstrip.h"
#include "effects/CPrintPreview.h"
#include "effects/CWWWDialog.h"
#include "engine/studio/CSeqElement.h"
#include "pixwell/CDragNDrop.h"
#include "shell/CDropImport.h"
#include "shell/COrnashow.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/CInOutRoomButtons.h"
#include "collect/CMainMenu.h"
#include "shell/CGetPutFile.h"
#include "shell/CRoomData.h"
#include "shell/DocumentCommands.h"
#include "shell/RoomHelpers.h"
#include "shell/RoomSystem.h"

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

CInOutRoomButtons *MakePanel(CElement *container, long outMode)
{
    auto *panel = new (std::nothrow) CInOutRoomButtons;
    if (!panel) return nullptr;
    if (long err = panel->Setup(container, outMode, 1)) {
        CAppl::Say("rooms", std::string(outMode ? "outButtonsContainer" : "inButtonsContainer") + ": error " +
                                std::to_string(err));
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


// Until the seq room sets itself up, its first entry makes the big filmstrip (the animate room makes it
// through its own service), and the big filmstrip shows while the seq room does: the animate room has
// its page panels where it would lie.
long EnterSeqRoom(CCFEntryParms *)
{
    CAppl::SaySeamOnce("EnterSeqRoom");
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoErr;
    if (!GetFilmstrip()) {
        if (long err = CreateBigFilmstrip(RoomElement(kSeqRoom), strip->Slides(), strip->UndoCopy())) {
            CAppl::Say("rooms", "big filmstrip: error " + std::to_string(err));
            return kNoErr;
        }
    }
    strip->SyncBigFilmstrip();
    if (CElement *c = GetFilmstrip()->container; c && !c->Visible()) c->Show(1);
    return kNoErr;
}

long LeaveSeqRoom(CCFEntryParms *)
{
    CAppl::SaySeamOnce("LeaveSeqRoom");
    if (CFilmstrip *big = GetFilmstrip(); big && big->container) big->container->Hide(0);
    return kNoErr;
}
long EnterOutRoom(CCFEntryParms *) { CAppl::SaySeamOnce("EnterOutRoom"); return kNoErr; }

long LeaveOutRoom(CCFEntryParms *)
{
    CAppl::SaySeamOnce("LeaveOutRoom");
    if (g_outButtons) g_outButtons->CloseActivePanel();
    if (g_webDialog) g_webDialog->StopTyping();
    return kNoErr;
}

void ResetSeqPointerMode() { CAppl::SaySeamOnce("SeqPointerMode"); }

void SetUpRoomPresses(CElement *mapRoom)
{
    for (const char *name : {"seq room", "animate room", "out room"})
        if (CElement *room = mapRoom ? mapRoom->FindByPathName(name) : nullptr) room->SetButtonHandler(RoomButton);
}

void InstallInRoomHost()
{
    CInRoomHost host;
    host.makeButtonPanel = [](CElement *container) {
        if (!g_inButtons) g_inButtons = MakePanel(container, 0);
        return g_inButtons ? long(kNoErr) : long(kErrNotFound);
    };
    host.deleteButtonPanel = [] {
        delete g_inButtons;
        g_inButtons = nullptr;
    };
    host.hasButtonPanel = [] { return g_inButtons != nullptr; };
    host.resetLabels = [](long keep) { return g_inButtons ? g_inButtons->ResetLabels(keep) : long(kNoErr); };
    host.attachSurface = [] {
        if (g_inButtons) g_inButtons->AttachPebbleTable(UnparkPebbleTable());
    };
    host.detachSurface = [] {
        if (g_inButtons) g_inButtons->DetachPebbleTable();
        ParkPebbleTable();
    };
    host.builderShown = BuilderPanelShown;
    host.hideBuilder = [] { SetBuilderPanelShown(0); };
    // The show builder's widget comes with the builder: until then there is none.
    host.hasBuilderWidget = [] {
        CAppl::SaySeamOnce("CSSCWidget");
        return false;
    };
    host.chooseShowFile = [](CFileSp &spec) -> long {
        CGetPutFile dialog;
        char types[2][8];
        CGetPutFile::MakeTypeName(types[0], "Oshw", "shw");
        CGetPutFile::MakeTypeName(types[1], "Osas", "sas");
        const char *names[2] = {types[0], types[1]};
        uint8_t cancelled = 0;
        if (long err = dialog.GetFile(spec, cancelled, 2, names, "Show Sequence (*.SHW *.SAS)")) return err;
        return cancelled ? long(kErrCancelled) : long(kNoErr);
    };
    host.refreshFilmstrips = [] {
        RefreshFilmstrips();
        return long(kNoErr);
    };
    host.resetSortPanelHighlight = ResetSortPanelHighlight;
    host.handCommandLineFiles = [] {
        if (COrnashow *app = COrnashow::Ornashow())
            if (CDragNDrop *receiver = app->DragNDrop())
                receiver->HandleDroppedFiles_From_StringOfPathnames(nullptr, CDropImport::kCommandLineTag);
    };
    SetInRoomHost(host);
}

long SetUpOutRoom(CElement *mapRoom)
{
    // Only the button panel with its print and web buttons, the web dialog and the print preview: the
    // mini TV and the state block come with the out room itself.
    CAppl::SaySeamOnce("SetUpOutRoom");
    CElement *outRoom = mapRoom ? mapRoom->FindByPathName("out room") : nullptr;
    if (!outRoom) return kErrNotFound;
    if (!g_outButtons) {
        g_outButtons = MakePanel(outRoom->FindByPathName("outButtonsContainer"), 1);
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

long SaveSeqRoomState(long) { CAppl::SaySeamOnce("SaveSeqRoomState"); return kNoErr; }
long SaveOutRoomState(long) { CAppl::SaySeamOnce("SaveOutRoomState"); return kNoErr; }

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


bool MakeSettingsDialog(CElement *) { CAppl::SaySeamOnce("CSettingsDialog2"); return true; }
bool MakePlaybackShortcuts(CElement *) { CAppl::SaySeamOnce("CPlaybackShortcuts"); return true; }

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
