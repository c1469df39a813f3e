/*
 * Runs the room where pebbles are sorted, selected and put on the show's sequence. SetUpSeqRoom
 * finds the room's elements by path, builds the panels and hangs the callbacks on them.
 * EnterSeqRoom calls it at need and takes the pebble surface under the room, and LeaveSeqRoom
 * gives the surface up again. The callbacks turn keys, clicks and heartbeats into calls on the
 * pebble operations, the nano filmstrip and the host's hooks, then bring the big filmstrip level.
 * They share file-level globals; TearDownSeqRoom deletes the panels and forgets the elements, so
 * that set-up can run afresh.
 */
#include "collect/CSeqRoom.h"

#include "collect/CEditMenu.h"
#include "collect/CFilmstrip.h"
#include "collect/CInRoom.h"
#include "collect/CMainMenu.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSizer.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CSortRoomLeftPanel.h"
#include "collect/CSortRoomRightPanel.h"
#include "collect/PebbleGlobals.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/CPopUpHelp.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr const char *kAtom = "sort room";
constexpr const char *kAtomType = "CStack";
// Compared exactly on load: a stored block with any other text is ignored, so changing this text
// drops the panel state users have saved.
constexpr const char *kVersion = "version 0.19";
constexpr size_t kVersionBytes = 64;
constexpr long kSurfacePriority = 5242963;
constexpr long kSeqRoom = 1;
constexpr long kInRoom = 0;
constexpr int64_t kLoaderFollowMs = 250;

// Each hook is tested before it is called. An empty one is reported through SaySeamOnce and costs
// only its own step, not the operation around it.
CSeqRoomHost g_host;
// Stays 0 when set-up stops at a missing element, so the next entry tries again.
uint8_t g_setUp = 0;
CElement *g_room = nullptr;
// Slot 0 of this element's user data holds the pointer mode that PebbleClick obeys.
CElement *g_home = nullptr;
CImElement *g_loader = nullptr;
CElement *g_dropPointer = nullptr;
CElement *g_deletePointer = nullptr;
CSortRoomLeftPanel *g_sortPanel = nullptr;
CSortRoomRightPanel *g_selectPanel = nullptr;
CPopUpName *g_balloon = nullptr;
// The home element's slot 0 as it was when the room was last left; EnterSeqRoom puts it back.
intptr_t g_savedHome = 0;
C2iVector g_loaderAnchor;
// When the loader last followed the selection, on the layer's clock.
uint64_t g_loaderFollowed = 0;

// The globals can outlive the elements they point to, so the pointer is checked with IsLive before
// a method is called on it.
bool Live(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

// Returns kNoErr so that a handler can name the taker and return in one statement. A null taken is
// allowed.
long Claim(CElement *e, CElement **taken)
{
    if (taken) *taken = e;
    return kNoErr;
}

long CurrentRoom() { return MenuCalls::CurrentRoom(); }

// The surface as the pebble operations know it.
CElement *Surface()
{
    CElement *surface = PebbleSurfaceElement();
    return Live(surface) ? surface : nullptr;
}

// Gives 0 both for an empty selection and for no live surface; callers cannot tell the two apart.
intptr_t SelectionCount()
{
    CElement *surface = Surface();
    return surface ? surface->UserData(3) : 0;
}

void RefreshAnimatePanels(uint8_t strip)
{
    if (g_host.refreshAnimatePanels) g_host.refreshAnimatePanels(strip);
    else CAppl::SaySeamOnce("RefreshAnimatePanels");
}

void HideLoader()
{
    if (Live(g_loader) && g_loader->Visible()) g_loader->Hide(1);
}

void BigFilmstripToCurrent()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    CFilmstrip *big = GetFilmstrip();
    if (strip && big) big->SetHotSlide(strip->CurrentIndex());
}

void ClearCurrentDot()
{
    if (g_sortPanel) g_sortPanel->ClearCurrentDot();
}

