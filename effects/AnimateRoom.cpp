/*
 * Runs the room in which slides get their text, sound and transition effects. Showing the room
 * sets it up on first use: elements are found, handlers installed, and the favourite rows and page
 * panels made; dialogs are made later, when first needed. An effect button stores a request in
 * g_switch and posts SwitchEffectDialog, which closes the open dialog and opens the new one, with
 * DialogMode telling which is open. While the room is shown it replaces two press handlers of the
 * sequence strip, and hiding it gives them back. Teardown deletes the dialogs before the rows they
 * use.
 */
#include "effects/AnimateRoom.h"

#include "collect/CEditMenu.h"
#include "collect/CFilmstrip.h"
#include "collect/CMainMenu.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/FileKinds.h"
#include "collect/SequenceUndo.h"
#include "effects/AnimateRoomServices.h"
#include "effects/CFiveFavs.h"
#include "effects/COutTransDlg.h"
#include "effects/CSoundFxDlg.h"
#include "effects/CTextFxDlg.h"
#include "effects/CTransFav.h"
#include "effects/EditRoomState.h"
#include "effects/FavouriteSounds.h"
#include "effects/FavouritePages.h"
#include "effects/KeyRepeat.h"
#include "effects/PagePanels.h"
#include "effects/RoomElements.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CImResRef.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/DialogPanel.h"
#include "shell/kit/MenuServices.h"

#include <cctype>
#include <memory>

