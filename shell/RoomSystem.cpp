/*
 * Builds the four-room shell from elements found by name in the main canvas, switches between the
 * rooms and takes everything down at the end. InitRooms fills the static pointers, hooks the
 * handlers onto the elements and creates the shared managers; TermRooms undoes this, and the other
 * functions rely on those pointers in between. A label click or shortcut does not switch at once:
 * RequestRoom puts the target into a parameter block and posts DeferredRoomSwitch, and closing the
 * credits takes the same deferred route. The shown room is not stored here; CurrentRoom reads it
 * back from the map each time.
 */
#include "shell/RoomSystem.h"

#include "collect/CFilmstrip.h"
#include "collect/CInRoom.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CSeqRoom.h"
#include "collect/CSortRoomRightPanel.h"
#include "effects/AnimateRoom.h"
#include "effects/EditRoomState.h"
#include "effects/OutRoom.h"
#include "engine/studio/CAnimMgr.h"
#include "engine/common/CFontScanner.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CSoundMgr.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CMapElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/AppString.h"
#include "shell/CExTeCanvas.h"
#include "collect/CMainMenu.h"
#include "shell/CRoomData.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"
#include "shell/DocumentCommands.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/MapRoomState.h"
#include "shell/MaskBitmap.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/ResourceHelpers.h"
#include "shell/RoomHelpers.h"
#include "shell/RoomSeams.h"

#include <cctype>
#include <cstring>

