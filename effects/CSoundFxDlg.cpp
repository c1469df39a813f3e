/*
 * Lets the user pick a sound and its options for slides, with preview, favourites and one undo
 * step. Build binds the panel's elements and registers the dialog as the current one; Open then
 * shows the current slide's sound. The controls themselves hold the choice: ReadSoundFx turns
 * category, selected row and option pictures into a record, and ShowSoundFx does the reverse.
 * Apply saves the old sounds before writing the new one into the selected slides and the current
 * slide, and undo and redo replay those records. The list's names come from cells kept by the
 * sound manager, refilled at each change of category.
 */
#include "effects/CSoundFxDlg.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/SequenceUndo.h"
#include "effects/CFiveFavs.h"
#include "effects/CMixerDialog.h"
#include "effects/FavouriteSounds.h"
#include "effects/RoomElements.h"
#include "engine/common/CCDController.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "os/CFolderWalk.h"
#include "shell/kit/CTabScrollMenu.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/DialogPanel.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

// The dialog last built, not owned here. Build sets it and the destructor clears it; undo steps
// use it to tell whether their owner still exists.
CSoundFxDlg *g_dialog = nullptr;

constexpr long kDialogMode = 4;
constexpr long kListContainerPriority = 20480;
constexpr long kListPriority = 8192;
constexpr long kShownChars = 26;
constexpr float kPreviewFadeSeconds = 1.0f;
// Indexed like optionButtons: the first button stands for looping, the second for continuing, the
// third for fading the previous sound. Reading and showing both use this table, so a change of
// order here must match the panel.
constexpr uint32_t kOptionFlags[CSoundFxDlg::kOptions] = {CSoundFxData::kLoop, CSoundFxData::kContinue,
                                                         CSoundFxData::kFadePrevious};

// True for the categories whose rows stand for files, 0 to 4, 6 and 8. ReadSoundFx asks the
// manager for a file only for these.
bool IsWaveCategory(int32_t c) { return (c >= 0 && c <= 4) || c == 6 || c == 8; }

// The sound a slide without one shows: no sound, current format.
CSoundFxData NoSound() { return CSoundFxData(); }

// A control that already shows the state is left alone, which saves a repaint, and a missing or
// destroyed one is passed over.
void ShowState(CImElement *control, int32_t state)
{
    if (LiveElement(control) && control->ImageIndex() != state) control->SetImage(state, 0, 1, 1, 1);
}

} // namespace