// The placements are captured first, while the pebbles still lie as they did before the sort. Only
// the sort's own result is returned.
long Sort(int32_t kind, bool reverse)
{
    CPebbleSysOps *ops = PebbleOps();
    if (!ops) return kNoErr;
    ops->CapturePlacements();
    return ops->SortPebbles(kind, reverse ? 1 : 0);
}

// Expects a capital letter. 0 means that the key is no sort key, and SeqRoomKey relies on it to go
// on to its later tests.
int32_t SortKindOfLetter(int letter)
{
    switch (letter) {
    case 'H': return 1;
    case 'W': return 2;
    case 'T': return 3;
    case 'S': return 4;
    case 'N': return 5;
    case 'D': return 6;
    default: return 0;
    }
}

// Shift jumps to the first or last slide at once. Without it the call does not return until the
// arrow key is up, and the big filmstrip is brought level once at the end, not at each step.
long StepKeys(CElement *room, CElement **taken, const CKeyEvent &key)
{
    Claim(room, taken);
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoErr;
    const bool right = key.vk == kVkRight;
    if (key.shift || CPlatform::ShiftDown()) {
        right ? strip->GoToLast() : strip->GoToFirst();
        RefreshAnimatePanels(1);
        return kNoErr;
    }
    StepWhileKeyHeld(key.vk, [&] { strip->StepCurrent(right ? 1 : 0, right ? 1 : 0); });
    // The loop polled the key itself, so key repeats left in the queue would step the strip again
    // after the key is up.
    CPlatform::FlushQueue();
    strip->SyncBigFilmstrip();
    RefreshAnimatePanels(1);
    return kNoErr;
}

// With Command (Control) held: the key-down acts; its character, when one follows, is only taken.
long CommandKey(CElement *room, CElement **taken, const CKeyEvent &key)
{
    // A virtual-key code from A to Z is already a capital; otherwise the character is raised, so
    // that 'a' and 'A' choose the same command.
    const int letter = key.vk >= 'A' && key.vk <= 'Z' ? key.vk : std::toupper(key.ch);
    const bool act = key.message == kMsgKeyDown;
    CPebbleSysOps *ops = PebbleOps();
    switch (letter) {
    case 'A':
        if (act && ops) ops->SelectAll(1);
        return Claim(room, taken);
    case 'I':
        if (act && ops) ops->InvertSelection();
        return Claim(room, taken);
    case 'C':
        // Copy and paste leave taken unset, unlike the selection, undo and help letters.
        if (act && TheEditMenu) TheEditMenu->CopySingleSelection();
        return kNoErr;
    case 'V':
        if (act && TheEditMenu) TheEditMenu->QueuePaste();
        return kNoErr;
    case 'Z':
    case 'Y': {
        // Taken, so that the map room's own undo key does not run it a second time.
        CUndoData *record = MenuCalls::UndoRecord();
        // One record serves both directions: perform is the same call for Z and Y, and canUndo or
        // canRedo tells whether that direction is open now.
        if (act && record && record->perform && (letter == 'Z' ? record->canUndo : record->canRedo))
            record->perform(record);
        return Claim(room, taken);
    }
    case 'H':
        if (act) MenuCalls::ShowPlaybackShortcuts();
        return Claim(room, taken);
    default: return kNoErr;
    }
}

// Forgets the elements without deleting them. The panels and the balloon are missing here because
// TearDownSeqRoom deletes those itself.
void ClearRoom()
{
    g_setUp = 0;
    g_room = g_home = g_dropPointer = g_deletePointer = nullptr;
    g_loader = nullptr;
    g_savedHome = 0;
    g_loaderAnchor = C2iVector{};
    g_loaderFollowed = 0;
}

} // namespace

void SetSeqRoomHost(const CSeqRoomHost &host) { g_host = host; }
const CSeqRoomHost &SeqRoomHost() { return g_host; }

uint8_t SeqRoomSetUpDone() { return g_setUp; }
CElement *SeqRoomElement() { return g_room; }
CElement *SeqRoomLoader() { return g_loader; }
CSortRoomLeftPanel *SortPanel() { return g_sortPanel; }
CPopUpName *SeqRoomNameBalloon() { return g_balloon; }
CElement *PebbleHomeElement() { return Live(g_home) ? g_home : nullptr; }

