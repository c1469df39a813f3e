// The sound effect dialog's input: its controls' presses, the dice, the speaker, the scroll knob, its keys
// and the favourite dots while it is open.
#include "effects/CSoundFxDlg.h"

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "effects/CFiveFavs.h"
#include "effects/CMixerDialog.h"
#include "effects/FavouriteSounds.h"
#include "effects/ListScrolling.h"
#include "effects/PagePanels.h"
#include "effects/RoomElements.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "os/ProgramRand.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CTabScrollMenu.h"
#include "shell/kit/CUndoData.h"

#include <algorithm>

namespace {

constexpr float kDiceRest = 0.3f, kDiceLit = 0.6f;
constexpr float kSpeakerOff = 0.5f;
constexpr int32_t kOpaque = 255;
constexpr float kRoundFadeSeconds = 0.5f, kDiceEndFadeSeconds = 1.0f;
constexpr int64_t kWaitSliceMs = 5;

// An element's user data 0 can outlive the dialog it names, so the pointer is only compared with
// SoundFxDialog() and is returned only when the two match. A dead element, empty user data or a
// dialog that is no longer the current one gives null, and the handlers then just claim the press.
CSoundFxDlg *DialogOf(CElement *element)
{
    if (!LiveElement(element)) return nullptr;
    auto *dialog = reinterpret_cast<CSoundFxDlg *>(element->UserData(0));
    return dialog && dialog == SoundFxDialog() ? dialog : nullptr;
}

long Take(CElement *element, CElement **taken)
{
    if (taken) *taken = element;
    return kNoErr;
}

// The right and bottom edges lie outside: an element from 0 to 20 takes x 0 to 19, so neighbours
// that share an edge never both match.
bool Inside(const CElement *element, C2iVector local)
{
    const CiRect r = element->LocalLocation();
    return local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom;
}

// Plain ASCII ranges, independent of the locale, so accented characters do not count as letters.
bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Null without a strip, without a current slide, or when that slide is no longer valid.
CSeqElement *CurrentSlide()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    CSeqElement *slide = strip ? strip->CurrentSlide() : nullptr;
    return slide && slide->IsValid() ? slide : nullptr;
}

// Waits on the clock, keeping the input current without dispatching it, until the time has passed or a
// press or key is queued.
void WaitForRound(int64_t ms)
{
    // The clock is looked at between slices of 5 ms, so a round can run over by about one slice.
    // The event that ends the wait stays queued, which lets PressDice see it again afterwards and
    // stop.
    CTimer round;
    while (round.DeltaMilliSeconds() < ms && !CPlatform::InterruptionInQueue()) CTimer::DelayMilliSeconds(kWaitSliceMs);
}

} // namespace

// ---- the element handlers: each claims its press and hands it to the dialog in user data 0

long SoundFxCategoryButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CSoundFxDlg *d = DialogOf(e)) d->PressCategoryButton(long(e->UserData(1)));
    return Take(e, taken);
}

long SoundFxCategoryLabel(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CSoundFxDlg *d = DialogOf(e)) d->PressCategoryLabel(long(e->UserData(1)));
    return Take(e, taken);
}

long SoundFxOptionButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CSoundFxDlg *d = DialogOf(e)) d->PressOptionButton(long(e->UserData(1)));
    return Take(e, taken);
}

long SoundFxOptionLabel(CElement *e, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (CSoundFxDlg *d = DialogOf(e)) d->PressOptionLabel(long(e->UserData(1)), local);
    return Take(e, taken);
}

long SoundFxListPress(CElement *row, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // List rows carry their dialog as the context object of their menu item data, not in user data
    // 0, so DialogOf cannot be used here.
    CMenuItemData *data = LiveElement(row) ? CPopUpMenu::GetItemData(row) : nullptr;
    auto *dialog = data ? dynamic_cast<CSoundFxDlg *>(data->contextObject) : nullptr;
    if (dialog && dialog == SoundFxDialog()) dialog->PressListRow(row);
    return Take(row, taken);
}

long SoundFxScrollButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CSoundFxDlg *d = DialogOf(e)) d->DragScrollButton();
    return Take(e, taken);
}

long SoundFxDiceClick(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // Claimed before the call because PressDice runs its own loop and dispatches events before it
    // returns.
    Take(e, taken);
    if (CSoundFxDlg *d = DialogOf(e)) d->PressDice();
    return kNoErr;
}