// Installed by Build; they live with the input side.
long SoundFxCategoryButton(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxCategoryLabel(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxOptionButton(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxOptionLabel(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxListPress(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxScrollButton(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxDiceClick(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxDiceHeartbeat(CElement *, C2iVector);
long SoundFxSpeakerClick(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxDoneButton(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxDialogButton(CElement *, CElement **, C2iVector, const CPlatformEvent &);
long SoundFxDialogKey(CElement *, CElement **, CKeyEvent &, const CPlatformEvent &);
long SoundFxDotOverride(CElement *, CElement **, C2iVector, const CPlatformEvent &);

// Null until Build has run and again once the dialog is destroyed, so callers must test the
// result.
CSoundFxDlg *SoundFxDialog() { return g_dialog && g_dialog->IsValid() ? g_dialog : nullptr; }

long PlaySoundFxPreview(CSoundFxData &sound)
{
    // This changes the caller's record, not a copy: the sound stays marked as set after the
    // preview.
    sound.flags |= CSoundFxData::kSoundSet;
    CSoundMgr *manager = GetSoundMgr();
    return manager ? manager->Play(sound, 1) : kErrMemory;
}

CSoundFxDlg::CSoundFxDlg()
{
    undoRecords.reserve(10);
    valid = 1;
}

CSoundFxDlg::~CSoundFxDlg()
{
    // The undo step holds a plain pointer to this dialog. It is cleared only when both the pointer
    // and the discard procedure are this dialog's, so a step recorded by another part of the
    // program survives.
    CUndoData *record = UndoRecord();
    if (record && record->data[0] == reinterpret_cast<intptr_t>(this) && record->discard == DiscardSoundUndo)
        ClearUndoStep(*record, kUndoNone);
    // Taken out only if it is still ours, because the favourites row may have been given another
    // handler since.
    if (favourites && favourites->IsValid() && favourites->overrideHandler == SoundFxDotOverride)
        favourites->overrideHandler = nullptr;
    if (Shown()) {
        // Deleted at shut-down while open: no fade, and the mode goes with it.
        dialogElement->Hide(0);
        SetDialogMode(0);
    }
    undoRecords.clear();
    // Deleted, not closed: closing repaints, and at exit there may be nothing left to paint with.
    delete soundList;
    soundList = nullptr;
    mixer.reset();
    // The container goes after the list that was built inside it, and through its parent, which
    // holds it as a descendant.
    if (LiveElement(listContainer) && listContainer->Parent()) listContainer->Parent()->DestroyDescendent(listContainer, 1);
    listContainer = nullptr;
    if (g_dialog == this) g_dialog = nullptr;
    valid = 0;
}

bool CSoundFxDlg::Shown() const { return LiveElement(dialogElement) && dialogElement->Visible(); }

// ---- building

long CSoundFxDlg::Build(CFiveFavs *row)
{
    favourites = row;
    g_dialog = this;
    CElement *room = nullptr;
    if (long err = FindAnimateRoom(room)) return err;
    if (long err = FindBelow(room, "sound fx dialog", dialogElement)) return err;
    CElement *d = dialogElement;
    d->SetUserData(0, reinterpret_cast<intptr_t>(this));
    d->SetButtonHandler(SoundFxDialogButton);
    d->SetKeyHandler(SoundFxDialogKey);
    d->ConstructDescendents(1, 1);

    if (long err = FindBelow(d, "dialog base|ok button", okButton)) return err;
    if (long err = FindBelow(d, "dialog base|cancel button", cancelButton)) return err;
    // The stock buttons of the dialog base are not used; "done" is the button this panel closes
    // with.
    okButton->Hide(0);
    cancelButton->Hide(0);
    if (long err = FindBelow(d, "sfx scroll bar", scrollBar)) return err;
    if (long err = FindBelow(scrollBar, "scroll button", scrollButton)) return err;
    if (long err = FindBelow(d, "done", doneButton)) return err;
    const CiRect bar = scrollBar->Location();
    const CiRect knob = scrollButton->Location();
    // Centres the knob vertically in the bar by halving each height separately: a bar of 20 and a
    // knob of 12 give a top of 4.
    scrollButton->SetLocation(C2iVector{knob.left, bar.Height() / 2 - knob.Height() / 2}, 0);
    doneButton->SetUserData(0, reinterpret_cast<intptr_t>(this));
    doneButton->SetButtonHandler(SoundFxDoneButton);

    // The list gets its own container with the scroll bar's rectangle, so it can be rebuilt for
    // each category without disturbing the panel's other elements.
    listContainer = new (std::nothrow) CCoElement("sound list", bar);
    if (!listContainer) return kErrMemory;
    d->AddDescendent(listContainer, kListContainerPriority);

    // Gives a control the two things its handler needs: the dialog in user data 0 and the
    // control's index in user data 1. Label and button of one choice get the same index.
    auto hook = [this](CImElement *e, long index, CElButtonProc press) {
        e->SetUserData(0, reinterpret_cast<intptr_t>(this));
        e->SetUserData(1, index);
        e->SetButtonHandler(press);
    };
    char path[64];
    for (long c = 0; c < kCategories; ++c) {
        // Element names count from 1 and indices from 0, so category 0 is bound to "category 1"
        // and "category 1 button".
        std::snprintf(path, sizeof path, "category labels|category %ld", c + 1);
        if (long err = FindBelow(d, path, categoryLabels[c])) return err;
        std::snprintf(path, sizeof path, "category buttons|category %ld button", c + 1);
        if (long err = FindBelow(d, path, categoryButtons[c])) return err;
        hook(categoryLabels[c], c, SoundFxCategoryLabel);
        hook(categoryButtons[c], c, SoundFxCategoryButton);
    }
    for (long o = 0; o < kOptions; ++o) {
        std::snprintf(path, sizeof path, "option labels|option label %ld", o + 1);
        if (long err = FindBelow(d, path, optionLabels[o])) return err;
        std::snprintf(path, sizeof path, "options|option %ld", o + 1);
        if (long err = FindBelow(d, path, optionButtons[o])) return err;
        hook(optionLabels[o], o, SoundFxOptionLabel);
        hook(optionButtons[o], o, SoundFxOptionButton);
    }
    if (long err = FindBelow(d, "speaker", speaker)) return err;
    hook(speaker, 0, SoundFxSpeakerClick);
    previewOn = 1;

    if (long err = FindBelow(d, "dice", dice)) return err;
    hook(dice, 0, SoundFxDiceClick);
    dice->SetHeartbeatHandler(SoundFxDiceHeartbeat);
    dice->SetImOpacity(0.3f, 0);
    scrollButton->SetUserData(0, reinterpret_cast<intptr_t>(this));
    scrollButton->SetButtonHandler(SoundFxScrollButton);

    soundMgr = GetSoundMgr();
    // Stays null if the query fails, and the mixer is then made with a null environment.
    CResourceEnv *env = nullptr;
    d->LastSetupResEnv(env);
    mixer = std::make_unique<CMixerDialog>(d, env);
    return kNoErr;
}

// ---- opening and closing

long CSoundFxDlg::Open()
{
    if (!LiveElement(dialogElement)) return kErrNotFound;
    SetDialogMode(kDialogMode);
    // The controls are filled before the panel appears, so the transition already shows the
    // current slide's sound.
    ShowCurrentSlide();
    touched = 0;
    previewKind = kNoPreview;
    // While the panel is open, presses on the favourites' dots go to this dialog's handler.
    // HideKeepingState and the destructor take it out again.
    if (favourites) favourites->overrideHandler = SoundFxDotOverride;
    // An open panel has just been refreshed and needs no second transition.
    if (dialogElement->Visible()) return kNoErr;
    return ShowWithTransition(dialogElement, "Dissolve", UITransShowSeconds);
}

// Leaves the category, the list, the undo records and any playing preview as they are. Close
// builds on this and then resets them, apart from the undo records, which must stay for a later
// undo.
void CSoundFxDlg::HideKeepingState()
{
    if (favourites && favourites->overrideHandler == SoundFxDotOverride) favourites->overrideHandler = nullptr;
    if (mixer && mixer->IsShown()) mixer->Hide();
    if (Shown()) HideWithTransition(dialogElement, "Dissolve", UITransHideSeconds);
    SetDialogMode(0);
}

long CSoundFxDlg::Close()
{
    HideKeepingState();
    StopPreview();
    // Done once the panel is hidden, so the list is not seen emptying. The next Open chooses the
    // category again from the slide.
    SelectCategory(CSoundFxData::kCategoryNone);
    touched = 0;
    UnmarkFavourite();
    return kNoErr;
}

void CSoundFxDlg::ShowCurrentSlide()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    CSeqElement *slide = strip ? strip->CurrentSlide() : nullptr;
    // Without a valid current slide the default record is shown, which clears the controls instead
    // of leaving those of the slide before.
    CSoundFxData sound;
    if (slide && slide->IsValid()) slide->GetSoundFx(sound);
    ShowSoundFx(sound);
}

long CSoundFxDlg::LoadFromCurrentSlide()
{
    ShowCurrentSlide();
    return kNoErr;
}

void CSoundFxDlg::UnmarkFavourite()
{
    if (favourites && favourites->IsValid()) favourites->UnmarkCurrent();
}

// ---- the categories and the list

long CSoundFxDlg::FillCells(long c)
{
    if (!soundMgr) return kErrMemory;
    switch (c) {
    case CSoundFxData::kCategoryNone:
        soundMgr->ClearCells();
        return kNoErr;
    case CSoundFxData::kCategorySoundFolder5:
        return soundMgr->MakeWaveCells(5);
    case CSoundFxData::kCategoryCD:
        // A disc put in since the controller last looked.
        if (CCDController *cd = soundMgr->CD(); cd && !cd->IsOpen()) cd->Open();
        return soundMgr->MakeCDTrackCells();
    case CSoundFxData::kCategoryMedia: {
        // An untitled show has no media folder, and a show never saved with media has none yet: both
        // list nothing (searching a missing folder would also leave the manager invalid).
        CSavedFile *show = GetSavedFile();
        CFileSp spec;
        FileFacts facts;
        if (!show || spec.Set(show->MediaFolder()) != kNoErr || CFolderWalk::Facts(spec.PosixPath(), facts) != kNoErr ||
            !(facts.attributes & kAttrFolder)) {
            soundMgr->ClearCells();
            return kNoErr;
        }
        // The show's media folder is put into a slot of the manager's folder table, after which it
        // is listed by slot number like the fixed sound folders.
        if (soundMgr->Folders().SetAtGrow(CSoundMgr::kMediaFolderSlot, spec) != kNoErr) {
            soundMgr->ClearCells();
            return kErrMemory;
        }
        return soundMgr->MakeWaveCells(long(CSoundMgr::kMediaFolderSlot));
    }
    default:
        return soundMgr->MakeWaveCells(c);
    }
}

// Switches the lit button, refills the cells and replaces the list, in that order. An index
// outside the categories returns an error and changes nothing. ShowSoundFx relies on this to have
// the right list in place before it lights a row.
long CSoundFxDlg::SelectCategory(long c)
{
    if (c < 0 || c >= kCategories) return kErrMemory;
    UnmarkFavourite();
    ShowState(categoryButtons[category], 0);
    // Choosing the same category again keeps the list with its scroll place and does not read the
    // folder anew. If an earlier attempt left no list, the full path below runs and tries again.
    if (c == category && soundList) {
        ShowState(categoryButtons[c], 1);
        return kNoErr;
    }
    category = int32_t(c);
    ShowState(categoryButtons[c], 1);
    // A folder that cannot be listed leaves the list empty.
    if (FillCells(c) != kNoErr && soundMgr) soundMgr->ClearCells();
    if (soundList) {
        // Modal state and opening are undone before the delete, so the old list is not destroyed
        // while still open.
        soundList->SetModal(0);
        soundList->SetOpen(0, 1);
        delete soundList;
        soundList = nullptr;
    }
    return BuildScrollList();
}

// soundList must be null or already deleted on entry, since it is simply overwritten. It is set
// only after every step has worked; on failure it stays as it was, which is why the other methods
// test it before use.
long CSoundFxDlg::BuildScrollList()
{
    if (!LiveElement(listContainer) || !soundMgr || !soundMgr->Cells()) return kErrMemory;
    CResourceEnv *env = nullptr;
    dialogElement->LastSetupResEnv(env);
    auto *list = new (std::nothrow) CTabScrollMenu(listContainer, kListPriority, env, "scroll element");
    if (!list || !list->IsValid()) {
        delete list;
        return kErrMemory;
    }
    // Row height and names are set before BuildItems, which creates the rows from them and gives
    // each one SoundFxListPress with this dialog as its context.
    list->rowHeight = kRowHeight;
    list->names = soundMgr->Cells();
    if (list->BuildItems("sound text", SoundFxListPress, this, kShownChars) != kNoErr) {
        delete list;
        return kErrMemory;
    }
    list->SetRows(kShownRows);
    list->ShowAt(0, 0);
    list->SetModal(1);
    list->SetOpen(1, 0);
    soundList = list;
    listContainer->Invalidated(0);
    return kNoErr;
}

// ---- reading and showing the controls

uint8_t CSoundFxDlg::OptionOn(int32_t o) const
{
    // The button's picture is the only place an option is kept: image 1 is on. A missing button or
    // an index out of range reads as off.
    return o >= 0 && o < kOptions && LiveElement(optionButtons[o]) && optionButtons[o]->ImageIndex() == 1 ? 1 : 0;
}

void CSoundFxDlg::SetOption(int32_t o, uint8_t on)
{
    if (o >= 0 && o < kOptions) ShowState(optionButtons[o], on ? 1 : 0);
}

void CSoundFxDlg::ReadSoundFx(CSoundFxData &record) const
{
    // Assigned, not combined, so flags from an earlier use of the record do not survive; the
    // favourites pass in records that were filled before.
    record.flags = CSoundFxData::kCurrentFormat;
    record.category = category;
    if (category == CSoundFxData::kCategoryCD) record.flags |= CSoundFxData::kCDTrack;
    else if (IsWaveCategory(category)) record.flags |= CSoundFxData::kWaveFile;
    const long row = soundList ? soundList->SelectedPosition() : -1;
    if (row >= 0) {
        if (IsWaveCategory(category)) {
            CFileSp file;
            if (soundMgr && soundMgr->GetFile(soundList->SelectedIndex(), &file) == kNoErr) record.SetFile(file);
        } else if (category == CSoundFxData::kCategoryCD) {
            // Rows count from 0 and tracks from 1: the first row gives track 1. ShowSoundFx
            // subtracts the 1 again.
            record.cdTrack = int32_t(row + 1);
        }
        record.flags |= CSoundFxData::kSoundSet;
    }
    bool anyOption = false;
    for (int32_t o = 0; o < kOptions; ++o)
        if (OptionOn(o)) {
            record.flags |= kOptionFlags[o];
            anyOption = true;
        }
    // An option alone marks the record as set, even with no row selected. Without this,
    // WrittenSound would replace it with the empty sound and the slides would lose the option.
    if (anyOption) record.flags |= CSoundFxData::kSoundSet;
}

long CSoundFxDlg::ShowSoundFx(const CSoundFxData &record)
{
    // A record whose category no button has shows as no sound.
    const long c = record.category >= 0 && record.category < kCategories ? record.category : CSoundFxData::kCategoryNone;
    // Comes before any highlighting because it may delete the list and build another.
    SelectCategory(c);
    if (soundList) {
        // Kept when the category stayed: a row the record does not name must not stay lit.
        soundList->Highlight(-1);
        CCDController *cd = soundMgr ? soundMgr->CD() : nullptr;
        // The disc in the drive may not be the one the record was made with. A record for track 14
        // on a disc of 12 audio tracks lights no row.
        if ((record.flags & CSoundFxData::kCDTrack) && cd && cd->HasAudioTracks() &&
            cd->AudioTrackCount() >= record.cdTrack) {
            soundList->Highlight(record.cdTrack - 1);
        } else if ((record.flags & CSoundFxData::kWaveFile) && soundMgr) {
            CFileSp file;
            record.GetFile(&file, GetSavedFile());
            soundList->Highlight(soundMgr->FindCell(file));
        }
        if (LiveElement(listContainer)) listContainer->Invalidated(0);
    }
    // The options are shown even when no list could be built, since they do not depend on it.
    for (int32_t o = 0; o < kOptions; ++o) SetOption(o, (record.flags & kOptionFlags[o]) ? 1 : 0);
    return kNoErr;
}

// ---- applying and undo

CSoundFxData CSoundFxDlg::WrittenSound() const
{
    // A record not marked as set still carries its category; the slides then get the plain empty
    // sound instead. Apply and RedoSound both go through here, so both write the same value.
    return (appliedSound.flags & CSoundFxData::kSoundSet) ? appliedSound : NoSound();
}

void CSoundFxDlg::WriteIntoSlides(const CSoundFxData &sound)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    const long current = strip->CurrentIndex();
    for (long i = 0; i < strip->SlotCount(); ++i) {
        CSeqElement *slide = strip->SlideAt(i);
        // The current slide is included even when it is not selected. RecordUndo must use this
        // same test, or a slide could be changed without a record to undo it.
        if (slide && (slide->selectionState == CSeqElement::kSelected || i == current)) slide->SetSoundFx(sound);
    }
    if (strip->LastUsedIndex() > 0) strip->changed = 1;
}

// Has to run before WriteIntoSlides, while the slides still hold their old sounds. Each record
// pairs one slide with its former sound; a record that cannot be allocated is left out, and that
// slide then keeps the new sound on undo.
void CSoundFxDlg::RecordUndo()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    const long current = strip->CurrentIndex();
    for (long i = 0; i < strip->SlotCount(); ++i) {
        CSeqElement *slide = strip->SlideAt(i);
        if (!slide || (slide->selectionState != CSeqElement::kSelected && i != current)) continue;
        CSoundFxData before;
        slide->GetSoundFx(before);
        auto record = std::unique_ptr<CUndoSoundData>(new (std::nothrow) CUndoSoundData(before, slide));
        if (record) undoRecords.push_back(std::move(record));
    }
}

void CSoundFxDlg::Apply()
{
    undoRecords.clear();
    if (CUndoData *record = UndoRecord()) {
        // The step is installed before the new records are made, because replacing a step can run
        // the old discard procedure, which empties undoRecords. In the other order it would drop
        // the records of this very change.
        SetUndoStep(*record, kUndoSound, UndoSound, DiscardSoundUndo);
        record->data[0] = reinterpret_cast<intptr_t>(this);
        record->canUndo = 1;
        record->canRedo = 0;
    }
    RecordUndo();
    CSoundFxData read;
    ReadSoundFx(read);
    // Kept so that redo can write the same sound later, whatever the controls show by then.
    appliedSound = read;
    WriteIntoSlides(WrittenSound());
}

namespace {

CSoundFxDlg *OwnerOf(CUndoData *record)
{
    auto *owner = record ? reinterpret_cast<CSoundFxDlg *>(record->data[0]) : nullptr;
    // The stored pointer is only compared with the current dialog, not followed, so a step that
    // outlived its dialog gives null and its procedures do nothing.
    return owner && owner == SoundFxDialog() ? owner : nullptr;
}

// Turns the one step round after an undo or a redo. Undo passes RedoSound with canUndo 0, which
// makes canRedo 1; redo passes UndoSound with 1.
void Rearm(CUndoData *record, CSoundFxDlg *owner, CUndoData::Proc perform, uint8_t canUndo)
{
    // The records must outlive the new step: no discard runs.
    record->discard = nullptr;
    SetUndoStep(*record, kUndoSound, perform, CSoundFxDlg::DiscardSoundUndo);
    record->data[0] = reinterpret_cast<intptr_t>(owner);
    record->canUndo = canUndo;
    record->canRedo = canUndo ? 0 : 1;
}

} // namespace

void CSoundFxDlg::UndoSound(CUndoData *record)
{
    CSoundFxDlg *owner = OwnerOf(record);
    if (!owner) return;
    for (const auto &r : owner->undoRecords)
        if (SlideInSequence(r->slide)) r->slide->SetSoundFx(r->oldSound);
    owner->ShowCurrentSlide();
    Rearm(record, owner, RedoSound, 0);
    // PreviewRule reads the controls, so it must follow ShowCurrentSlide; otherwise the sound just
    // undone would be played.
    owner->PreviewRule();
}

void CSoundFxDlg::RedoSound(CUndoData *record)
{
    CSoundFxDlg *owner = OwnerOf(record);
    if (!owner) return;
    // What the change wrote, so that undo and redo move between exactly two states.
    const CSoundFxData sound = owner->WrittenSound();
    // Goes by the recorded slides and not by today's selection, which may have changed since
    // Apply.
    for (const auto &r : owner->undoRecords)
        if (SlideInSequence(r->slide)) r->slide->SetSoundFx(sound);
    owner->ShowCurrentSlide();
    Rearm(record, owner, UndoSound, 1);
    owner->PreviewRule();
}

// Empties the records once their step is given up. Rearm removes this procedure first, because
// there the records are still needed.
void CSoundFxDlg::DiscardSoundUndo(CUndoData *record)
{
    if (CSoundFxDlg *owner = OwnerOf(record)) owner->undoRecords.clear();
}

// ---- preview and favourites

void CSoundFxDlg::PreviewRule()
{
    if (!previewOn || !Shown() || category == CSoundFxData::kCategoryNone || !soundMgr) return;
    CSoundFxData fresh;
    ReadSoundFx(fresh);
    soundMgr->Play(fresh, 1);
}

// previewKind decides which of the two outputs is faded, over one second. It is reset even without
// a manager, so a second call does nothing.
void CSoundFxDlg::StopPreview()
{
    if (soundMgr) {
        if (previewKind == kCDPreview) soundMgr->FadeOutCD(kPreviewFadeSeconds);
        else if (previewKind == kWavePreview) soundMgr->FadeOutWave(kPreviewFadeSeconds);
    }
    previewKind = kNoPreview;
}

void CSoundFxDlg::StoreFavourite(long i)
{
    // An index without a favourite gives null, and then neither the marked dot nor any record
    // changes.
    CSoundFxData *favourite = FavouriteSound(i);
    if (!favourite) return;
    if (favourites) favourites->SetCurrent(i);
    // Writes straight into the stored favourite, replacing its flags and category. The slides are
    // not touched by storing.
    ReadSoundFx(*favourite);
    PreviewRule();
}