namespace {

constexpr int32_t kBorderTileResource = 9030;
constexpr long kStringTextOnMovie = 73;
constexpr long kCornerPriority = 4096;
// The two opacities lie on either side of the 0.5 that EffectButtonHover compares with; moving one
// across it would break the test for lit or unlit.
constexpr float kButtonRest = 0.4f, kButtonLit = 0.6f;

// Corners in the order of the favourite rows and their dialog modes.
enum Corner { kTextCorner = 0, kSoundCorner = 1, kInCorner = 2, kOutCorner = 3, kCorners = 4 };
// This table, the name tables below and kPicks are all indexed by Corner, so a change to the
// enum's order must be made in each of them.
const long kCornerMode[kCorners] = {kModeTextFx, kModeSoundFx, kModeInTransition, kModeOutTransition};
const char *const kCornerNames[kCorners] = {"up left container", "up right container", "low left container",
                                            "low right container"};
const char *const kButtonNames[kCorners] = {"realtime text", "sound fx", "in transition", "out transition"};
const char *const kDotPanelNames[kCorners] = {"up left dot panel", "up right dot panel", "low left dot panel",
                                              "low right dot panel"};
const char *const kRowKinds[kCorners] = {"text fx", "sound fx", "in trans", "out trans"};

// The element pointers are borrowed from the element tree and only forgotten at teardown. The
// tile, the rows and the dialogs are owned here and deleted.
struct RoomState {
    uint8_t setUp = 0;
    CElement *map = nullptr;
    CElement *room = nullptr;
    CElement *centralPanel = nullptr, *prevPanel = nullptr, *nextPanel = nullptr;
    CElement *corners[kCorners] = {};
    CImElement *buttons[kCorners] = {};
    CElement *dotPanels[kCorners] = {};
    CImElement *central = nullptr, *prev = nullptr, *next = nullptr;
    std::unique_ptr<CImage> borderTile;
    std::unique_ptr<CFiveFavs> rows[kCorners];
    std::unique_ptr<CInTransDlg> inDialog;
    std::unique_ptr<COutTransDlg> outDialog;
    std::unique_ptr<CSoundFxDlg> soundDialog;
    // The sequence strip's handlers while the room is shown.
    CElButtonProc savedFramePress = nullptr;
    CElButtonProc savedIndicatorPress = nullptr;
    // True while the strip carries this room's handlers, so that they are saved once and given
    // back once.
    bool handlersSaved = false;
};

RoomState g_room;

// The pending effect-dialog switch.
struct SwitchParms {
    long mode = kModeNone;
    CElement *corner = nullptr;
    CInTransDlg *dialog = nullptr;
    CSoundFxDlg *sound = nullptr;
    CElement *dialogElement = nullptr;
};
// Written by a button press and read when the posted switch runs. A further press before then
// overwrites it, so the latest request counts.
SwitchParms g_switch;
// Posted by address, so it has to outlive the press handler that posts it; the request itself
// travels in g_switch.
CCFEntryParms g_switchParms;

long Take(CElement *element, CElement **taken)
{
    // Callers may pass no place for the taker.
    if (taken) *taken = element;
    return kNoErr;
}

long CornerOfMode(long mode)
{
    for (long c = 0; c < kCorners; ++c)
        if (kCornerMode[c] == mode) return c;
    // No corner has this mode, for instance when no dialog is open. Callers must test for it
    // before indexing.
    return -1;
}

// A slide without an image link has no picture to preview a transition with.
bool UsableSlide(const CSeqElement *slide) { return slide && slide->IsValid() && slide->ImageLink(); }

// ---- panels

long CurrentPanelPress(CElement *panel, CElement **, C2iVector, const CPlatformEvent &)
{
    return long(EmptyHandler(panel));
}

long PreviousPanelPress(CElement *panel, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // A slide holds the transition that leads out of it, so the way into the current slide is read
    // from the previous one.
    CSeqElement *slide = strip ? strip->PreviousSlide() : nullptr;
    if (UsableSlide(slide)) PlayTransitionPreview(g_room.prev, slide->transitionName, slide->transitionSpeed);
    return Take(panel, taken);
}

long NextPanelPress(CElement *panel, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // The way out of the current slide is stored in the slide itself, unlike in
    // PreviousPanelPress.
    CSeqElement *slide = strip ? strip->CurrentSlide() : nullptr;
    if (UsableSlide(slide)) PlayTransitionPreview(g_room.next, slide->transitionName, slide->transitionSpeed);
    return Take(panel, taken);
}

// ---- the sequence strip while the room is shown

long LookOnlyFramePress(CElement *frame, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    // Frames are neither selected nor dragged here; the slide under the pointer is only looked up.
    if (CNanoFilmstrip *strip = NanoFilmstrip(); strip && LiveElement(strip->container)) {
        CSeqElement *slide = nullptr;
        long index = -1;
        C2iVector p = strip->container->KelvoDesktopToLocal(event.where);
        strip->SlideAtPoint(slide, index, p.x, p.y);
    }
    return Take(frame, taken);
}

void RefreshOpenDialog()
{
    // The text dialog has no case here, as IndicatorPressInRoom refuses to move the slide while it
    // is open.
    switch (DialogMode()) {
    case kModeInTransition:
        if (g_room.inDialog) g_room.inDialog->RefreshFromSlide();
        break;
    case kModeOutTransition:
        if (g_room.outDialog) g_room.outDialog->RefreshFromSlide();
        break;
    case kModeSoundFx:
        if (g_room.soundDialog) g_room.soundDialog->LoadFromCurrentSlide();
        break;
    default:
        break;
    }
}

long IndicatorPressInRoom(CElement *indicator, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    // With the text dialog open the press is taken with a beep and the current slide stays.
    if (DialogMode() == kModeTextFx) {
        KelvoBeep_();
        return Take(indicator, taken);
    }
    // The strip's own handler runs first with the same arguments, so the open dialog is then
    // reloaded from whatever slide is current after it.
    long err = g_room.savedIndicatorPress ? g_room.savedIndicatorPress(indicator, taken, local, event) : kNoErr;
    if (err == kNoErr) RefreshOpenDialog();
    return err;
}

// ---- making the dialogs

template <class Dialog>
long MakeDialog(std::unique_ptr<Dialog> &dialog, CFiveFavs *row)
{
    // An existing dialog is kept. A new one is stored only after Build succeeds, so a failure
    // leaves the pointer null and the next call tries again.
    if (dialog) return kNoErr;
    CPointerBusy busy;
    auto made = std::make_unique<Dialog>();
    if (!made->IsValid()) return kErrMemory;
    if (long err = made->Build(row)) return err;
    dialog = std::move(made);
    return kNoErr;
}

// Each dialog is given a bare pointer to its corner's row, so the row must exist before the dialog
// and outlive it.
long MakeInDialog() { return MakeDialog(g_room.inDialog, g_room.rows[kInCorner].get()); }
long MakeOutDialog() { return MakeDialog(g_room.outDialog, g_room.rows[kOutCorner].get()); }
long MakeSoundDialog() { return MakeDialog(g_room.soundDialog, g_room.rows[kSoundCorner].get()); }

// ---- favourite picks

long PickInTransition(CElement *dot, CElement **, C2iVector, const CPlatformEvent &)
{
    // Without the dialog there is nothing to apply the favourite through, so the pick ends
    // quietly. The dialog is only made here, not opened.
    if (MakeInDialog()) return kNoErr;
    // Word 0 of a dot holds the number of its favourite, from which the name and speed are looked
    // up.
    const CTransFav &fav = TransitionFavourite(long(dot->UserData(0)));
    g_room.inDialog->ApplyTransition(fav.name, fav.speed);
    PlayTransitionPreview(g_room.prev, fav.name, fav.speed);
    return kNoErr;
}

long PickOutTransition(CElement *dot, CElement **, C2iVector, const CPlatformEvent &)
{
    if (MakeOutDialog()) return kNoErr;
    const CTransFav &fav = TransitionFavourite(long(dot->UserData(0)));
    g_room.outDialog->ApplyTransition(fav.name, fav.speed);
    PlayTransitionPreview(g_room.next, fav.name, fav.speed);
    return kNoErr;
}

// The longest time a picked sound is heard before it is faded out, in milliseconds.
constexpr int64_t kPickedSoundMs = 3000;
constexpr float kPickedSoundFade = 1.0f;

long PickSound(CElement *dot, CElement **, C2iVector, const CPlatformEvent &)
{
    if (MakeSoundDialog()) return kNoErr;
    const long i = long(dot->UserData(0));
    const CSoundFxData *favourite = FavouriteSound(i);
    if (!favourite) return kNoErr;
    // The row's current dot is updated even when there is no strip to receive the sound.
    if (CFiveFavs *row = g_room.rows[kSoundCorner].get()) row->current = int32_t(i);
    CSoundFxData sound = *favourite;
    if (CNanoFilmstrip *strip = NanoFilmstrip()) {
        const long current = strip->CurrentIndex();
        for (long k = 0; k < strip->SlotCount(); ++k) {
            CSeqElement *slide = strip->SlideAt(k);
            // The current slide gets the sound even when it is not selected: with 2 and 3 selected
            // and 5 current, slides 2, 3 and 5 are set.
            if (slide && (slide->selectionState == CSeqElement::kSelected || k == current)) slide->SetSoundFx(sound);
        }
        if (strip->LastUsedIndex() > 0) strip->changed = 1;
    }
    PlaySoundFxPreview(sound);
    // The handler stays here while the sound plays, looking for input every 5 ms, and goes on to
    // the fade after three seconds or as soon as some arrives.
    CTimer heard;
    while (heard.DeltaMilliSeconds() < kPickedSoundMs && !CPlatform::InterruptionInQueue()) CTimer::DelayMilliSeconds(5);
    if (CSoundMgr *manager = GetSoundMgr()) manager->FadeOutAll(kPickedSoundFade);
    return kNoErr;
}

long PickTextPage(CElement *dot, CElement **, C2iVector, const CPlatformEvent &)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    CSeqElement *current = strip ? strip->CurrentSlide() : nullptr;
    // Nothing is applied while the Option key is down or when there is no valid current slide.
    if (CPlatform::OptionDown() || !current || !current->IsValid()) return kNoErr;
    const long i = long(dot->UserData(0));
    if (CFiveFavs *row = g_room.rows[kTextCorner].get()) row->SetCurrent(i);
    // The table grows by an empty slot when one is given the favourite: the count is taken first.
    const long slots = strip->SlotCount();
    for (long k = 0; k < slots; ++k) {
        CAppl::PointerHeart(1);
        CSeqElement *slide = strip->SlideAt(k);
        // Any state but not selected counts here, and the current slide gets no special treatment,
        // unlike in PickSound.
        if (slide && slide->selectionState != CSeqElement::kNotSelected) ApplyFavouritePage(slide, i);
    }
    RefreshAnimatePanels(1);
    return kNoErr;
}

