// The filmstrip edit menu: selecting, copying and pasting slides, deleting the selection, flipping and
// rotating pictures, the show's delays (with a slider inside the menu), loop and click to advance.
//
// It works on the sequence strip's slide table; a slide counts as selected in selection state 2. The
// slide copied last is held as a copy of its own, so it never outlives the slide it came from. Every
// effect that changes the show marks the show changed.
#pragma once

#include "shell/kit/CPopUpMenu.h"

#include <memory>

class CSeqElement;

class CEditMenu : public CPopUpMenu {
public:
    // Items of the menu and its sub-menus.
    enum : long {
        kSelectItem = 0, kCopyItem = 2, kPasteItem = 3, kFlipItem = 5, kRotateItem = 6, kSettingsItem = 8,
        kShortcutsItem = 10,
        kLoopItem = 0, kClickItem = 2, kNoDelayItem = 3, kDelayLabelItem = 8, kSliderItem = 9,
    };
    enum : long { kPasteNothing = 0, kPasteSlide = 1, kPasteSound = 2, kPasteTransition = 3 };

    CEditMenu(CResourceEnv *env, CElement *owner, long priority);
    ~CEditMenu() override;

    // Closing always goes through; an opening while a dialog panel is open is refused with a beep.
    void SetOpen(uint8_t open, uint8_t force) override;
    // The user's open or close: both refused with a beep while a dialog panel is open.
    void UserSetOpen(uint8_t open);

    long BuildSubMenu(CPopUpMenu *&out, CResourceEnv *env, CElement *owner, long priority, const char *setName,
                      const char *hotKeySetName, long verticalOffset, long entryCount);
    void RefreshPasteItems(long mode);
    long Paste();
    long QueuePaste();
    long CopySingleSelection();
    // One step of the knob after the pointer while a button is down; with stopOutside only while the
    // pointer is over the slider row.
    void TrackSlider(uint8_t stopOutside);

    // The effects, as the item callbacks and deferred calls run them.
    void SelectAll();
    void InvertSelection();
    void DeleteSelectedNow();
    void Copy(long mode);
    void FlipOrRotate(long which);
    void ToggleLoop();
    void ClickToAdvance();
    void SetFixedDelay(long item);
    void ApplySliderDelay();
    // Seconds the knob stands for, whole seconds.
    long KnobSeconds() const;
    const CSeqElement *PasteSource() const { return pasteSource.get(); }

    CPopUpMenu *selectMenu = nullptr;
    CPopUpMenu *copyMenu = nullptr;
    CPopUpMenu *flipMenu = nullptr;
    CPopUpMenu *rotateMenu = nullptr;
    CPopUpMenu *settingsMenu = nullptr;
    CElement *sliderRow = nullptr;
    CImElement *delaySlider = nullptr;
    CImElement *sliderKnob = nullptr;
    long sliderRange = 60;
    long labelledKnobPosition = 0;
    float pixelsPerSecond = 0.0f;
    CiRect sliderRect;
    std::unique_ptr<CSeqElement> pasteSource;
    long pasteMode = kPasteNothing;
    long delayChoice = -1;
    // A press on the slider row drags the knob until the button is released.
    uint8_t sliderDragging = 0;

private:
    void SetLook(CPopUpMenu *menu);
    void SetDelay(float seconds);
};

long DeferredPaste(CCFEntryParms *parms);
long DeferredDeleteSelected(CCFEntryParms *parms);
long OnDelaySliderEnter(CElement *row);
long OnDelaySliderPress(CElement *row, CElement **taken, C2iVector pointer, const CPlatformEvent &event);
long OnDelaySliderChosen(CElement *row);