long ResetSortPanelHighlight()
{
    ClearCurrentDot();
    return kNoErr;
}

long RestartSeqRoomNameBalloon()
{
    if (g_balloon) g_balloon->Restart();
    return kNoErr;
}

// Steps once at once, waits up to 250 ms, then repeats while the key is held. The pause starts at
// 100 ms and is halved after each second or so, never below 10: 100, 50, 25, 12, 10. The caller is
// blocked until the key is up.
void StepWhileKeyHeld(int32_t vk, const std::function<void()> &step)
{
    step();
    CTimer timer;
    while (timer.DeltaMilliSeconds() < 250 && CPlatform::IsKeyDown(vk)) CAppl::WaitForInput(CAppl::kIdleMicros);
    timer.Restart();
    int64_t delay = 100;
    while (CPlatform::IsKeyDown(vk)) {
        CTimer::DelayMilliSeconds(delay);
        // Asked again after the pause, so that a key released during it does not cause one step
        // too many.
        if (CPlatform::IsKeyDown(vk)) step();
        if (timer.DeltaMilliSeconds() > 1000) {
            delay = std::max<int64_t>(10, delay / 2);
            timer.Restart();
        }
    }
}

// ---- set-up, enter, leave, teardown

long FindSeqRoomLoader(CElement *room)
{
    // A loader that is still live is kept; one that has died is looked up again and gets its
    // handlers anew.
    if (Live(g_loader)) return kNoErr;
    auto *loader = room ? dynamic_cast<CImElement *>(room->FindByPathName("loaderLayer|loaderContainer|loader")) : nullptr;
    if (!Live(loader)) return kErrMemory;
    g_loader = loader;
    loader->SetButtonHandler(SeqRoomLoaderClick);
    loader->SetHeartbeatHandler(SeqRoomLoaderHeartbeat);
    // Hidden while nothing is selected, it must still see the selection come.
    loader->WantMessages(kWantHiddenHeartbeat, 1);
    EnsurePositioner(loader);
    return kNoErr;
}

long SetUpSeqRoom()
{
    // From here on the first missing element ends set-up with an error. The sizer, the panels and
    // the big filmstrip are built only where none exists, so a second attempt does not build them
    // twice.
    if (g_setUp) return kNoErr;
    CElement *root = KitMainRoot();
    CElSystem *system = root ? root->Descendency() : nullptr;
    if (!system) return kErrNothing;
    CElement *map = system->FindByName("map room");
    if (!map) return kErrNotFound;
    CElement *room = map->FindByPathName("seq room");
    if (!room) return kErrNotFound;
    g_room = room;
    // May be null without failing set-up; users go through PebbleHomeElement before they touch
    // g_home.
    g_home = map->FindByPathName("pebbles");
    if (FindSeqRoomLoader(room) != kNoErr) return kErrMemory;
    g_dropPointer = system->FindByName("drop pointer");
    g_deletePointer = system->FindByName("delete pointer");
    if (!g_dropPointer || !g_deletePointer) return kErrNotFound;
    room->SetKeyHandler(SeqRoomKey);

    CElement *sizerRoot = room->FindByPathName("pebbleSizer");
    if (!sizerRoot) return kErrNotFound;
    if (!GetPebbleSizer()) {
        auto *sizer = new (std::nothrow) CPebbleSizer;
        if (!sizer || !sizer->IsValid()) {
            delete sizer;
            return kErrMemory;
        }
        SetPebbleSizer(sizer);
        sizer->Init(sizerRoot, 0);
    }

    CElement *left = room->FindByPathName("leftPanelContainer");
    if (!left) return kErrNotFound;
    if (!g_sortPanel) {
        g_sortPanel = new (std::nothrow) CSortRoomLeftPanel;
        if (!g_sortPanel || !g_sortPanel->IsValid()) return kErrMemory;
        g_sortPanel->Init(left, 1);
    }
    CElement *right = room->FindByPathName("rightPanelContainer");
    if (!right) return kErrNotFound;
    if (!g_selectPanel) {
        g_selectPanel = new (std::nothrow) CSortRoomRightPanel;
        if (!g_selectPanel || !g_selectPanel->IsValid()) return kErrMemory;
        SetSelectionPanel(g_selectPanel);
        g_selectPanel->Init(right, 1);
    }
    room->SetDropHandler(SeqRoomDrop);

    if (!GetFilmstrip()) {
        // Without the hook set-up still succeeds and there is no big filmstrip, which is why
        // GetFilmstrip is tested wherever it is used.
        if (!g_host.createBigFilmstrip) CAppl::SaySeamOnce("CreateBigFilmstrip");
        else if (long err = g_host.createBigFilmstrip(room)) return err;
    }
    room->SetHeartbeatHandler(SeqRoomHeartbeat);
    room->SetButtonHandler(SeqRoomButton);
    g_setUp = 1;

    // The balloon needs a live surface. Without one the room runs with no balloon, so users of
    // g_balloon test it for null.
    if (!g_balloon && Surface()) {
        CResourceEnv *env = nullptr;
        room->LastSetupResEnv(env);
        g_balloon = new (std::nothrow) CPopUpName(Surface(), room, env);
        if (!g_balloon) return kErrMemory;
        g_balloon->Attach(1);
        g_balloon->SetDelay(0.25f);
        g_balloon->SetFadeTime(0.25f);
    }
    return kNoErr;
}

