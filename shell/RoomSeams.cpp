/*
 * Holds the button panels of the in room and the out room and passes the rooms' requests on to
 * them, to the main menu, to the print preview and to the playback shortcuts. Each panel is made
 * on demand and can be deleted and made again, so code that uses one must expect null. The in room
 * reaches its panel through the table that InstallInRoomHost fills, the out room through plain
 * functions that can be put into a table elsewhere.
 */
#include "shell/RoomSeams.h"

#include "collect/CInRoom.h"
#include "collect/CSeqRoom.h"
#include "effects/CPlaybackShortcuts.h"
#include "effects/CSSCWidget.h"
#include "effects/CPrintPreview.h"
#include "pixwell/CDragNDrop.h"
#include "shell/CDropImport.h"
#include "shell/COrnashow.h"
#include "engine/common/CStack.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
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

// Both panels are owned here; deleting one must also clear its pointer, since a null pointer is
// what lets the next make call build a new panel.
CInOutRoomButtons *g_inButtons = nullptr;
CInOutRoomButtons *g_outButtons = nullptr;

// A press in a room goes to the main menu first (its right button opens or closes it).
long RoomButton(CElement *room, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    // When the menu handled the press but named no taker, the room itself becomes the taker. The
    // result is 0 whether or not the menu wanted the press.
    if (HandleMainMenuClick(taken, event.where, event) && taken && !*taken) *taken = room;
    return kNoErr;
}

// The panel on the container, or null with the set-up's code in err.
CInOutRoomButtons *MakePanel(CElement *container, long outMode, long &err)
{
    // The nothrow form gives null when memory runs out, which becomes kErrMemory instead of an
    // exception.
    auto *panel = new (std::nothrow) CInOutRoomButtons;
    err = panel ? panel->Setup(container, outMode, 1) : kErrMemory;
    if (err == kNoErr) return panel;
    // Only failures get this far. The panel may be null here, which delete accepts, and a half
    // set-up panel is never handed out.
    CAppl::Say("rooms", std::string(outMode ? "out" : "in") + " room's buttons: error " + std::to_string(err));
    delete panel;
    return nullptr;
}

} // namespace

void SetUpRoomPresses(CElement *mapRoom)
{
    // A room that is not found is skipped, and a null map room skips all three.
    for (const char *name : {"seq room", "animate room", "out room"})
        if (CElement *room = mapRoom ? mapRoom->FindByPathName(name) : nullptr) room->SetButtonHandler(RoomButton);
}

void InstallInRoomHost()
{
    // The functions capture nothing and read g_inButtons when they are called, so the host can be
    // installed before the panel exists and stays usable after the panel is deleted.
    CInRoomHost host;
    host.makeButtonPanel = [](CElement *container) {
        long err = kNoErr;
        // With a panel in place this does nothing and gives 0; after a failure the pointer is
        // still null, so a later call tries again.
        if (!g_inButtons) g_inButtons = MakePanel(container, 0, err);
        return err;
    };
    host.deleteButtonPanel = [] {
        delete g_inButtons;
        g_inButtons = nullptr;
    };
    host.hasButtonPanel = [] { return g_inButtons != nullptr; };
    host.resetLabels = [](long keep) { return g_inButtons ? g_inButtons->ResetLabels(keep) : long(kNoErr); };
    host.attachSurface = [] {
        // The pebble table is unparked only when there is a panel to take it.
        if (g_inButtons) g_inButtons->AttachPebbleTable(UnparkPebbleTable());
    };
    host.detachSurface = [] {
        // The panel must let go of the table before it is parked; parking happens without a panel
        // too.
        if (g_inButtons) g_inButtons->DetachPebbleTable();
        ParkPebbleTable();
    };
    host.builderShown = [] { return g_inButtons && g_inButtons->BuilderShown(); };
    host.hideBuilder = [] {
        if (g_inButtons) g_inButtons->ShowBuilder(0);
    };
    // A panel may have no builder, so both are tested, here and in the two record functions that
    // follow.
    host.hasBuilderWidget = [] { return g_inButtons && g_inButtons->builder; };
    host.pushBuilderRecord = [](CStack &stack) {
        // Without a builder nothing is pushed and the result is still 0, so a caller that needs
        // the record on the stack has to ask hasBuilderWidget first.
        return g_inButtons && g_inButtons->builder ? g_inButtons->builder->Write(stack) : long(kNoErr);
    };
    host.popBuilderRecord = [](CStack &stack) {
        return g_inButtons && g_inButtons->builder ? g_inButtons->builder->Read(stack) : long(kNoErr);
    };
    host.chooseShowFile = [](CFileSp &spec) -> long {
        CGetPutFile dialog;
        // `names` points into these buffers, so they must live until GetFile returns.
        char types[2][8];
        CGetPutFile::MakeTypeName(types[0], "Oshw", "shw");
        CGetPutFile::MakeTypeName(types[1], "Osas", "sas");
        const char *names[2] = {types[0], types[1]};
        uint8_t cancelled = 0;
        // The description and the pattern each end in a zero, and the literal's own terminator
        // adds the second zero that closes the list.
        static const char kFilter[] = "Show Sequence (*.SHW *.SAS)\0*.shw;*.sas\0";
        // The dialog's error comes before the cancel flag, and a cancel gets its own code, so 0 is
        // left to mean that a file was chosen.
        if (long err = dialog.GetFile(spec, cancelled, 2, names, kFilter)) return err;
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

long MakeOutButtons(CElement *container)
{
    long err = kNoErr;
    // When the panel already exists, err keeps its starting value and the call succeeds without
    // using `container`.
    if (!g_outButtons) g_outButtons = MakePanel(container, 1, err);
    return err;
}

CImElement *OutButton(long number)
{
    // Numbers 1 to 6 map to indexes 0 to 5; 0, 7 or a panel not yet made gives null.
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
    // The pointer is tested before IsShown, so a missing panel is passed over like a closed one.
    if (CPlaybackShortcuts *panel = PlaybackShortcuts(); panel && panel->IsShown()) panel->Close();
}
bool PrintPreviewExists() { return PrintPreview() != nullptr; }

long PageSetup()
{
    CPrintPreview *preview = PrintPreview();
    // A missing preview is reported as kErrMemory, so the caller sees a failure; PrintSlides does
    // the same.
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