const CElButtonProc kPicks[kCorners] = {PickTextPage, PickSound, PickInTransition, PickOutTransition};

// ---- set-up

long FindRoomElements()
{
    // The search stops at the first missing element and keeps the pointers found so far. As setUp
    // is still 0 then, the next showing searches again from the start.
    RoomState &r = g_room;
    if (long err = FindAnimateRoom(r.room, &r.map)) return err;
    if (long err = FindBelow(r.room, "central panel", r.centralPanel)) return err;
    if (long err = FindBelow(r.room, "prev trans panel", r.prevPanel)) return err;
    if (long err = FindBelow(r.room, "next trans panel", r.nextPanel)) return err;
    for (int c = 0; c < kCorners; ++c)
        if (long err = FindBelow(r.room, kCornerNames[c], r.corners[c])) return err;
    if (long err = FindBelow(r.centralPanel, "central imel", r.central)) return err;
    if (long err = FindBelow(r.prevPanel, "prev imel", r.prev)) return err;
    if (long err = FindBelow(r.nextPanel, "next imel", r.next)) return err;
    for (int c : {kInCorner, kTextCorner, kOutCorner, kSoundCorner})
        if (long err = FindBelow(r.corners[c], kButtonNames[c], r.buttons[c])) return err;
    for (int c = 0; c < kCorners; ++c)
        if (long err = FindBelow(r.corners[c], kDotPanelNames[c], r.dotPanels[c])) return err;
    return kNoErr;
}