long EnterSeqRoom(CCFEntryParms *)
{
    if (!g_setUp) {
        err_ = SetUpSeqRoom();
        if (err_) return err_;
        // g_setUp is 1 by now, so the load does not start set-up again. Its result is ignored: a
        // missing or unreadable state must not keep the user out of the room.
        LoadSeqRoomState(nullptr);
    }
    if (Surface() && PebbleHomeElement()) g_home->SetUserData(0, g_savedHome);
    CElement *surface = g_host.unparkSurface ? g_host.unparkSurface() : Surface();
    if (!g_host.unparkSurface) CAppl::SaySeamOnce("UnparkPebbleTable");
    if (Live(g_room) && Live(surface)) {
        CExSysCreation creation(CAppl::SpObjectsEnv(), CDynParms(0, 32, 1.0f));
        g_room->AddDescendent(surface, kSurfacePriority, 0, nullptr, &creation);
        if (!surface->Visible()) surface->Show(0);
    }
    if (CPebbleSysOps *ops = PebbleOps()) ops->UpdatePriorityRange();
    ClearCurrentDot();
    // The loader's heartbeat goes by this count, so it is taken afresh from the pebbles before the
    // room shows.
    RecountSelection(-1);
    // The big filmstrip shows while the seq room does: the animate room has its page panels where it lies.
    if (CFilmstrip *big = GetFilmstrip(); big && Live(big->container)) {
        if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->SyncBigFilmstrip();
        if (!big->container->Visible()) big->container->Show(1);
    }
    BigFilmstripToCurrent();
    if (Live(g_room)) g_room->Show(1);
    return kNoErr;
}

long LeaveSeqRoom(CCFEntryParms *)
{
    CElement *surface = Surface();
    if (surface && PebbleHomeElement()) {
        g_savedHome = g_home->UserData(0);
        // PebbleClick reads this slot in every room. A delete or add mode left here would go on
        // acting on pebbles clicked elsewhere.
        g_home->SetUserData(0, kPointerStandard);
    }
    if (Live(g_room) && surface) {
        // The surface is taken out only if it hangs under this room; parking follows in either
        // case.
        if (surface->Parent() == g_room) g_room->DestroyDescendent(surface, 0, 0);
        if (g_host.parkSurface) g_host.parkSurface();
        else CAppl::SaySeamOnce("ParkPebbleTable");
    }
    if (CPebbleSysOps *ops = PebbleOps()) ops->MarkPebblesInShow(0, 0);
    HideLoader();
    if (CFilmstrip *big = GetFilmstrip(); big && Live(big->container)) big->container->Hide(0);
    return kNoErr;
}

