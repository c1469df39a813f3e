/*
 * Runs the import room. SetUpInRoom finds the room's elements by name, hooks the callbacks onto
 * them and keeps them in file-level pointers that the rest works from until TearDownInRoom clears
 * them. The import buttons turn picked or acquired pictures and show files into pebbles on the
 * shared surface, or open a show and ask for its room. Set-up already calls through the functions
 * stored by SetInRoomHost, so they have to be in place before it. While the room is up, the
 * heartbeat runs the balloon of names and the keys act on the pebbles.
 */
#include "collect/CInRoom.h"

#include "collect/CMainMenu.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleSysOps.h"
#include "collect/FileKinds.h"
#include "collect/PebbleCreation.h"
#include "collect/PebbleGlobals.h"
#include "collect/PebbleScatter.h"
#include "engine/common/CStack.h"
#include "engine/studio/CImLinkMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CMath.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "pixwell/CImLink.h"
#include "shell/kit/CPopUpHelp.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char *kAtom = "in room";
constexpr const char *kAtomType = "CStack";
constexpr const char *kVersion = "version 0.20";
// The version text is stored as a field of exactly this many bytes, so saving and loading have to
// agree on it.
constexpr size_t kVersionBytes = 64;
constexpr float kNewPebbleSize = 0.05f;
constexpr int32_t kOpaqueEnough = 191;
constexpr int32_t kMargin = 50;
constexpr int32_t kDiagonal = 256;

CInRoomHost g_host;
CElement *g_map = nullptr;
CElement *g_room = nullptr;
CElement *g_surface = nullptr;
CElement *g_floater = nullptr;
CElement *g_infoPanel = nullptr;
CElement *g_prefsPanel = nullptr;
CPopUpName *g_balloon = nullptr;
// Keeps a repeated set-up from making the button panel twice; TearDownInRoom clears it along with
// the panel.
bool g_buttonsHooked = false;
// The scatter area in fractions of the pebble surface: top, left, bottom, right.
float g_scatter[4] = {0, 0, 1, 1};

bool Live(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

// A path below the element, or a single name anywhere deeper.
CElement *Below(CElement *from, const char *path)
{
    if (!from) return nullptr;
    if (CElement *e = from->FindByPathName(path)) return e;
    CElSystem *system = from->Descendency();
    return system && !std::strchr(path, '|') ? system->FindByName(path) : nullptr;
}

// Answers kNoErr so that a callback can take the event and return in one statement.
long Claim(CElement *e, CElement **taken)
{
    if (taken) *taken = e;
    return kNoErr;
}

// ---- what the pebbles do for the in room

PebbleScatter *g_scatterPlacer = nullptr;

namespace Pebbles {

long CreateImagePebble(CImLink *link, int32_t kind, CImElement *&out)
{
    return ::CreateImagePebble(out, g_surface, link, kNewPebbleSize, kind, 1);
}

long CreateShowPebble(const CFileSp &show)
{
    CImElement *pebble = nullptr;
    return ::CreateShowPebble(pebble, g_surface, show, kNewPebbleSize, 5, 1);
}

void MarkImportStart() { ImportStartFlag = 1; }
// Without the leading :: the name would find this wrapper, and the call would recurse without end.
void SetImportMark(uint32_t mark) { ::SetImportMark(mark); }
long CreatePebblesForNewLinks() { return ::CreatePebblesForNewLinks(1); }
void ClearHoverFlag() { PebbleHoverFlag = 0; }
void SelectAll(uint8_t select)
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->SelectAll(select);
}
void Select(CElement *pebble)
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->SetPebbleSelected(pebble, 1);
}
void InvertSelection()
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->InvertSelection();
}
long PileUpSelected()
{
    CPebbleSysOps *ops = PebbleOps();
    return ops ? ops->PileUpPebbles(1, 0) : kNoErr;
}
CiRect SelectionBounds()
{
    CiRect bounds;
    CPebbleSysOps *ops = PebbleOps();
    if (!ops) return bounds;
    ops->SelectionBounds(bounds, 1, 0);
    // Inside out when nothing is marked: no size then.
    if (bounds.bottom < bounds.top || bounds.right < bounds.left) return CiRect();
    return bounds;
}
long Scale(float factor) { return ScalePebbles(g_surface, factor, 1); }
void DeleteSelected()
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->DeleteSelectedPebbles();
}
void UpdatePriorityRange()
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->UpdatePriorityRange();
}
void SetUpScatter()
{
    // The placer is made once and registered; later calls just write the current g_scatter
    // fractions into it.
    if (!g_scatterPlacer) {
        g_scatterPlacer = new (std::nothrow) PebbleScatter;
        if (!g_scatterPlacer) return;
        g_scatterPlacer->Init(g_surface);
        SetInRoomScatter(g_scatterPlacer);
    }
    g_scatterPlacer->top = g_scatter[0];
    g_scatterPlacer->left = g_scatter[1];
    g_scatterPlacer->bottom = g_scatter[2];
    g_scatterPlacer->right = g_scatter[3];
}
void TearDownScatter()
{
    if (!g_scatterPlacer) return;
    // Unregistered before it is deleted, so that nothing reaches a dead placer through the
    // registered pointer.
    SetInRoomScatter(nullptr);
    g_scatterPlacer->Clear();
    delete g_scatterPlacer;
    g_scatterPlacer = nullptr;
}

} // namespace Pebbles