// Each panel draws into a picture of its own size.
long GivePanelPicture(CImElement *panel)
{
    const CiRect r = panel->Location();
    CImage *now = panel->Image();
    // A picture that already fits is kept, so repeating the set-up does not replace it.
    if (now && now->Width() == r.Width() && now->Height() == r.Height()) return kNoErr;
    // The nothrow form turns a lack of memory into a null pointer, reported below as kErrMemory
    // instead of an exception.
    auto *picture = new (std::nothrow) CImage(r.Width(), r.Height());
    if (!picture || !picture->IsValid()) {
        delete picture;
        return kErrMemory;
    }
    picture->SetIVs(0);
    panel->SetImage(picture, 0, 1, 1, 1, 0);
    return kNoErr;
}

long MakeBorderTile()
{
    CResourceEnv *env = nullptr;
    // The tile's resource is looked up in the environment that the next-page picture was last set
    // up from, so that element must have been found already.
    if (long err = g_room.next->LastSetupResEnv(env)) return err;
    if (!env || !env->IsValid()) return kErrResource;
    CImResRef ref(env, kBorderTileResource);
    if (long err = ref.MakeResident()) return err;
    // The reference ends with this function, so the room makes and keeps an image of its own from
    // it.
    auto tile = std::make_unique<CImage>(*ref.Image());
    if (!tile->IsValid()) return kErrMemory;
    g_room.borderTile = std::move(tile);
    return kNoErr;
}

void InstallHandlers()
{
    RoomState &r = g_room;
    for (int c = 0; c < kCorners; ++c) {
        r.buttons[c]->SetButtonHandler(EffectButtonPress);
        r.buttons[c]->SetHeartbeatHandler(EffectButtonHover);
        // EffectButtonPress and EffectButtonHover read this word back to learn which dialog the
        // button stands for.
        r.buttons[c]->SetUserData(0, kCornerMode[c]);
    }
    r.room->SetKeyHandler(AnimateRoomKey);
    r.room->SetHeartbeatHandler(AnimateRoomHeartbeat);
    r.room->SetButtonHandler(AnimateRoomPress);
    r.central->SetButtonHandler(CurrentPanelPress);
    r.prev->SetButtonHandler(PreviousPanelPress);
    r.next->SetButtonHandler(NextPanelPress);
}

void ForgetRoomElements()
{
    RoomState &r = g_room;
    r.map = r.room = r.centralPanel = r.prevPanel = r.nextPanel = nullptr;
    for (int c = 0; c < kCorners; ++c) {
        r.corners[c] = r.dotPanels[c] = nullptr;
        r.buttons[c] = nullptr;
    }
    r.central = r.prev = r.next = nullptr;
    // The shared panel record holds the same element pointers and the tile, so it is emptied along
    // with them.
    PagePanels() = CPagePanels();
}

// ---- the effect-dialog switch

void CloseEditMenu()
{
    // A menu that is already closed, or has no element, is left alone.
    if (TheEditMenu && TheEditMenu->MenuElement() && TheEditMenu->MenuElement()->Visible()) TheEditMenu->SetOpen(0, 1);
}

CInTransDlg *OpenTransitionDialog()
{
    switch (DialogMode()) {
    case kModeInTransition: return g_room.inDialog.get();
    // An out dialog is returned as the in dialog type, so the caller can close either of them the
    // same way.
    case kModeOutTransition: return g_room.outDialog.get();
    default: return nullptr;
    }
}