long TearDownSeqRoom()
{
    HideLoader();
    if (CPebbleSizer *sizer = GetPebbleSizer()) {
        if (Live(sizer->Root()) && sizer->Root()->Visible()) sizer->Root()->Hide(1);
        delete sizer;
        SetPebbleSizer(nullptr);
    }
    delete g_balloon;
    g_balloon = nullptr;
    delete g_sortPanel;
    g_sortPanel = nullptr;
    // The shared pointer is cleared before the panel goes, so that nobody can reach a deleted
    // panel through it.
    SetSelectionPanel(nullptr);
    delete g_selectPanel;
    g_selectPanel = nullptr;
    // Comes last, since HideLoader above still needs g_loader. It also clears g_setUp, which makes
    // the next entry build everything again.
    ClearRoom();
    return kNoErr;
}

// ---- the state block

long SaveSeqRoomState(CResourceEnv *env)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    // With no panel there is nothing to save, and that counts as success.
    if (!g_sortPanel) return kNoErr;
    // A block with its version text but no panel record would pass as a good one next time.
    if (long err = g_sortPanel->SaveState(stack)) return err;
    // Zero-filled, with the last byte never written: the 12 characters of the version are followed
    // by 52 zeros. The block is pushed after the panel's record, so that loading pops it first and
    // can judge the rest by it.
    char version[kVersionBytes] = {};
    std::strncpy(version, kVersion, sizeof version - 1);
    if (long err = stack.Push(version, sizeof version)) return err;
    return stack.SaveAtom(env, kAtom, kAtomType);
}

long LoadSeqRoomState(CResourceEnv *env)
{
    // The panel must exist before it can take its state back.
    if (!g_setUp)
        if (long err = SetUpSeqRoom()) return err;
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    // No stored block, as on a first run, is no error; the panel keeps the settings it has.
    if (long err = stack.LoadAtom(env, kAtom, kAtomType)) return err == kErrNothing ? kNoErr : err;
    // One byte longer than what is popped, so that strcmp finds an end even if all 64 stored bytes
    // are non-zero.
    char version[kVersionBytes + 1] = {};
    if (long err = stack.Pop(version, kVersionBytes)) return err;
    if (std::strcmp(version, kVersion) != 0) return kNoErr;
    if (g_sortPanel) g_sortPanel->LoadState(stack);
    return kNoErr;
}

// ---- the room's callbacks

long SeqRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    // Must come before the plain letters: Control with H shows the playback shortcuts, while H
    // alone sorts by kind 1.
    if (key.command || key.control) return CommandKey(room, taken, key);
    // Named keys by their key-downs; the rest by their characters, whose key-downs are only taken.
    const bool character = key.message == kMsgChar || key.message == kMsgSysChar;
    const bool down = key.message == kMsgKeyDown;
    const uint8_t ch = key.ch;
    if (ch == 'P' || ch == 'p') {
        if (character) {
            if (g_host.postPlayShow) g_host.postPlayShow(room);
            else CAppl::SaySeamOnce("DeferredPlayShow");
        }
        return Claim(room, taken);
    }
    if (down && key.vk == kVkTab) {
        NextPointerMode();
        return Claim(room, taken);
    }
    if (ch == ' ') {
        if (character) TogglePointerMode();
        return Claim(room, taken);
    }
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (down && (key.vk == kVkHome || key.vk == kVkEnd)) {
        if (strip) key.vk == kVkHome ? strip->GoToFirst() : strip->GoToLast();
        return Claim(room, taken);
    }
    if (ch == 'G' || ch == 'g') {
        if (character)
            if (CPebbleSysOps *ops = PebbleOps()) ops->PileUpPebbles(1, 1);
        return Claim(room, taken);
    }
    // Kind 0 skips this branch, so other characters reach the tests below.
    if (const int32_t kind = SortKindOfLetter(std::toupper(ch)); kind && character) {
        Claim(room, taken);
        // The character carries the Option it was typed with (it may be up again by now).
        Sort(kind, key.option || CPlatform::OptionDown());
        return kNoErr;
    }
    if (ch == '-' || ch == '_' || ch == '+' || ch == '=') {
        Claim(room, taken);
        if (!character) return kNoErr;
        // The two factors are reciprocal (0.8 x 1.25 = 1), so one plus undoes one minus unless a
        // pebble has met a size limit in between.
        err_ = ScalePebbles(Surface(), ch == '-' || ch == '_' ? 0.8f : 1.25f, 1);
        return err_;
    }
    if (down && (key.vk == kVkDelete || key.vk == kVkBack)) {
        RestartSeqRoomNameBalloon();
        if (CPebbleSysOps *ops = PebbleOps()) ops->DeleteSelectedPebbles();
        ClearCurrentDot();
        return Claim(room, taken);
    }
    if (ch == '1' || ch == '3' || ch == '4') {
        // Rooms count from 0, so '3' asks for room 2 and '4' for room 3. The '2' is left out
        // because room 1 is this one.
        if (character) MenuCalls::RequestRoom(ch == '1' ? 0 : ch - '1');
        return Claim(room, taken);
    }
    if (down && (key.vk == kVkLeft || key.vk == kVkRight)) return StepKeys(room, taken, key);
    return kNoErr;
}