long SoundFxDiceHeartbeat(CElement *e, C2iVector local)
{
    if (CSoundFxDlg *d = DialogOf(e)) d->HoverDice(local);
    return kNoErr;
}

long SoundFxSpeakerClick(CElement *e, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (CSoundFxDlg *d = DialogOf(e)) d->PressSpeaker(local);
    return Take(e, taken);
}

long SoundFxDoneButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    Take(e, taken);
    if (CSoundFxDlg *d = DialogOf(e)) d->PressDone();
    return kNoErr;
}

long SoundFxDialogButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &) { return Take(e, taken); }

long SoundFxDialogKey(CElement *e, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    // DialogKey returns 1 for every key, so while the dialog is there no key passes beyond it.
    CSoundFxDlg *d = DialogOf(e);
    if (d && d->DialogKey(key)) {
        key.taken = 1;
        Take(e, taken);
    }
    return kNoErr;
}

long SoundFxDotOverride(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event)
{
    // A dot's user data 0 holds its index, not the dialog, so the dialog is asked for directly.
    // Without one the press is left unclaimed.
    CSoundFxDlg *d = SoundFxDialog();
    return d ? d->FavouriteDotClick(dot, taken, point, event) : kNoErr;
}

// ---- controls

long CSoundFxDlg::PressCategoryButton(long c)
{
    touched = 1;
    UnmarkFavourite();
    // The category must change before Apply, which reads the controls. A category that
    // SelectCategory refuses leaves the old one standing, and Apply then writes that.
    SelectCategory(c);
    StopPreview();
    Apply();
    return kNoErr;
}

long CSoundFxDlg::PressCategoryLabel(long c)
{
    UnmarkFavourite();
    SelectCategory(c);
    // Unlike the button, the label does not set touched, and it stops a preview only when another
    // control has set it before.
    if (touched) StopPreview();
    Apply();
    return kNoErr;
}

long CSoundFxDlg::PressOptionButton(long o)
{
    UnmarkFavourite();
    touched = 1;
    SetOption(int32_t(o), OptionOn(int32_t(o)) ? 0 : 1);
    StopPreview();
    Apply();
    return kNoErr;
}

long CSoundFxDlg::PressOptionLabel(long o, C2iVector local)
{
    // The range test comes first because o indexes optionLabels on the same line.
    if (o < 0 || o >= kOptions || !LiveElement(optionLabels[o]) || !Inside(optionLabels[o], local)) return kNoErr;
    // The favourite stays marked.
    touched = 1;
    SetOption(int32_t(o), OptionOn(int32_t(o)) ? 0 : 1);
    StopPreview();
    Apply();
    return kNoErr;
}

long CSoundFxDlg::PressListRow(CElement *row)
{
    if (!soundList) return kNoErr;
    if (row != soundList->selectedRow) soundList->HighlightElement(row);
    int32_t lastY = CPlatform::PointerLoc().y;
    // Holding the button drags the list by the pointer's movement: from y 100 to 107 scrolls by 7.
    // Heartbeat lets other code run in between, so soundList is tested again after it, here and
    // below the loop.
    while (CPlatform::ButtonDown()) {
        CAppl::Heartbeat(1, 1, 0);
        const int32_t y = CPlatform::PointerLoc().y;
        if (y != lastY && soundList) soundList->ScrollBy(y - lastY);
        lastY = y;
    }
    if (!soundList) return kNoErr;
    // The drag moves by single pixels, so the list is snapped once the button is up.
    soundList->SnapScroll();
    touched = 1;
    UnmarkFavourite();
    if (previewOn) {
        // The kind has to be set before PreviewRule runs: tracks of the CD category preview as CD,
        // rows of the other categories as waves.
        previewKind = category == CSoundFxData::kCategoryCD ? kCDPreview : kWavePreview;
        PreviewRule();
    }
    Apply();
    return kNoErr;
}

long CSoundFxDlg::DragScrollButton()
{
    if (!soundList || !soundList->ListMenu() || !soundList->ListMenu()->open) return kNoErr;
    DragListKnob(soundList, scrollButton, scrollBar);
    return kNoErr;
}

