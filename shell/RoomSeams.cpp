#include "shell/RoomSeams.h"

#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "collect/PebbleScatter.h"
#include "effects/CPlaybackShortcuts.h"
#include "effects/CPrintPreview.h"
#include "pixwell/CDragNDrop.h"
#include "shell/CDropImport.h"
#include "shell/COrnashow.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
#include "shell/CInOutRoomButtons.h"
#include "collect/CMainMenu.h"
#include "shell/CRoomData.h"

#include <string>

namespace RoomSeams {
namespace {

CInOutRoomButtons *g_inButtons = nullptr;
PebbleScatter *g_scatter = nullptr;
CInOutRoomButtons *g_outButtons = nullptr;

// A press in a room goes to the main menu first (its right button opens or closes it).
long RoomButton(CElement *room, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    if (HandleMainMenuClick(taken, event.where, event) && taken && !*taken) *taken = room;
    return kNoErr;
}

// The panel on the container, or null with the set-up's code in err.
CInOutRoomButtons *MakePanel(CElement *container, long outMode, long &err)
{
    auto *panel = new (std::nothrow) CInOutRoomButtons;
    err = panel ? panel->Setup(container, outMode, 1) : kErrMemory;
    if (err == kNoErr) return panel;
    CAppl::Say("rooms", std::string(outMode ? "out" : "in") + " room's buttons: error " + std::to_string(err));
    delete panel;
    return nullptr;
}

} // namespace

long EnterInRoom(CCFEntryParms *)
{
    // The in room's own entry (subsystem 4) comes later; it takes the pebble surface as this does.
    CAppl::SaySeamOnce("EnterInRoom");
    if (g_inButtons) g_inButtons->AttachPebbleTable(UnparkPebbleTable());
    if (CPebbleSysOps *ops = PebbleOps()) ops->UpdatePriorityRange();
    return kNoErr;
}

long LeaveInRoom(CCFEntryParms *)
{
    CAppl::SaySeamOnce("LeaveInRoom");
    if (g_inButtons) g_inButtons->DetachPebbleTable();
    ParkPebbleTable();
    return kNoErr;
}


long SetUpInRoom(CElement *mapRoom)
{
    // Only the button panel, the menus, the scatter placer over the whole surface and the command-line
    // files: the floater, help, panels, balloon and the loader layer's area come with the in room itself.
    CAppl::SaySeamOnce("SetUpInRoom");
    if (!mapRoom) return kErrNotFound;
    if (!TheMainMenu) CreateMainMenus(mapRoom);
    for (const char *name : {"in room", "seq room", "animate room", "out room"})
        if (CElement *room = mapRoom->FindByPathName(name)) room->SetButtonHandler(RoomButton);
    long err = kNoErr;
    if (!g_inButtons) g_inButtons = MakePanel(mapRoom->FindByPathName("in room|inButtonsContainer"), 0, err);
    if (!g_scatter) {
        g_scatter = new (std::nothrow) PebbleScatter;
        if (!g_scatter) return kErrMemory;
        g_scatter->Init(PebbleSurfaceElement());
        SetInRoomScatter(g_scatter);
    }
    if (COrnashow *app = COrnashow::Ornashow())
        if (CDragNDrop *receiver = app->DragNDrop())
            receiver->HandleDroppedFiles_From_StringOfPathnames(nullptr, CDropImport::kCommandLineTag);
    return kNoErr;
}

long SaveInRoomState(long) { CAppl::SaySeamOnce("SaveInRoomState"); return kNoErr; }

void TearDownInRoom()
{
    CAppl::SaySeamOnce("TearDownInRoom");
    delete g_inButtons;
    g_inButtons = nullptr;
    DestroyMainMenus();
    if (g_scatter) {
        SetInRoomScatter(nullptr);
        g_scatter->Clear();
        delete g_scatter;
        g_scatter = nullptr;
    }
}

long MakeOutButtons(CElement *container)
{
    long err = kNoErr;
    if (!g_outButtons) g_outButtons = MakePanel(container, 1, err);
    return err;
}

CImElement *OutButton(long number)
{
    return g_outButtons && number >= 1 && number <= 6 ? g_outButtons->bigButtons[number - 1] : nullptr;
}

void CloseOutPanel()
{
    if (g_outButtons) g_outButtons->CloseActivePanel();
}

void DeleteOutButtons()
{
    delete g_outButtons;
    g_outButtons = nullptr;
}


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
void ClosePlaybackShortcuts()
{
    if (CPlaybackShortcuts *panel = PlaybackShortcuts(); panel && panel->IsShown()) panel->Close();
}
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