void RaiseForDialog(long mode, CElement *dialogElement, CElement *corner)
{
    // All corners first go to one shared priority, which takes back the raise an earlier dialog
    // gave its corner. The dialog, its corner and its page panel are then raised in that order.
    for (CElement *c : g_room.corners)
        if (LiveElement(c)) c->SetPriority(kCornerPriority, 1);
    if (LiveElement(dialogElement)) dialogElement->SetHighestPriority(1);
    if (LiveElement(corner)) corner->SetHighestPriority(1);
    // The sound dialog has no page panel of its own.
    CElement *panel = mode == kModeTextFx          ? g_room.centralPanel
                      : mode == kModeInTransition  ? g_room.prevPanel
                      : mode == kModeOutTransition ? g_room.nextPanel
                                                   : nullptr;
    if (LiveElement(panel)) panel->SetHighestPriority(1);
}

} // namespace

uint8_t AnimateRoomSetUpDone() { return g_room.setUp; }
CInTransDlg *AnimateInDialog() { return g_room.inDialog.get(); }
COutTransDlg *AnimateOutDialog() { return g_room.outDialog.get(); }
CSoundFxDlg *AnimateSoundDialog() { return g_room.soundDialog.get(); }
CImage *BorderTile() { return g_room.borderTile.get(); }

CFiveFavs *FavouriteRow(long dialogMode)
{
    long c = CornerOfMode(dialogMode);
    // Null for a mode without a corner, and also before the set-up has made the rows.
    return c >= 0 ? g_room.rows[c].get() : nullptr;
}

long SetUpAnimateRoom()
{
    RoomState &r = g_room;
    // The elements come first because the handlers, pictures, tile and page panels all use them.
    // Each failing step returns its error at once, and setUp becomes 1 only after the last step.
    if (long err = FindRoomElements()) return err;
    InstallHandlers();
    // Made only when there is none, so a set-up repeated after a later failure does not make a
    // second one.
    if (!GetFilmstrip())
        if (long err = AnimateRoomCalls::CreateBigFilmstrip(r.room)) return err;
    for (CImElement *panel : {r.central, r.prev, r.next})
        if (long err = GivePanelPicture(panel)) return err;
    if (long err = MakeBorderTile()) return err;
    // Read before the rows are built, since their dots stand for favourites.
    if (long err = LoadEditRoomState(nullptr)) return err;
    for (int c = 0; c < kCorners; ++c) {
        auto row = std::make_unique<CFiveFavs>();
        if (!row->IsValid()) return kErrMemory;
        // A row reaches its corner only after Setup has succeeded; a failure deletes the new row
        // and ends the set-up.
        if (long err = row->Setup(kRowKinds[c])) return err;
        row->picked = kPicks[c];
        // The red dots show which favourite pages are stored.
        if (c == kTextCorner) FavouritePages::ShowStored(row.get());
        r.rows[c] = std::move(row);
    }
    // These are borrowed pointers, good until ForgetRoomElements empties the record.
    CPagePanels &panels = PagePanels();
    panels.room = r.room;
    panels.current = r.central;
    panels.previous = r.prev;
    panels.next = r.next;
    panels.borderTile = r.borderTile.get();
    r.setUp = 1;
    return kNoErr;
}

long AnimateRoomShown()
{
    // The set-up waits for the first showing; a failed one is returned and tried again at the
    // next.
    if (!g_room.setUp)
        if (long err = SetUpAnimateRoom()) return err;
    if (!g_room.room->Visible()) g_room.room->Show(1);
    RefreshAnimatePanels(1);
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoErr;
    strip->SyncBigFilmstrip();
    MakeCurrentSlideHot();
    // Showing the room twice in a row must not save again: the room's own handlers would be stored
    // as the strip's, and hiding the room would then leave them in place.
    if (!g_room.handlersSaved) {
        g_room.savedFramePress = strip->FramePressHandler();
        strip->SetFramePressHandler(LookOnlyFramePress);
        // Null is saved when the indicator is gone or has no handler; IndicatorPressInRoom allows
        // for that.
        g_room.savedIndicatorPress = LiveElement(strip->indicator) ? strip->indicator->ButtonHandler() : nullptr;
        if (LiveElement(strip->indicator)) strip->indicator->SetButtonHandler(IndicatorPressInRoom);
        g_room.handlersSaved = true;
    }
    return kNoErr;
}