// ---- the shell's side

namespace Host {

long MakeButtonPanel(CElement *container)
{
    if (g_host.makeButtonPanel) return g_host.makeButtonPanel(container);
    CAppl::SaySeamOnce("CInOutRoomButtons");
    return kNoErr;
}
bool HasButtonPanel() { return g_host.hasButtonPanel && g_host.hasButtonPanel(); }
void ResetLabels(long keep)
{
    if (g_host.resetLabels) g_host.resetLabels(keep);
}
bool BuilderShown() { return g_host.builderShown && g_host.builderShown(); }
void HideBuilder()
{
    if (g_host.hideBuilder) g_host.hideBuilder();
}
bool HasBuilderWidget() { return g_host.hasBuilderWidget && g_host.hasBuilderWidget(); }

} // namespace Host

bool MainMenuUp() { return TheMainMenu && TheMainMenu->MenuElement() && TheMainMenu->MenuElement()->Visible(); }

long OpenShowButton()
{
    // Cancelling is a normal end, not an error. After a show opens, the filmstrips are refreshed
    // before room 1 is asked for.
    long err = MenuCalls::OpenShow();
    if (err == kErrCancelled) return kNoErr;
    if (err) return err;
    if (g_host.refreshFilmstrips)
        if (long e = g_host.refreshFilmstrips()) return e;
    return MenuCalls::RequestRoom(1);
}

long OnePictureButton()
{
    CPointerBusy busy;
    CImLinkMgr *mgr = GetImLinkMgr();
    if (!mgr) return kErrMemory;
    CImLink *link = nullptr;
    if (long err = mgr->AcquireOneByDialog(link)) return err;
    if (!link) return kNoErr;
    Pebbles::MarkImportStart();
    CImElement *pebble = nullptr;
    long err = Pebbles::CreateImagePebble(link, InRoomPebbleKind(link->FileSpec()), pebble);
    // A refused movie has told the user already.
    if (err == kErrBadData) return kNoErr;
    if (err) return err;
    // Clears the old selection first, so that the new pebble ends up as the one selected.
    Pebbles::SelectAll(0);
    // Through the selection itself, so that its count follows.
    if (pebble) Pebbles::Select(pebble);
    return kNoErr;
}