long SeqRoomButton(CElement *room, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    if (HandleMainMenuClick(taken, event.where, event)) {
        // The menu used the click but named no taker, so the room takes it.
        if (taken && !*taken) *taken = room;
        return kNoErr;
    }
    CElement *border = GetTopBorder();
    if (!border) return kErrMemory;
    const int32_t borderBottom = border->LocalToKelvoDesktop(border->LocalLocation()).bottom;
    // The border and the click are local to different elements, so both are turned into desktop
    // coordinates to be compared. A click above the border's lower edge leaves the filmstrip's
    // selection alone.
    if (room->LocalToKelvoDesktop(local).y >= borderBottom) {
        if (CFilmstrip *big = GetFilmstrip()) big->ClearSelection(1);
        BigFilmstripToCurrent();
    }
    return kNoErr;
}

long SeqRoomHeartbeat(CElement *, C2iVector)
{
    if (g_balloon) {
        const bool fileNames = TheMainMenu && TheMainMenu->showFileNames;
        if (fileNames && CAppl::CanActivate(0) && !MainMenuOpen()) {
            // SetShown is called only on a change, while Idle runs on each beat as long as the
            // balloon is wanted.
            if (!g_balloon->IsShown()) g_balloon->SetShown(1);
            g_balloon->Idle();
        } else if (g_balloon->IsShown()) {
            g_balloon->SetShown(0);
        }
    }
    if (!CAppl::CanActivate(0)) CloseRoomPopups();
    // A changed pointer mode takes effect here, at the next heartbeat, because clicks go by the
    // home element's slot and not by SeqPointerMode.
    if (TakePointerModeChanged() && PebbleHomeElement()) g_home->SetUserData(0, SeqPointerMode);
    return kNoErr;
}

// Only pebble drags over the visible room are passed to the desktop; for others dropElement stays
// as it was.
long SeqRoomDrop(CElement *target, CElement **dropElement, C2iVector point, CDragRecord &record)
{
    CDesktop *desktop = Desktop();
    if (desktop && desktop->desktopValid && Live(g_room) && g_room->Visible() && record.kind == CDragRecord::kPebbleKind)
        return desktop->HandleDrop(target, dropElement, point, record);
    return kNoErr;
}

