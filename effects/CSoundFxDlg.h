// The sound effect dialog of the animate room: the sound of the selected slides and the current slide,
// chosen by category (a sound folder's waves, the show's media folder, the audio CD's tracks, or no
// sound) and list row, with the loop, continue and fade options; a speaker that previews and opens the
// mixer, dice that audition random rows, and the "sound fx" favourite dots.
//
// Every change is written into the slides at once as one step of the application's undo record; there is
// nothing to confirm. Only the last change can be undone.
#pragma once

#include "engine/common/CSoundFxData.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCoElement;
class CElement;
class CFiveFavs;
class CImElement;
class CMixerDialog;
class CSeqElement;
class CSoundMgr;
class CTabScrollMenu;
class CUndoData;

// One slide's sound from before a change, and the slide (not owned: checked against the slide table
// before it is written back).
class CUndoSoundData : public CBaseObject {
public:
    CUndoSoundData(const CSoundFxData &sound, CSeqElement *slide_) : oldSound(sound), slide(slide_) { valid = 1; }

    CSoundFxData oldSound;
    CSeqElement *slide = nullptr;
};

class CSoundFxDlg : public CBaseObject {
public:
    static constexpr int32_t kCategories = 9;
    static constexpr int32_t kOptions = 3;
    enum : int32_t { kLoop = 0, kContinue = 1, kFade = 2 };
    enum : int32_t { kNoPreview = 0, kWavePreview = 1, kCDPreview = 2 };
    static constexpr long kRowHeight = 21;
    static constexpr long kShownRows = 8;
    static constexpr int64_t kWaveRoundMs = 2000;
    static constexpr int64_t kCDRoundMs = 5000;

    CSoundFxDlg();
    ~CSoundFxDlg() override;
    CSoundFxDlg(const CSoundFxDlg &) = delete;
    CSoundFxDlg &operator=(const CSoundFxDlg &) = delete;

    // The favourite row's current dot shows plain again.
    virtual void UnmarkFavourite();
    // Favourite i becomes the controls' sound (its levels stay); its dot is marked.
    virtual void StoreFavourite(long i);
    // The dots' press while the dialog is open.
    virtual long FavouriteDotClick(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event);

    // Finds "sound fx dialog" in the animate room and its controls, installs the handlers and makes the
    // mixer. 0, 6 without an element system, 14 for a missing element.
    long Build(CFiveFavs *favouriteRow);
    // Over the current slide: dialog mode 4, the slide's sound in the controls, the dots to the dialog.
    long Open();
    // Hides the dialog and the mixer, stops the preview, back to category 5; nothing is written.
    long Close();
    long LoadFromCurrentSlide();

    // 9 for a category outside 0 .. 8 (nothing changes), else the list's code.
    long SelectCategory(long category);
    // Flags, category and (with a row highlighted) file or track from the controls; levels stay.
    void ReadSoundFx(CSoundFxData &record) const;
    long ShowSoundFx(const CSoundFxData &record);
    // The controls' sound into the selected slides and the current slide, as one undo step.
    void Apply();
    // When the preview is on, the dialog shows and a category with sounds is chosen: plays the controls.
    void PreviewRule();
    void StopPreview();

    uint8_t OptionOn(int32_t option) const;
    void SetOption(int32_t option, uint8_t on);
    bool Shown() const;

    // What the element handlers do.
    long PressCategoryButton(long category);
    long PressCategoryLabel(long category);
    long PressOptionButton(long option);
    long PressOptionLabel(long option, C2iVector local);
    long PressListRow(CElement *row);
    long DragScrollButton();
    long PressDice();
    long HoverDice(C2iVector local);
    long PressSpeaker(C2iVector local);
    long PressDone();
    // 1 when the key was taken (every key is).
    uint8_t DialogKey(CKeyEvent &key);

    static void UndoSound(CUndoData *record);
    static void RedoSound(CUndoData *record);
    static void DiscardSoundUndo(CUndoData *record);

    uint8_t touched = 0;
    int32_t previewKind = kNoPreview;
    CFiveFavs *favourites = nullptr;
    CElement *dialogElement = nullptr;
    CCoElement *listContainer = nullptr;
    CElement *okButton = nullptr;
    CElement *cancelButton = nullptr;
    CImElement *dice = nullptr;
    CElement *scrollBar = nullptr;
    CElement *scrollButton = nullptr;
    CImElement *doneButton = nullptr;
    CTabScrollMenu *soundList = nullptr;
    std::unique_ptr<CMixerDialog> mixer;
    CSoundMgr *soundMgr = nullptr;
    int32_t category = CSoundFxData::kCategoryNone;
    CImElement *categoryButtons[kCategories] = {};
    CImElement *categoryLabels[kCategories] = {};
    CImElement *optionButtons[kOptions] = {};
    CImElement *optionLabels[kOptions] = {};
    CImElement *speaker = nullptr;
    uint8_t previewOn = 0;
    std::vector<std::unique_ptr<CUndoSoundData>> undoRecords;
    // What the last Apply read from the controls.
    CSoundFxData appliedSound;

private:
    long BuildScrollList();
    void RecordUndo();
    // The sound the last change wrote: the applied sound, or no sound when it has none.
    CSoundFxData WrittenSound() const;
    void WriteIntoSlides(const CSoundFxData &sound);
    void ShowCurrentSlide();
    // Enter and Esc: the dialog goes without the close's resets.
    void HideKeepingState();
    long FillCells(long category);
};

// The dialog while it exists (the handlers without an element reach it so), or null.
CSoundFxDlg *SoundFxDialog();
// Plays a sound as a preview: its sound-set flag on, the previous sound faded when it asks for that.
long PlaySoundFxPreview(CSoundFxData &sound);