long SeveralPicturesButton()
{
    CPointerBusy busy;
    CImLinkMgr *mgr = GetImLinkMgr();
    if (!mgr) return kErrMemory;
    CImLinkTable *table = GetImLinkTable();
    // The number of links before the dialog can add more, so that the new ones can be told from
    // the old.
    Pebbles::SetImportMark(uint32_t(table ? table->Count() : 0));
    if (long err = mgr->AcquireSeveralByDialog()) return err;
    Pebbles::MarkImportStart();
    if (long err = Pebbles::CreatePebblesForNewLinks()) return err;
    // The order matters: the selected pebbles are piled up first, then the pile is measured, then
    // it is scaled down if its diagonal is too long.
    Pebbles::PileUpSelected();
    const CiRect bounds = Pebbles::SelectionBounds();
    const float factor = ShrinkToFit(bounds.Width(), bounds.Height());
    if (factor != 1.0f)
        if (long err = Pebbles::Scale(factor)) return err;
    return MenuCalls::RequestRoom(0);
}

long AcquireButton(long type)
{
    CPointerBusy busy;
    CImLink *link = nullptr;
    {
        // Lasts just for the acquiring call; it ends with the block, before the heartbeat runs.
        COsModality modal;
        CCanvas *canvas = KitMainCanvas();
        if (CImLink::Acquire(link, canvas, type, nullptr, 0) != kNoErr || !link) return kNoErr;
    }
    // Owns the link until the manager has accepted it, so the early returns below free it. The
    // release after AddLink is what prevents a second delete.
    std::unique_ptr<CImLink> owned(link);
    CAppl::Heartbeat(1, 1, 0);
    // Loaded only to see that a picture came; one that did not goes with its link.
    CImage *check = nullptr;
    if (long err = link->LoadImageA(check)) return err;
    std::unique_ptr<CImage> picture(check);
    if (!picture) return kNoErr;
    CImLinkMgr *mgr = GetImLinkMgr();
    if (!mgr || mgr->AddLink(link) != kNoErr) return kErrMemory;
    owned.release();
    picture.reset();
    Pebbles::MarkImportStart();
    CImElement *pebble = nullptr;
    return Pebbles::CreateImagePebble(link, 1, pebble);
}

long ShowPebbleButton()
{
    CFileSp show;
    // Without a host function the button behaves as if the user had cancelled.
    long err = g_host.chooseShowFile ? g_host.chooseShowFile(show) : kErrCancelled;
    if (!g_host.chooseShowFile) CAppl::SaySeamOnce("CGetPutFile::GetFile");
    if (err == kErrCancelled) return kNoErr;
    if (err) return err;
    return Pebbles::CreateShowPebble(show);
}

void ClearRoom()
{
    // The elements are not owned here, so the pointers are just dropped, and the registered info
    // panel with them.
    g_map = g_room = g_surface = g_floater = g_infoPanel = g_prefsPanel = nullptr;
    SetPebbleInfoPanel(nullptr);
}

} // namespace

// Copies the struct, so later changes by the caller have no effect until it is set again.
void SetInRoomHost(const CInRoomHost &host) { g_host = host; }

CElement *InRoomElement() { return g_room; }
CElement *InRoomPebbleSurface() { return g_surface; }

// Sorts files by extension: 2 for .avi, 4 for .shp, 6 for .ppt and 1 for the rest. "Tour.PPT"
// gives 6; "photo.jpeg" has five characters from the dot on and "README" has no dot, so both give
// 1.
int32_t InRoomPebbleKind(const CFileSp &spec)
{
    if (HasExtension(spec, ".avi")) return 2;
    std::string leaf = spec.LeafName();
    const size_t dot = leaf.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : leaf.substr(dot);
    if (ext.size() != 4) return 1;
    // tolower is undefined for most negative values, which a plain char above 127 can turn into;
    // hence the cast.
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".shp") return 4;
    if (ext == ".ppt") return 6;
    return 1;
}

// Gives the factor that brings the diagonal down to kDiagonal, but never enlarges. 300 by 400 has
// the diagonal 500 and gives 0.512; 60 by 80 has 100, and its 2.56 is clamped to 1.
float ShrinkToFit(int32_t width, int32_t height)
{
    const uint32_t d = CMath::isqrt_(uint32_t(width) * uint32_t(width) + uint32_t(height) * uint32_t(height));
    // An empty selection has no size; this return avoids the division by zero.
    if (d == 0) return 1.0f;
    return std::clamp(float(kDiagonal) / float(d), 0.0f, 1.0f);
}