long CSoundFxDlg::PressDice()
{
    if (category == CSoundFxData::kCategoryNone) {
        KelvoBeep_();
        return kNoErr;
    }
    // Nothing to draw from: nothing happens, and nothing is written behind the user's back.
    if (!soundList || soundList->RowCount() < 1) return kNoErr;
    const bool cd = category == CSoundFxData::kCategoryCD;
    // Each round highlights a random row, plays it if the preview is on, waits and fades it out.
    // With 12 rows a random 31 gives row 7. The loop ends on a queued press or key, when the
    // application cannot be active, or when the list has gone or is empty.
    for (;;) {
        soundList->Highlight(ProgramRand() % soundList->RowCount());
        if (LiveElement(listContainer)) listContainer->Invalidated(1);
        if (previewOn && Shown() && soundMgr) {
            CSoundFxData sound;
            ReadSoundFx(sound);
            // Cleared in the local copy only, so that a sound ends with its round; the option
            // controls keep their state and Apply still writes them.
            sound.flags &= ~uint32_t(CSoundFxData::kLoop | CSoundFxData::kContinue);
            soundMgr->Play(sound, 1);
        }
        WaitForRound(cd ? kCDRoundMs : kWaveRoundMs);
        if (soundMgr) cd ? soundMgr->FadeOutCD(kRoundFadeSeconds) : soundMgr->FadeOutWave(kRoundFadeSeconds);
        // A key or press that came during the round ends the audition as it is.
        if (CPlatform::InterruptionInQueue() || !CAppl::CanActivate(0)) break;
        if (CAppl *app = CAppl::Appl()) app->Dispatch();
        // Dispatch may have changed the list. The row count is checked again because the next
        // round divides by it.
        if (CPlatform::InterruptionInQueue() || !CAppl::CanActivate(0) || !soundList || soundList->RowCount() < 1) break;
    }
    if (soundMgr) soundMgr->FadeOutAll(kDiceEndFadeSeconds);
    // Drops the press or key that ended the audition so that it does not also act on a control.
    // Apply follows once, so the whole audition is one undo step holding the last row.
    CPlatform::FlushQueue();
    Apply();
    return kNoErr;
}

long CSoundFxDlg::HoverDice(C2iVector local)
{
    // The dice light up only where a press would roll them; without a sound category PressDice
    // just beeps.
    const bool lit = LiveElement(dice) && Inside(dice, local) && CAppl::CanActivate(0) &&
                     category != CSoundFxData::kCategoryNone;
    const float want = lit ? kDiceLit : kDiceRest;
    // This runs on every heartbeat, so the opacity is set only when it differs, which avoids
    // needless redraws.
    if (LiveElement(dice) && dice->ImOpacity() != want) dice->SetImOpacity(want, 1);
    return kNoErr;
}

long CSoundFxDlg::PressSpeaker(C2iVector local)
{
    if (!LiveElement(speaker) || !speaker->TestOpacity(local, kOpaque)) return kNoErr;
    // With Command held the speaker brings up the mixer for the current slide and leaves the
    // preview switch as it is.
    if (CPlatform::CommandDown()) {
        if (mixer && mixer->IsValid() && !mixer->IsShown()) {
            mixer->SetSlide(CurrentSlide());
            mixer->LoadGlobalLevels();
        }
        return kNoErr;
    }
    // The opacity doubles as the switch state: 1.0 is on, 0.5 is off. Switching on plays nothing
    // by itself; the next change that reaches PreviewRule does.
    if (speaker->ImOpacity() >= 1.0f) {
        speaker->SetImOpacity(kSpeakerOff, 1);
        previewOn = 0;
        StopPreview();
    } else {
        speaker->SetImOpacity(1.0f, 1);
        previewOn = 1;
    }
    return kNoErr;
}

long CSoundFxDlg::PressDone()
{
    if (!TrackButtonPress(doneButton)) return kNoErr;
    doneButton->SetImage(0, 0, 1, 1, 1);
    return Close();
}

// ---- keys