// Serves pebbles in every room. The mode comes from the home element's slot 0. In standard mode
// Option makes this one click a delete, Command in the seq room adds the pebble to the sequence,
// and a plain click is left untaken for others to handle.
long PebbleClick(CElement *pebble, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    // Only the left button's press: the right one opens the main menu in every room.
    if (event.message != kMsgLButtonDown) return kNoErr;
    const bool inSeqRoom = CurrentRoom() == kSeqRoom;
    CloseRoomPopups();
    if (inSeqRoom) ResetSortPanelHighlight();
    CPebbleSysOps *ops = PebbleOps();
    // A press on a pebble in state 2 leaves the flag standing; a press on any other ends the
    // sorted state.
    if (ops && pebble && pebble->State0() != 2) ops->sortedFlag = 0;
    if (inSeqRoom)
        if (CFilmstrip *big = GetFilmstrip()) big->ClearSelection(1);
    if (!AsPebble(pebble)) return kErrMemory;
    if (!ops) return kNoErr;
    CElement *home = PebbleHomeElement();
    // Without a home element clicks behave as in standard mode.
    long mode = home ? long(home->UserData(0)) : long(kPointerStandard);
    if (mode == kPointerStandard) {
        if (CPlatform::OptionDown()) {
            mode = kPointerDelete;
        } else {
            if (!CPlatform::CommandDown() || !inSeqRoom) return kNoErr;
            ops->AddPebbleToSequence(pebble, 0, 1);
            return Claim(pebble, taken);
        }
    }
    switch (mode) {
    case kPointerAdd: ops->SetPebbleSelected(pebble, 1); break;
    case kPointerSubtract: ops->SetPebbleSelected(pebble, 0); break;
    case kPointerDelete:
        // Each room has its own name balloon, and the one restarted must be that of the room the
        // click came from.
        if (CurrentRoom() == kInRoom) {
            RestartPopUpNameTimer();
        } else {
            RestartSeqRoomNameBalloon();
        }
        ops->DeletePebble(pebble);
        break;
    case kPointerAddToShow: ops->AddPebbleToSequence(pebble, 1, 1); break;
    default: return kNoErr;
    }
    return Claim(pebble, taken);
}

long SeqRoomLoaderClick(CElement *loader, CElement **taken, C2iVector, const CPlatformEvent &)
{
    Claim(loader, taken);
    HideLoader();
    if (CPebbleSysOps *ops = PebbleOps()) ops->AddAllToSequence();
    // The big strip is brought level before its hot slide is set, since the current index may
    // belong to a slide just added.
    if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->SyncBigFilmstrip();
    BigFilmstripToCurrent();
    return kNoErr;
}

// Runs while the loader is hidden too, which is how a new selection brings it up. The tests that
// hide it come before the time limit, so it vanishes at the next beat but follows the selection
// only every 250 ms.
long SeqRoomLoaderHeartbeat(CElement *, C2iVector)
{
    if (!Live(g_loader)) return kNoErr;
    if (CurrentRoom() != kSeqRoom || SeqPointerMode == kPointerAddToShow) {
        HideLoader();
        return kNoErr;
    }
    CPebbleSysOps *ops = PebbleOps();
    const intptr_t count = SelectionCount();
    if (count == 0) {
        if (ops && ops->lastSortKind != 0) ops->sortedFlag = 0;
        HideLoader();
        return kNoErr;
    }
    const uint64_t now = CTimer::NowMicros();
    // The clock counts microseconds, so the limit is 250000: after a move at 1000000, a beat at
    // 1200000 is skipped and one at 1250000 goes through. A clock that has gone back does not hold
    // the beat up.
    if (now >= g_loaderFollowed && now - g_loaderFollowed < uint64_t(kLoaderFollowMs) * 1000) return kNoErr;
    g_loaderFollowed = now;
    if (count < 1 || !ops) {
        HideLoader();
        return kNoErr;
    }
    C2iVector anchor;
    ops->SelectionAnchor(anchor);
    if (anchor.x != g_loaderAnchor.x || anchor.y != g_loaderAnchor.y) {
        CPositioner &p = EnsurePositioner(g_loader);
        p.offset = C2Vector{float(anchor.x), float(anchor.y)};
        // The location handed over is the one the loader already has; what moves it is the offset
        // just set.
        g_loader->SetLocation(C2iVector{g_loader->Location().left, g_loader->Location().top}, 1);
        g_loaderAnchor = anchor;
    }
    if (!g_loader->Visible()) {
        // Done only as the loader appears, so slides selected while it is already showing stay
        // selected.
        if (CFilmstrip *big = GetFilmstrip(); big && big->FirstSelectedIndex() >= 0) big->ClearSelection(1);
        g_loader->Show(1);
    }
    return kNoErr;
}