// ---- set-up, enter, leave, teardown

long SetUpInRoom()
{
    CElement *root = KitMainRoot();
    CElSystem *system = root ? root->Descendency() : nullptr;
    if (!system) return kErrNothing;
    CElement *map = system->FindByName("map room");
    CElement *room = Below(map, "in room");
    CElement *surface = Below(map, "pebbles|in pebbles");
    CElement *floater = Below(map, "floater");
    // All four are checked before any is stored, so failing here leaves the old pointers as they
    // were.
    if (!map || !room || !surface || !floater) return kErrNotFound;
    g_map = map;
    g_room = room;
    g_surface = surface;
    g_floater = floater;
    surface->SetLink(floater);

    CElement *container = Below(room, "inButtonsContainer");
    if (!Below(room, "help") || !container) return kErrNotFound;
    container->Show(0);
    if (!g_buttonsHooked) {
        if (long err = Host::MakeButtonPanel(container)) return err;
        for (long k = 0; k < 6; ++k) {
            const std::string name = "bigButtons|button" + std::to_string(k + 1);
            CElement *button = container->FindByPathName(name);
            if (!button) return kErrNotFound;
            // The names count from 1 and the stored index from 0, so button1 carries 0.
            // InRoomImportButton picks its action by this number.
            button->SetUserData(1, k);
            button->SetButtonHandler(InRoomImportButton);
        }
        g_buttonsHooked = true;
    }

    room->SetButtonHandler(InRoomButton);
    room->SetHeartbeatHandler(InRoomHeartbeat);
    room->SetKeyHandler(InRoomKey);
    CElement *info = Below(room, "info panel");
    CElement *prefs = Below(room, "prefs panel");
    if (!info || !prefs) return kErrNotFound;
    info->SetButtonHandler(DragPanel);
    prefs->SetButtonHandler(DragPanel);
    for (const char *text : {"filename text", "filesize text", "filechannels text", "filemode text"})
        if (!info->FindByPathName(text)) return kErrNotFound;
    CElement *close = info->FindByPathName("info button 0");
    if (!close) return kErrNotFound;
    close->SetButtonHandler(CloseInfoPanel);
    g_infoPanel = info;
    g_prefsPanel = prefs;
    SetPebbleInfoPanel(info);

    // The result is not used: set-up goes on even when the state block cannot be read.
    LoadInRoomState(nullptr);
    if (!TheMainMenu) CreateMainMenus(map);

    // New imports scatter over the loader layer's place less a margin, in fractions of the surface.
    CElement *place = Below(map, "loaderLayer|positioningContainer");
    if (!place) return kErrNotFound;
    const CiRect p = place->LocalToKelvoDesktop(place->LocalLocation());
    const CiRect s = surface->LocalToKelvoDesktop(surface->LocalLocation());
    // At least 1, so a surface without size cannot cause a division by zero.
    const float h = float(std::max(1, s.Height())), w = float(std::max(1, s.Width()));
    // For example, a place starting at 200 on a surface that starts at 100 and is 1000 high gives
    // (200 + 50 - 100) / 1000 = 0.15.
    g_scatter[0] = float(p.top + kMargin - s.top) / h;
    g_scatter[1] = float(p.left + kMargin - s.left) / w;
    g_scatter[2] = float(p.bottom - kMargin - s.top) / h;
    g_scatter[3] = float(p.right - kMargin - s.left) / w;
    Pebbles::SetUpScatter();

    if (g_host.handCommandLineFiles) g_host.handCommandLineFiles();
    else CAppl::SaySeamOnce("CDragNDrop::HandleDroppedFiles_From_StringOfPathnames");

    if (!g_balloon) {
        CResourceEnv *env = nullptr;
        room->LastSetupResEnv(env);
        g_balloon = new (std::nothrow) CPopUpName(surface, room, env);
        if (!g_balloon) return kErrMemory;
        if (long err = g_balloon->Attach(1)) return err;
        g_balloon->SetDelay(0.25f);
        g_balloon->SetFadeTime(0.25f);
    }
    return kNoErr;
}

