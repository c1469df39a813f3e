// The in-transition dialog of the animate room: the transition that leads into the current slide and its
// speed, chosen from the installed transitions, the speed slider, the dice and the favourite dots, written
// at once into the slide before each selected slide, previewed in the previous-page panel, and undone as
// one step of the application's undo record.
//
// A slide stores the transition played from it to the next slide; that is why this dialog reads and
// writes the slide before the current one. The out-transition dialog (COutTransDlg) derives from it and
// works on the slides themselves, in the next-page panel.
#pragma once

#include "effects/CTransFav.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/ui/CElement.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCoElement;
class CFiveFavs;
class CImElement;
class CSeqElement;
class CTabCell;
class CTabScrollMenu;
class CUndoData;

// What one slide held before an apply: its transition name and speed.
class CUndoTransitionData : public CBaseObject {
public:
    CUndoTransitionData(const char *name, float speed, CSeqElement *slide);

    char oldName[CTransFav::kStoredName + 1] = {};
    float oldSpeed = 0.5f;
    CSeqElement *slide = nullptr;   // not owned: checked against the slide table before it is written
};

class CInTransDlg : public CBaseObject {
public:
    // The slider: knob position p (its left edge in the base) and speed s, p = 104 s - 2.
    static constexpr int32_t kKnobMin = -2;
    static constexpr int32_t kKnobMax = 102;
    static constexpr int32_t kRowPitch = 21;
    static constexpr long kVisibleRows = 6;
    static int32_t KnobForSpeed(float speed);
    static float SpeedForKnob(int32_t position);

    CInTransDlg();
    ~CInTransDlg() override;
    CInTransDlg(const CInTransDlg &) = delete;
    CInTransDlg &operator=(const CInTransDlg &) = delete;

    // Finds the dialog's elements, builds the list of installed transitions and installs the handlers.
    // 0, 6 without an element system, 14 for a missing element, 9 when the rows or the list cannot be made.
    long Build(CFiveFavs *favourites);

    virtual void UnmarkFavourite();
    virtual long PreviewTransition(const char *name, float speed);
    // The slide whose transition the dialog shows: the previous slide, null for the first.
    virtual CSeqElement *TargetSlide();
    virtual void RecordUndo();
    virtual void ApplyTransition(const char *name, float speed);
    virtual long Hide();
    virtual long Show();
    // Hide, then the favourite dot unmarked.
    virtual long Close();
    virtual void StoreFavourite(long index);
    virtual long FavouriteDotClick(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event);
    virtual void RefreshFromSlide();

    // 1 when the key was taken.
    uint8_t ListKey(CKeyEvent &key);
    // The common edit step: the selected row and the slider's speed written, with one undo step.
    void Commit();
    void FreeUndoRecords();
    float SliderSpeed() const;
    void PlaceKnob(float speed);
    bool Shown() const { return shown_; }

    // The element handlers' work.
    long PressDone();
    long PressDice();
    long HoverDice(C2iVector local);
    long PressSliderBase(C2iVector local);
    long PressSliderKnob();
    long PressScrollKnob();
    long PressRow(CElement *row);
    long PressPanel();

    // Undo, redo and discard of the application's undo record; each reaches its dialog through the owner.
    static void Undo(CUndoData *record);
    static void Redo(CUndoData *record);
    static void Discard(CUndoData *record);

    CElement *dialogElement = nullptr;
    CElement *okButton = nullptr;
    CElement *cancelButton = nullptr;
    CElement *mapRoom = nullptr;
    CElement *animateRoom = nullptr;
    CCoElement *listContainer = nullptr;
    CElement *listArea = nullptr;
    CElement *scrollKnob = nullptr;
    CImElement *turtle = nullptr;
    CImElement *hare = nullptr;
    CElement *sliderBase = nullptr;
    CElement *sliderKnob = nullptr;
    CImElement *doneButton = nullptr;
    CImElement *diceButton = nullptr;
    CSpoolDynTable<CTabCell *> *cells = nullptr;
    CTabScrollMenu *list = nullptr;
    CFiveFavs *favourites = nullptr;
    std::vector<std::unique_ptr<CUndoTransitionData>> undoRecords;
    // What the last apply wrote: the selected row's name and the slider's speed.
    char lastName[CTransFav::kStoredName + 1] = {};
    uint8_t hasLastName = 0;
    float lastSpeed = 0.0f;

protected:
    // The parts the out dialog does differently.
    struct Layout {
        const char *dialog;        // the dialog element in the animate room
        const char *listArea;      // the list area in the dialog
        const char *textTemplate;  // the rows' text
        const char *panel;         // the page panel the dialog previews in, and its picture element
        const char *panelPicture;
        long dialogMode;
        uint8_t placeList;         // the list moved by (2, 0) before it opens
        CElButtonProc dotOverride; // forwards dot presses to this dialog
    };
    explicit CInTransDlg(const Layout &layout);
    long ShowOnPanel();
    long HideOnPanel(bool animated = true);
    long PreviewOnPanel(const char *name, float speed);
    // The slide is one of the sequence strip's slides (a held pointer may have outlived its slide).
    static bool InSlideTable(const CSeqElement *slide);
    static void WriteTransition(CSeqElement *slide, const char *name, float speed);
    // The show counts as changed only when a slide past the first is used.
    static void MarkChangedAfterApply();

private:
    void SetSliderLook(float speed);

    Layout layout_;
    CElement *panelElement_ = nullptr;
    CElButtonProc savedPanelPress_ = nullptr;
    CElHeartbeatProc savedPanelHeartbeat_ = nullptr;
    bool shown_ = false;
};

// The in dialog while it exists, for the handlers that reach it without an element.
CInTransDlg *InTransitionDialog();
// The dialog still exists (an undo record's owner may have outlived it).
bool IsTransitionDialog(const CInTransDlg *dialog);

// Handlers shared by both dialogs: each reaches its dialog through user data 0 of its element (a list row
// through its item's context).
long TransitionDialogKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
long TransitionDiceClick(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
long TransitionDiceHover(CElement *element, C2iVector local);
long TransitionListClick(CElement *row, CElement **taken, C2iVector local, const CPlatformEvent &event);