namespace {

// Indexed by the room numbers kInRoom to kOutRoom, in step with g_rooms and with the enter and
// leave tables in InitRooms. Reordering one of them alone would pair a room with another room's
// callbacks.
const char *const kRoomNames[4] = {"in room", "seq room", "animate room", "out room"};

// The element pointers down to g_crew are looked up, not created, so ClearElements only forgets
// them. The editor and the menu resources after them are made in InitRooms and deleted in
// TermRooms.
CMapElement *g_map = nullptr;
CElement *g_rooms[4] = {};
CImElement *g_labels[4] = {};
CElement *g_logo = nullptr;
CImElement *g_appName = nullptr;
CElement *g_labelShadows = nullptr;
CElement *g_backdrop = nullptr;
CElement *g_credits = nullptr;
// Set only while the credits panel has its descendants; closing the panel destroys them and this
// goes back to null.
CElement *g_crew = nullptr;
CExTeCanvas *g_editor = nullptr;
CResourceEnv *g_menuResources = nullptr;

// Static, so that each block still exists after the function that posted it has returned. Word 3
// carries the target room in the first and the panel's address in the second.
CCFEntryParms g_switchParms;
CCFEntryParms g_closeCreditsParms;

// The order matters: IsLive judges the pointer itself, and only a live element may be asked
// IsValid.
bool Usable(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

bool Inside(const CElement *e, C2iVector p)
{
    // Left and top count as inside, right and bottom do not: with left 10 and right 20, x = 10 is
    // in and x = 20 is out.
    CiRect r = e->LocalLocation();
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// For the room labels image 0 is normal, 1 marks the highlighted room and 2 the label under the
// pointer. The application name uses just 0 and 1.
void SetLabelImage(CImElement *label, int32_t index)
{
    if (Usable(label)) label->SetImage(index, 0, 1, 1, 1);
}

// Asked by the label and logo handlers. The shortcut keys do not use it; they look at the dialog
// mode alone, and only for O and N.
bool Blocked() { return !CAppl::CanActivate(0) || MenuCalls::DialogMode() != 0; }

const char *AppStringText(long n) { return AppString(n); }

long FindElement(CElSystem *system, const char *name, CElement *&out)
{
    // The result is stored even when the search fails, so a static pointer becomes null and does
    // not keep an earlier element.
    out = system->FindByName(name);
    return out ? kNoErr : kErrNotFound;
}

void ClearElements()
{
    g_map = nullptr;
    for (auto &r : g_rooms) r = nullptr;
    for (auto &l : g_labels) l = nullptr;
    g_logo = g_labelShadows = g_backdrop = g_credits = g_crew = nullptr;
    g_appName = nullptr;
    SetTopBorder(nullptr);
}

} // namespace

CMapElement *MapRoomElement() { return g_map; }
// Any number outside 0 to 3 gives null, kNoRoom (4) included, so the result of CurrentRoom can be
// passed straight in.
CElement *RoomElement(long room) { return room >= 0 && room < 4 ? g_rooms[room] : nullptr; }
CExTeCanvas *TextEditorCanvas() { return g_editor; }

// Stops at the first failure and leaves the earlier work in place. The managers already registered
// stay reachable through their globals, which is how TermRooms finds them to delete.
long InitRooms()
{
    CElement *root = KitMainRoot();
    CElSystem *system = root ? root->Descendency() : nullptr;
    if (!system) return kErrNothing;
    g_map = dynamic_cast<CMapElement *>(system->FindByName("map room"));
    if (!g_map) return kErrNotFound;
    intptr_t language = g_map->UserData(3);
    // Only 1 and 2 are accepted from the map's user data; any other value, such as 5 or -1,
    // becomes language 0.
    CIntlSupport::language = language == 1 || language == 2 ? int(language) : 0;

    CElement *topBorder = nullptr, *appName = nullptr;
    if (long err = FindElement(system, "orna logo", g_logo)) return err;
    if (long err = FindElement(system, "top border", topBorder)) return err;
    if (long err = FindElement(system, "applicationName", appName)) return err;
    if (long err = FindElement(system, "roomLabelShadows", g_labelShadows)) return err;
    if (long err = FindElement(system, "sigBackDrop", g_backdrop)) return err;
    if (long err = FindElement(system, "significantOthers", g_credits)) return err;
    SetTopBorder(topBorder);
    // FindElement hands out plain elements, so the cast comes afterwards. An element of that name
    // which is not an image counts as missing, because the hover handler has to change its image.
    g_appName = dynamic_cast<CImElement *>(appName);
    if (!g_appName) return kErrNotFound;
    g_logo->SetButtonHandler(LogoClick);
    g_appName->SetButtonHandler(AppNameClick);
    g_appName->SetHeartbeatHandler(AppNameHover);

    static const CElEntryProc kEnter[4] = {EnterInRoom, EnterSeqRoom, AnimateRoomEnter, EnterOutRoom};
    static const CElEntryProc kLeave[4] = {LeaveInRoom, LeaveSeqRoom, AnimateRoomLeave, LeaveOutRoom};
    for (int i = 0; i < 4; ++i) {
        g_rooms[i] = g_map->FindByPathName(kRoomNames[i]);
        if (!g_rooms[i]) return kErrNotFound;
        g_map->SetEnterCallback(g_rooms[i], kEnter[i]);
        g_map->SetLeaveCallback(g_rooms[i], kLeave[i]);
    }
    // The floater lies above whichever room is shown: it is none of the map's pages.
    for (CElement *child : g_map->Children())
        if (child->Name() == "floater") {
            g_map->SetPage(child, false);
            child->Show(0);
        }
    g_credits->SetButtonHandler(CreditsClick);
    g_credits->SetKeyHandler(CreditsKey);

    for (int i = 0; i < 4; ++i) {
        // The element names count from 1 and the array from 0: i = 0 looks for "roomLabel1".
        std::string name = "roomLabel" + std::to_string(i + 1);
        g_labels[i] = dynamic_cast<CImElement *>(g_labelShadows->FindByPathName(name));
        if (!g_labels[i]) return kErrNotFound;
    }
    g_map->SetKeyHandler(MapRoomKeyHandler);
    ResetPointerMode();
    for (int i = 0; i < 4; ++i) {
        g_labels[i]->SetButtonHandler(RoomLabelClick);
        g_labels[i]->SetHeartbeatHandler(RoomLabelHover);
        // The label carries its own room number, which lets one click handler serve all four;
        // RoomLabelClick reads it back.
        g_labels[i]->SetUserData(0, i);
    }

    auto *scanner = new (std::nothrow) CFontScanner;
    if (!scanner) return kErrMemory;
    // Registered before the scan, so a scanner that fails its check below still belongs to the
    // global and is deleted by TermRooms.
    SetFontScanner(scanner);
    scanner->ScanFonts();
    if (!scanner->IsValid()) return kErrResource;

    CResourceEnv *env = nullptr;
    g_map->LastSetupResEnv(env);
    g_editor = new (std::nothrow) CExTeCanvas;
    if (!g_editor) return kErrMemory;
    g_editor->TeBegin(env, 0, "text editor", nullptr);
    // Started once for its style; put away until a room edits text, so the rooms keep the keys.
    g_editor->TeEnd();
    // Both the editor and the drawing surface must be there.
    if (CreateMaskBitmap() != kNoErr || !g_editor->IsValid()) return kErrMemory;

    auto *transitions = new (std::nothrow) CImTransMgr;
    // An unusable manager is deleted here and never registered, so other code sees either a valid
    // one or none. Deleting null does nothing, which covers a failed allocation too.
    if (!transitions || !transitions->IsValid()) {
        delete transitions;
        return kErrMemory;
    }
    SetImTransMgr(transitions);
    transitions->LoadPlugIns();
    // The text source is in place before the manager is made and loads its plug-ins.
    CAnimMgr::SetMessageSource(AppStringText);
    auto *animations = new (std::nothrow) CAnimMgr;
    if (!animations || !animations->IsValid()) {
        delete animations;
        return kErrMemory;
    }
    SetAnimMgr(animations);
    // Without the animation names start-up cannot go on; a folder without plug-ins can.
    if (long err = animations->LoadPlugIns(); err == kErrNothing) return err;

    // The strip starts out in the in room; DeferredRoomSwitch moves it from there.
    if (long err = CreateNanoFilmstrip(g_rooms[kInRoom])) return err;
    if (long err = OpenResourceEnv("ornaos\\data\\", "popupmenu.dat", g_menuResources)) {
        // Deleted and set to null together, otherwise TermRooms would delete the same object a
        // second time.
        delete g_menuResources;
        g_menuResources = nullptr;
        return err;
    }
    SetPopUpMenuResources(g_menuResources);

    auto *roomData = new (std::nothrow) CRoomData(g_map);
    SetRoomData(roomData);
    if (!roomData || !roomData->Valid()) return kErrMemory;
    CreateSoundMgr();
    RoomSeams::SetUpRoomPresses(g_map);
    if (long err = SetUpInRoom()) return err;

    // Room 0 stands unless the saved state supplies another. If no room is shown yet, CurrentRoom
    // gives 4, so even room 0 is then requested.
    long room = 0;
    LoadMapRoomState(room, 0);
    if (room != CurrentRoom()) RequestRoom(room);
    return kNoErr;
}

// The order is fixed: the states are saved while the rooms still exist, the rooms are torn down
// while the managers still exist, and the element pointers are forgotten last.
void TermRooms()
{
    // Removed first, so the map cannot call back into room code that is being taken down.
    if (g_map) g_map->SetCustomCallback(nullptr);
    SaveMapRoomState(0);
    SaveInRoomState(nullptr);
    SaveSeqRoomState(nullptr);
    SaveEditRoomState(nullptr);
    SaveOutRoomState(nullptr, 0);

    TearDownInRoom();
    TearDownSeqRoom();
    TearDownOutRoom();
    TearDownAnimateRoom();

    // Each delete is followed by clearing the global, so that a later getter returns null and not
    // a freed object.
    delete GetRoomData();
    SetRoomData(nullptr);
    DestroyMaskBitmap();
    delete g_editor;
    g_editor = nullptr;
    delete GetFontScanner();
    SetFontScanner(nullptr);
    delete GetImTransMgr();
    SetImTransMgr(nullptr);
    delete GetAnimMgr();
    SetAnimMgr(nullptr);
    CloseSavedFile();

    DestroyBigFilmstrip();
    DestroyNanoFilmstrip();
    DestroySoundMgr();
    SetPopUpMenuResources(nullptr);
    delete g_menuResources;
    g_menuResources = nullptr;
    ClearElements();
}

// Asks the map, so between RequestRoom and the deferred switch it still answers with the old room.
long CurrentRoom()
{
    if (!Usable(g_map)) return kNoRoom;
    CElement *shown = g_map->ShownChild();
    if (!shown) return kNoRoom;
    for (long i = 0; i < 4; ++i)
        if (shown == g_rooms[i]) return i;
    return kInRoom;
}

// The number is not range-checked here: DeferredRoomSwitch shows the in room for anything other
// than 1, 2 or 3.
long RequestRoom(long room)
{
    if (room != CurrentRoom()) {
        g_switchParms.Word(3) = room;
        CAppl::PostToASQ(DeferredRoomSwitch, &g_switchParms);
    }
    return kNoErr;
}

long DeferredRoomSwitch(CCFEntryParms *parms)
{
    // Has to be read before the rooms are hidden below; the strip's Show and Hide arguments depend
    // on which room was left.
    long prev = CurrentRoom();
    CloseRoomPopups();
    long target = parms ? long(parms->Word(3)) : kInRoom;
    CAppl::StopNested();
    CPointerBusy busy;
    if (!Usable(g_map)) return kErrNothing;
    CNanoFilmstrip *strip = NanoFilmstrip();
    // Moved out of its room onto the map first, so that hiding the old room does not take the
    // strip along. For the seq and animate rooms it is then moved into the new room.
    if (strip) strip->MoveNanoFilmstrip(g_map);
    for (CElement *room : g_rooms)
        if (Usable(room)) room->Hide(1);
    // A step recorded in the room being left must not be performed in the next one.
    if (CUndoData *undo = UndoRecord()) undo->Clear(CUndoData::kClearedByRoomSwitch);

    CCFEntryParms enter, leave;
    long err = kNoErr;
    switch (target) {
    case kSeqRoom:
    case kAnimateRoom: {
        // Both of these rooms show the strip, so going from one to the other passes false as
        // Show's second argument. Entering seq (1) from animate (2) gives false, from the in room
        // (0) true.
        long other = target == kSeqRoom ? kAnimateRoom : kSeqRoom;
        HighlightRoomLabel(target + 1);
        err = g_map->ShowChild(g_rooms[target], &enter, &leave);
        if (strip) {
            strip->MoveNanoFilmstrip(g_rooms[target]);
            strip->Show(1, prev != other);
        }
        break;
    }
    case kOutRoom:
        HighlightRoomLabel(4);
        // The in and out rooms both go without the strip, so it is already hidden when moving
        // between them and the second argument is false. Coming from seq or animate it is true.
        if (strip) strip->Hide(1, prev != kInRoom);
        err = g_map->ShowChild(g_rooms[kOutRoom], &enter, &leave);
        break;
    default:
        HighlightRoomLabel(1);
        if (strip) strip->Hide(1, prev != kOutRoom);
        err = g_map->ShowChild(g_rooms[kInRoom], &enter, &leave);
        break;
    }
    return err;
}

// Counts from 1, so room 2 lights label 3. All labels are reset first, which leaves at most one
// highlighted and also clears a hover image; n outside 1 to 4 leaves none.
long HighlightRoomLabel(long n)
{
    for (CImElement *label : g_labels) SetLabelImage(label, 0);
    if (n >= 1 && n <= 4) SetLabelImage(g_labels[n - 1], 1);
    return kNoErr;
}

long RoomLabelClick(CElement *label, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // Claimed before the blocked test, so a refused click is still used up and only beeps.
    if (taken) *taken = label;
    if (Blocked()) {
        KelvoBeep_();
        return kNoErr;
    }
    RoomSeams::ClosePlaybackShortcuts();
    RequestRoom(long(label->UserData(0)));
    return kNoErr;
}

long RoomLabelHover(CElement *element, C2iVector local)
{
    auto *label = dynamic_cast<CImElement *>(element);
    if (!label) return kNoErr;
    bool blocked = Blocked();
    bool inside = Inside(label, local);
    // Moves only between images 0 and 2. A label showing 1, the highlighted room, matches neither
    // test and so ignores the pointer.
    if (label->ImageIndex() == 2 && (!inside || blocked)) SetLabelImage(label, 0);
    else if (label->ImageIndex() == 0 && inside && !blocked) SetLabelImage(label, 2);
    return kNoErr;
}

long AppNameClick(CElement *name, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = name;
    CMainMenu *menu = TheMainMenu;
    if (!menu || !menu->IsValid() || !menu->MenuElement()) return kNoErr;
    // The menu overlaps the name by 6: a bottom of 40 puts it at 34. The point starts in the
    // coordinates of the name's parent and goes through desktop coordinates to those of the menu's
    // parent, since the two elements may have different parents.
    C2iVector at{name->Location().left, name->Location().bottom - 6};
    if (CElement *parent = name->Parent()) at = parent->LocalToKelvoDesktop(at);
    if (CElement *menuParent = menu->MenuElement()->Parent()) at = menuParent->KelvoDesktopToLocal(at);
    menu->ShowAt(at.x, at.y, 1, 0);
    MainMenuOpenedFromName = 1;
    menu->SetOpen(1, 0);
    return kNoErr;
}

long AppNameHover(CElement *element, C2iVector local)
{
    auto *name = dynamic_cast<CImElement *>(element);
    if (!name) return kNoErr;
    // While the menu is open the name keeps its highlight even after the pointer has left it.
    bool menuOpen = TheMainMenu && TheMainMenu->MenuElement() && TheMainMenu->MenuElement()->Visible();
    if (Inside(name, local) && CAppl::CanActivate(0)) {
        if (name->ImageIndex() == 0) SetLabelImage(name, 1);
    } else if (name->ImageIndex() == 1 && !menuOpen) {
        SetLabelImage(name, 0);
    }
    return kNoErr;
}

long ShowCredits()
{
    if (!Usable(g_credits)) return kErrNotFound;
    // The content exists only while the credits are open, because DeferredCloseCredits destroys
    // it; each new opening builds it and looks up the crew element again.
    if (!g_credits->Descendency()) {
        g_credits->ConstructDescendents(1, 1);
        g_crew = g_credits->FindByPathName("basicCrew");
        if (!g_crew) return kErrNotFound;
        CElement *parent = g_credits->Parent();
        // A parent exactly 640 wide leaves the panel's size alone; a wider one, say 800, sets the
        // positioner to 800 by 600. The panel keeps its left and top.
        if (parent && parent->Location().Width() > 640) {
            if (CPositioner *p = g_credits->Positioner()) p->further = C2Vector{800.0f, 600.0f};
            g_credits->SetLocation(C2iVector{g_credits->Location().left, g_credits->Location().top}, 0);
        }
    }
    if (Usable(g_backdrop)) g_backdrop->Show(1);
    g_credits->Show(1);
    return kNoErr;
}

long LogoClick(CElement *logo, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = logo;
    if (Blocked()) {
        KelvoBeep_();
        return kNoErr;
    }
    return ShowCredits();
}

long CreditsClick(CElement *panel, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // A hidden panel leaves the click unclaimed.
    if (!panel->Visible()) return kNoErr;
    if (taken) *taken = panel;
    g_closeCreditsParms.Word(3) = reinterpret_cast<intptr_t>(panel);
    // Closing destroys the panel's descendants, so it is put off until this handler, running on
    // behalf of the panel, has returned.
    CAppl::PostToASQ(DeferredCloseCredits, &g_closeCreditsParms);
    return kNoErr;
}

long CreditsKey(CElement *panel, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    if (!panel->Visible()) return kNoErr;
    if (taken) *taken = panel;
    // The key-down and its character arrive apart; the character decides.
    if (key.message == kMsgKeyDown) return kNoErr;
    // C reveals the crew and keeps the panel open; any other character closes it.
    if (key.ch == 'c' || key.ch == 'C') {
        if (Usable(g_crew)) g_crew->Show(1);
        return kNoErr;
    }
    g_closeCreditsParms.Word(3) = reinterpret_cast<intptr_t>(panel);
    CAppl::PostToASQ(DeferredCloseCredits, &g_closeCreditsParms);
    return kNoErr;
}

long DeferredCloseCredits(CCFEntryParms *parms)
{
    auto *panel = parms ? reinterpret_cast<CElement *>(parms->Word(3)) : nullptr;
    // The panel may have gone between posting and running, so the address is checked for life
    // before it is used.
    if (!panel || !CElement::IsLive(panel)) return kNoErr;
    panel->Hide(1);
    panel->DestroyDescendents();
    // The crew element was one of the descendants just destroyed; keeping the pointer would leave
    // it dangling.
    if (panel == g_credits) g_crew = nullptr;
    if (Usable(g_backdrop)) g_backdrop->Hide(1);
    return kNoErr;
}

long MapRoomKeyHandler(CElement *map, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    if (!key.command && !key.control) return kNoErr;
    // Uses the virtual key if it is a letter, else the character in upper case. The test for zero
    // below is needed because strchr also finds the list's terminating zero.
    int letter = key.vk >= 'A' && key.vk <= 'Z' ? key.vk : std::toupper(key.ch);
    // Q, Z and Y act as the main menu's labels say; a room that handles undo itself takes Z and Y first.
    if (!std::strchr("POSNMBQZY", letter) || letter == 0) return kNoErr;
    // Without Shift, B is left unclaimed for other handlers.
    if (letter == 'B' && !key.shift) return kNoErr;
    if (taken) *taken = map;
    // A key comes as a key-down and then as its character: the key-down acts, the character is only taken.
    if (key.message != kMsgKeyDown) return kNoErr;
    bool dialogOpen = MenuCalls::DialogMode() != 0;
    CNanoFilmstrip *strip = NanoFilmstrip();
    bool hasSlides = strip && strip->CountUsedSlides() > 0;
    switch (letter) {
    case 'P':
        if (!hasSlides) KelvoBeep_();
        else if (RoomSeams::PrintPreviewExists()) key.shift ? RoomSeams::PageSetup() : RoomSeams::PrintSlides(-1);
        break;
    case 'O':
        if (dialogOpen) break;
        // Opening a show from the in room leads on to the seq room; from elsewhere the room stays.
        // N below likewise leaves only the out room.
        if (OpenShow(nullptr) == kNoErr && CurrentRoom() == kInRoom) RequestRoom(kSeqRoom);
        break;
    case 'S':
        if (!hasSlides) KelvoBeep_();
        else SaveShow(key.shift ? 1 : 0);
        break;
    case 'N':
        if (dialogOpen) break;
        if (NewShow(1) == kNoErr && CurrentRoom() == kOutRoom) RequestRoom(kInRoom);
        break;
    case 'M':
        ShowCredits();
        break;
    case 'B': {
        CUITrans benchmark(0);
        benchmark.Benchmark();
        break;
    }
    case 'Q':
        // Through the quit question, as the menu's Quit; a dialog panel open refuses it with a beep.
        if (CAppl *app = CAppl::Appl()) app->Stop();
        break;
    case 'Z':
    case 'Y': {
        CUndoData *record = UndoRecord();
        // Undo and redo make the same call; the letter only chooses which flag must be set. A
        // missing record or a missing perform function beeps as well.
        const bool can = record && record->perform && (letter == 'Z' ? record->canUndo : record->canRedo);
        if (can) record->perform(record);
        else KelvoBeep_();
        break;
    }
    }
    return kNoErr;
}