long EnterInRoom(CCFEntryParms *)
{
    if (g_host.attachSurface) g_host.attachSurface();
    if (Live(g_surface) && !g_surface->Visible()) g_surface->Show(0);
    Pebbles::UpdatePriorityRange();
    if (Live(g_room) && !g_room->Visible()) g_room->Show(1);
    return kNoErr;
}

long LeaveInRoom(CCFEntryParms *)
{
    // The surface goes on to the seq room, which has a balloon of its own: this one stays behind.
    if (g_balloon && g_balloon->IsShown()) g_balloon->SetShown(0);
    if (g_host.detachSurface) g_host.detachSurface();
    if (Host::HasButtonPanel()) {
        Host::HideBuilder();
        // What the builder made is the show's change once the room is left.
        if (MenuCalls::TakeBuilderJustBuiltMark())
            if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->changed = 1;
    }
    return kNoErr;
}

// Undoes SetUpInRoom and resets g_buttonsHooked, so that the next set-up makes the panel anew. The
// element pointers are cleared last.
long TearDownInRoom()
{
    if (g_host.deleteButtonPanel) g_host.deleteButtonPanel();
    g_buttonsHooked = false;
    delete g_balloon;
    g_balloon = nullptr;
    DestroyMainMenus();
    Pebbles::TearDownScatter();
    ClearRoom();
    return kNoErr;
}

long RestartPopUpNameTimer()
{
    if (g_balloon) g_balloon->Restart();
    return kNoErr;
}

// ---- the state block

long LoadInRoomState(CResourceEnv *env)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    // A block that cannot be loaded is no error: there is just nothing to restore.
    if (stack.LoadAtom(env, kAtom, kAtomType) != kNoErr) return kNoErr;
    // One byte more than is read, and zeroed, so the text ends properly even if all 64 bytes are
    // filled.
    char version[kVersionBytes + 1] = {};
    // Popped first because SaveInRoomState pushes it last; the builder's record lies beneath it.
    if (long err = stack.Pop(version, kVersionBytes)) return err;
    // A block of another version is ignored without an error rather than converted.
    if (std::strcmp(version, kVersion) != 0) return kNoErr;
    if (Host::HasBuilderWidget() && g_host.popBuilderRecord) g_host.popBuilderRecord(stack);
    return kNoErr;
}

long SaveInRoomState(CResourceEnv *env)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    // With nothing to save from, no block is written and the call still succeeds.
    if (!Host::HasButtonPanel() || !Host::HasBuilderWidget() || !g_host.pushBuilderRecord) return kNoErr;
    // A block with its version text but not the builder's record would pass as a good one next time.
    if (long err = g_host.pushBuilderRecord(stack)) return err;
    char version[kVersionBytes] = {};
    // strncpy fills the rest with zeros, and the limit leaves the last byte zero, so the stored
    // text is terminated.
    std::strncpy(version, kVersion, sizeof version - 1);
    if (long err = stack.Push(version, sizeof version)) return err;
    return stack.SaveAtom(env, kAtom, kAtomType);
}

// ---- the callbacks

long InRoomImportButton(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    auto *button = dynamic_cast<CImElement *>(element);
    // A faded button or a click on a see-through spot is left unclaimed, and no action starts.
    if (!button || button->ImOpacity() < 0.5f || !button->TestOpacity(local, kOpaqueEnough)) return kNoErr;
    Claim(element, taken);
    const long k = long(element->UserData(1));
    Host::ResetLabels(k);
    switch (k) {
    case 0: return OpenShowButton();
    case 1: return OnePictureButton();
    case 2: return SeveralPicturesButton();
    case 3: return AcquireButton(1);
    case 4: return AcquireButton(2);
    case 5: return ShowPebbleButton();
    default: return kNoErr;
    }
}