long AnimateRoomHidden()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // Without saved handlers there is nothing to give back, so hiding a room that was not shown
    // changes nothing.
    if (!strip || !strip->IsValid() || !g_room.handlersSaved) return kNoErr;
    strip->SetFramePressHandler(g_room.savedFramePress);
    if (LiveElement(strip->indicator)) strip->indicator->SetButtonHandler(g_room.savedIndicatorPress);
    g_room.handlersSaved = false;
    return kNoErr;
}

long AnimateRoomEnter(CCFEntryParms *) { return AnimateRoomShown(); }
long AnimateRoomLeave(CCFEntryParms *) { return AnimateRoomHidden(); }

long TearDownAnimateRoom()
{
    // The strip gets its own handlers back first, as the room's indicator handler would refresh
    // dialogs that are deleted next.
    AnimateRoomHidden();
    // The dialogs first: an open one lets go of its favourite row as it closes.
    g_room.soundDialog.reset();
    g_room.inDialog.reset();
    g_room.outDialog.reset();
    DeleteTextEffectsDialog();
    for (auto &row : g_room.rows) row.reset();
    g_room.borderTile.reset();
    // Cleared so that a later showing runs the whole set-up again.
    g_room.setUp = 0;
    ForgetRoomElements();
    SetDialogMode(kModeNone);
    // The next run starts from the built-in favourites until it reads the block again.
    ForgetEditRoomState();
    ResetTransitionFavourites();
    ResetFavouriteSounds();
    return kNoErr;
}

// ---- effect buttons

long EffectButtonPress(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // Done first, so the press counts as taken on every path below, including the early returns.
    Take(button, taken);
    const long mode = long(button->UserData(0));
    // Pressing the button of the dialog that is already open does nothing.
    if (mode == DialogMode()) return kNoErr;
    CNanoFilmstrip *strip = NanoFilmstrip();
    switch (mode) {
    case kModeTextFx: {
        CSeqElement *slide = strip ? strip->CurrentSlide() : nullptr;
        // A movie slide takes no text: the user is told and the open dialog, if any, stays as it
        // is.
        if (slide && slide->IsValid() && IsMovieLink(slide->ImageLink())) {
            if (CAppl *app = CAppl::Appl()) app->NotifyError(AppString(kStringTextOnMovie));
            return kNoErr;
        }
        if (!TextFxDialog()) {
            CPointerBusy busy;
            // A dialog that cannot be made (its menus, its resources) stays closed and says why.
            if (long err = MakeTextEffectsDialog(g_room.borderTile.get(), g_room.rows[CornerOfMode(mode)].get())) {
                CAppl::Tell(err);
                return kNoErr;
            }
        }
        CElement *element = nullptr;
        if (long err = FindBelow(g_room.room, "text fx dialog", element)) return err;
        // The text request carries neither a transition nor a sound pointer; SwitchEffectDialog
        // recognises it by its mode.
        g_switch = SwitchParms{mode, g_room.corners[CornerOfMode(mode)], nullptr, nullptr, element};
        // Posted instead of called, so the dialogs change from the queue and not in the middle of
        // this press.
        CAppl::PostToASQ(SwitchEffectDialog, &g_switchParms);
        return kNoErr;
    }
    case kModeSoundFx: {
        // Unlike the text case, a failure to make the dialog is returned to the caller without a
        // message from here.
        if (long err = MakeSoundDialog()) return err;
        CElement *element = nullptr;
        if (long err = FindBelow(g_room.room, "sound fx dialog", element)) return err;
        g_switch = SwitchParms{mode, g_room.corners[kSoundCorner], nullptr, g_room.soundDialog.get(), element};
        CAppl::PostToASQ(SwitchEffectDialog, &g_switchParms);
        return kNoErr;
    }
    case kModeInTransition:
    case kModeOutTransition: {
        const bool in = mode == kModeInTransition;
        if (long err = in ? MakeInDialog() : MakeOutDialog()) return err;
        // Both kinds are held through the in dialog's type, so one field of the request and one
        // Show call serve them.
        CInTransDlg *dialog = in ? g_room.inDialog.get() : static_cast<CInTransDlg *>(g_room.outDialog.get());
        CElement *element = nullptr;
        if (long err = FindBelow(g_room.room, in ? "in trans dialog" : "out trans dialog", element)) return err;
        g_switch = SwitchParms{mode, g_room.corners[CornerOfMode(mode)], dialog, nullptr, element};
        CAppl::PostToASQ(SwitchEffectDialog, &g_switchParms);
        return kNoErr;
    }
    default:
        return kNoErr;
    }
}