uint8_t CSoundFxDlg::DialogKey(CKeyEvent &key)
{
    // A key comes as its key-down and then its character: the key-down acts, the character is only taken.
    if (key.message != kMsgKeyDown) return 1;
    // The key code stands in when the character is no letter: Ctrl+Z may arrive as a control
    // character, but its key code is still 'Z'.
    const int letter = IsAsciiLetter(key.ch) ? key.ch : (key.vk >= 'A' && key.vk <= 'Z' ? key.vk : 0);
    if (key.command || key.control) {
        // Undo and redo call the same perform function; canUndo and canRedo decide which of the
        // two keys may call it. Both keys are taken even when there is nothing to perform.
        CUndoData *record = UndoRecord();
        if (letter == 'Z' || letter == 'z') {
            if (record && record->perform && record->canUndo) record->perform(record);
            return 1;
        }
        if (letter == 'Y' || letter == 'y') {
            if (record && record->perform && record->canRedo) record->perform(record);
            return 1;
        }
    }
    // With language 1 letters skip the jump and end in the switch, where they are taken without
    // effect.
    if (letter && CIntlSupport::language != 1) {
        // A letter without a matching row writes nothing, so the existing undo step survives.
        if (soundList && soundList->JumpToLetter(char(letter))) {
            if (LiveElement(listContainer)) listContainer->Invalidated(0);
            Apply();
            PreviewRule();
            touched = 1;
        }
        return 1;
    }
    switch (key.vk) {
    case kVkReturn:
        FlashButton(doneButton);
        Apply();
        HideKeepingState();
        return 1;
    case kVkEscape:
        // Esc does not take anything back: Apply has already written each change into the slides.
        HideKeepingState();
        StopPreview();
        return 1;
    case kVkPrior:
    case kVkNext:
        // A page is 8 rows of 21, so 168 pixels, positive for page up.
        if (soundList) soundList->ScrollBy((key.vk == kVkPrior ? 1 : -1) * kShownRows * kRowHeight);
        CPlatform::FlushQueue();
        return 1;
    case kVkLeft:
    case kVkRight: {
        CNanoFilmstrip *strip = NanoFilmstrip();
        if (!strip) return 1;
        // Apply also writes into selected slides. Clearing the selection before the step keeps
        // later changes away from the slides selected until now.
        if (CFilmstrip *big = GetFilmstrip()) big->ClearSelection(1);
        else strip->ClearSelection(1);
        const uint8_t forward = key.vk == kVkRight ? 1 : 0;
        strip->StepCurrent(forward, forward);
        CPlatform::FlushQueue();
        strip->SyncBigFilmstrip();
        RefreshAnimatePanels(1);
        ShowCurrentSlide();
        StopPreview();
        return 1;
    }
    case kVkUp:
    case kVkDown: {
        if (!soundList) return 1;
        const long h = soundList->SelectedPosition();
        // Without a highlighted row the arrows only scroll, and nothing is written.
        if (h < 0) {
            ScrollListWhileKeyHeld(soundList, key.vk, key.vk == kVkUp ? kRowHeight : -kRowHeight);
            return 1;
        }
        // Up on row 0 stays there, since max(-1, 0) is 0.
        soundList->Highlight(key.vk == kVkUp ? std::max(h - 1, 0L) : h + 1);
        if (LiveElement(listContainer)) listContainer->Invalidated(0);
        Apply();
        PreviewRule();
        return 1;
    }
    default:
        return 1;
    }
}

// ---- the favourite dots while the dialog is open

long CSoundFxDlg::FavouriteDotClick(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &)
{
    Take(dot, taken);
    if (!favourites || !LiveElement(dot) || !Inside(dot, point)) return kNoErr;
    const long i = long(dot->UserData(0));
    if (i < 0 || i >= CFiveFavs::kDots) return kNoErr;
    if (CPlatform::OptionDown()) {
        // Only the dot looks empty: the stored favourite keeps its sound.
        favourites->ShowDot(i, CFiveFavs::kEmpty);
        // With -1 no dot is current, so the next plain press on this one goes through the store or
        // load branch below.
        if (favourites->current == i) favourites->current = -1;
        return kNoErr;
    }
    if (i != favourites->current) {
        if (favourites->current >= 0) favourites->ShowDot(favourites->current, CFiveFavs::kPlain);
        // An empty dot takes the controls' sound; a filled one puts its own sound into the
        // controls. Either way Apply then writes what the controls show, as it does for a press on
        // the current dot.
        if (favourites->DotState(i) == CFiveFavs::kEmpty) {
            StoreFavourite(i);
        } else {
            favourites->SetCurrent(i);
            if (const CSoundFxData *favourite = FavouriteSound(i)) ShowSoundFx(*favourite);
            PreviewRule();
        }
        favourites->ShowDot(i, CFiveFavs::kMarked);
        favourites->current = int32_t(i);
    }
    Apply();
    return kNoErr;
}