long InRoomButton(CElement *room, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    (void)local;
    // Takes the click for the room if the menu handled it but no element was named as the taker.
    if (HandleMainMenuClick(taken, event.where, event) && taken && !*taken) *taken = room;
    if (Host::BuilderShown()) Host::HideBuilder();
    return kNoErr;
}

long InRoomHeartbeat(CElement *, C2iVector)
{
    Pebbles::ClearHoverFlag();
    const bool fileNames = TheMainMenu && TheMainMenu->showFileNames;
    if (g_balloon) {
        // The balloon needs all of these: the builder hidden, file names switched on, the
        // application able to activate and the main menu closed. When one fails, the next
        // heartbeat hides it.
        if (!Host::BuilderShown() && fileNames && CAppl::CanActivate(0) && !MainMenuUp()) {
            if (!g_balloon->IsShown()) g_balloon->SetShown(1);
            g_balloon->Idle();
        } else if (g_balloon->IsShown()) {
            g_balloon->SetShown(0);
        }
    }
    if (!CAppl::CanActivate(0)) CloseRoomPopups();
    return kNoErr;
}

long InRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    const bool command = key.command || key.control;
    // Delete and Backspace by their keys; the character that follows Backspace is only taken.
    if (!command && (key.vk == kVkDelete || key.vk == kVkBack)) {
        // Other messages of these keys are claimed too but delete nothing, so the character after
        // Backspace does not delete a second time.
        if (key.message == kMsgKeyDown) {
            if (g_balloon) g_balloon->Restart();
            Pebbles::DeleteSelected();
            if (g_host.resetSortPanelHighlight) g_host.resetSortPanelHighlight();
        }
        return Claim(room, taken);
    }
    if (command) {
        // With the modifier the key-down acts and its character, when one comes, is taken.
        const int letter = key.vk >= 'A' && key.vk <= 'Z' ? key.vk : std::toupper(key.ch);
        const bool down = key.message == kMsgKeyDown;
        switch (letter) {
        case 'A':
            if (down) Pebbles::SelectAll(1);
            return Claim(room, taken);
        case 'I':
            if (down) Pebbles::InvertSelection();
            return Claim(room, taken);
        // Undo and redo stay unclaimed: the map room's keys run them, so they run once.
        default: return kNoErr;
        }
    }
    // Without a modifier the characters act.
    if (key.message == kMsgKeyDown) return kNoErr;
    switch (key.ch) {
    case '+':
    // This factor and the one for minus cancel out, since 1.25 times 0.8 is 1.
    case '=': Claim(room, taken); return Pebbles::Scale(1.25f);
    case '-':
    case '_': Claim(room, taken); return Pebbles::Scale(0.8f);
    case '2':
    case '3':
    // The digit is one more than the room number: '2' minus '1' asks for room 1, and '4' asks for
    // room 3.
    case '4': MenuCalls::RequestRoom(key.ch - '1'); return Claim(room, taken);
    default: return kNoErr;
    }
}

// Keeps control until the button is released, running heartbeats so that the rest of the program
// goes on.
long DragPanel(CElement *panel, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    Claim(panel, taken);
    const CiRect start = panel->Location();
    const C2iVector press = panel->LocalToKelvoDesktop(local);
    while (CPlatform::ButtonDown()) {
        const C2iVector now = CPlatform::PointerLoc();
        // Starts from the first place on each pass and adds the whole pointer movement, so errors
        // do not build up. A press at x 100 and a pointer now at 130 shift the panel by 30.
        CiRect r = start;
        r.Offset(now.x - press.x, now.y - press.y);
        // A press without movement changes nothing and leaves the positioner in charge.
        if (r.left != panel->Location().left || r.top != panel->Location().top) {
            // The panel is where it was put, not where its positioner would have it.
            panel->ClearPositioner();
            panel->SetLocation(r, 1);
        }
        CAppl::Heartbeat(1, 1, 0);
        CTimer::SleepMicros(1000);
    }
    return kNoErr;
}

long CloseInfoPanel(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    Claim(button, taken);
    if (CElement *panel = button->Parent()) panel->Hide(1);
    return kNoErr;
}