long SwitchEffectDialog(CCFEntryParms *)
{
    // A copy, so that every step below works on the same request even if g_switch is written while
    // a dialog closes.
    const SwitchParms next = g_switch;
    CloseEditMenu();
    switch (DialogMode()) {
    case kModeTextFx:
        // The text dialog is left only through its own controls.
        KelvoBeep_();
        // The request is dropped here, before anything is raised or the undo step is cleared.
        return kNoErr;
    case kModeSoundFx:
        if (g_room.soundDialog) {
            // The outgoing dialog closes in half the usual time: a setting of 0.4 becomes 0.2 for
            // this one call. The setting is shared, so it is put back straight after.
            const float hide = UITransHideSeconds;
            UITransHideSeconds = hide / 2;
            g_room.soundDialog->Close();
            UITransHideSeconds = hide;
        }
        break;
    default:
        // This case also covers no dialog being open, when the pointer is null and nothing is
        // closed.
        if (CInTransDlg *open = OpenTransitionDialog()) {
            const float hide = UITransHideSeconds;
            UITransHideSeconds = hide / 2;
            open->Close();
            UITransHideSeconds = hide;
        }
        break;
    }
    RaiseForDialog(next.mode, next.dialogElement, next.corner);
    AnimateRoomCalls::ClosePlaybackShortcuts();
    // The step left from before the switch is discarded before the new dialog opens and can record
    // its own.
    if (CUndoData *record = UndoRecord()) ClearUndoStep(*record, kUndoNone);
    // The pointer was stored at the press and this runs later, so it is checked against the
    // present dialogs before use; the sound dialog below is treated likewise.
    if (next.dialog && IsTransitionDialog(next.dialog)) next.dialog->Show();
    if (next.sound && next.sound == SoundFxDialog()) next.sound->Open();
    if (next.mode == kModeTextFx)
        if (CTextFxDlg *text = TextFxDialog()) return text->Open();
    return kNoErr;
}

long EffectButtonHover(CElement *element, C2iVector local)
{
    auto *button = dynamic_cast<CImElement *>(element);
    if (!button) return kNoErr;
    const CiRect r = button->LocalLocation();
    // The right and bottom edges are outside: in a button 40 wide, x 39 is inside and x 40 is not.
    const bool inside = local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom;
    const long open = DialogMode();
    // A button lights only under the pointer, while activation is allowed, with no text dialog
    // open, and not when its own dialog is the open one.
    const bool lit = inside && CAppl::CanActivate(0) && open != kModeTextFx && long(button->UserData(0)) != open;
    // The opacity is set only when it is on the wrong side of 0.5, so repeated heartbeats over an
    // unchanged button do nothing.
    if (lit && button->ImOpacity() < 0.5f) button->SetImOpacity(kButtonLit, 1);
    else if (!lit && button->ImOpacity() > 0.5f) button->SetImOpacity(kButtonRest, 1);
    return kNoErr;
}

// ---- the room's own events

long AnimateRoomHeartbeat(CElement *, C2iVector)
{
    // Checked at each heartbeat, so open popups go away once activation is no longer allowed.
    if (!CAppl::CanActivate(0)) AnimateRoomCalls::CloseRoomPopups();
    return kNoErr;
}

long AnimateRoomPress(CElement *room, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    // A right press goes to the main menu and is taken; the popups and the selection are not
    // touched.
    if (event.message == kMsgRButtonDown) {
        HandleMainMenuClick(taken, event.where, event);
        return Take(room, taken);
    }
    AnimateRoomCalls::CloseRoomPopups();
    CElement *top = GetTopBorder();
    // The top border's lower edge in desktop coordinates, or 0 when there is no live border. With
    // an edge at 60, a press at y 59 keeps the selection and one at y 60 clears it.
    const int32_t below = LiveElement(top) ? top->LocalToKelvoDesktop(top->LocalLocation()).bottom : 0;
    if (event.where.y >= below)
        if (CNanoFilmstrip *strip = NanoFilmstrip()) {
            strip->ClearSelection(1);
            // Clearing takes the mark off every slide, so the current one is made hot again.
            MakeCurrentSlideHot();
        }
    return kNoErr;
}

long AnimateRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    // A key comes as its key-down and then its character: the key-down acts, the character is only taken.
    const bool act = key.message == kMsgKeyDown;
    const bool dialogOpen = DialogMode() != kModeNone;
    // The key code is preferred because a character typed with a modifier may be a control code:
    // Ctrl+Z arrives as character 26, but its key code is still 'Z'.
    const int letter = key.vk >= 'A' && key.vk <= 'Z' ? key.vk : std::toupper(key.ch);
    bool claimed = false;
    // Both keys are marked as taken although they change nothing in this room.
    if (key.vk == kVkDelete || key.vk == kVkBack) claimed = true;
    if (key.command) {
        CUndoData *record = UndoRecord();
        switch (letter) {
        case 'C':
            if (act && TheEditMenu) TheEditMenu->CopySingleSelection();
            return kNoErr;
        case 'V':
            if (act && TheEditMenu) TheEditMenu->QueuePaste();
            return kNoErr;
        case 'H':
            if (act && !dialogOpen) MenuCalls::ShowPlaybackShortcuts();
            return kNoErr;
        case 'Z':
            // Undo and redo call the same function, and the flags decide which key may. After a
            // sequence step Z runs it and sets canRedo, so a second Z does nothing until Y has
            // run.
            if (act && record && record->perform && record->canUndo) record->perform(record);
            return kNoErr;
        case 'Y':
            if (act && record && record->perform && record->canRedo) record->perform(record);
            return kNoErr;
        case 'A':
        case 'D':
            // Nothing is done for these two letters; they are only kept from going further.
            claimed = true;
            break;
        default:
            break;
        }
    }
    CNanoFilmstrip *strip = NanoFilmstrip();
    auto done = [&]() { return Take(room, taken); };
    switch (key.vk) {
    case kVkHome:
    case kVkEnd:
        if (!act) return done();
        // The current slide must not change under an open dialog, so the jump is refused with a
        // beep.
        if (dialogOpen) {
            KelvoBeep_();
        } else if (strip) {
            key.vk == kVkHome ? strip->GoToFirst() : strip->GoToLast();
            RefreshAnimatePanels(1);
        }
        return done();
    case kVkLeft:
    case kVkRight: {
        if (!act) return done();
        if (dialogOpen) {
            KelvoBeep_();
            return done();
        }
        if (!strip) return done();
        const bool right = key.vk == kVkRight;
        // With Shift the arrows jump to the first or last slide, as Home and End do.
        if (key.shift) {
            right ? strip->GoToLast() : strip->GoToFirst();
            RefreshAnimatePanels(1);
            return done();
        }
        // Only the strip moves while the key is held; the big filmstrip and the panels are brought
        // up to date once, after the repeating ends.
        RepeatWhileHeld(key.vk, [&] { strip->StepCurrent(right ? 1 : 0, right ? 1 : 0); });
        // Key repeats that piled up meanwhile are dropped, so the strip does not run on after the
        // key is released.
        CPlatform::FlushQueue();
        strip->SyncBigFilmstrip();
        RefreshAnimatePanels(1);
        return done();
    }
    default:
        break;
    }
    // An open dialog takes every key that gets this far, so neither play nor a room change can
    // start under it.
    if (dialogOpen) return done();
    const bool modifier = key.command || key.control || key.option;
    if ((key.ch == 'P' || key.ch == 'p') && !modifier) {
        if (act) AnimateRoomCalls::PostPlayShow(room);
        return done();
    }
    // Indexed by digit: '1' asks for room 0, '2' for room 1 and '4' for room 3. The -1 at '3'
    // stands where this room's own number, 2, would be, so that key asks for nothing.
    const long rooms[] = {0, 1, -1, 3};
    if (key.ch >= '1' && key.ch <= '4' && rooms[key.ch - '1'] >= 0) {
        if (act) MenuCalls::RequestRoom(rooms[key.ch - '1']);
        return done();
    }
    // Keys marked above are taken; any other is left for someone else to handle.
    return claimed ? done() : kNoErr;
}
