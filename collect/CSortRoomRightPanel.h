// The seq room's selection panel and the pointer mode it holds, which decides what a click on a pebble
// does: 0 standard, 1 add to the selection, 2 subtract from it, 3 delete the pebble, 4 add it to the show.
// Collapsed, a strip names the mode (a press on its mode band steps it); expanded, a column of buttons
// for the five modes, select all, none, invert, and pile up. Tab steps the modes, Space toggles between the
// standard mode and the one in use before it. It lights and fades as the sort panel does.
#pragma once

#include "collect/PanelFading.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CImElement;

enum : int32_t { kPointerStandard = 0, kPointerAdd = 1, kPointerSubtract = 2, kPointerDelete = 3, kPointerAddToShow = 4 };

// The pointer mode, one for the program; 0 at start-up.
extern int32_t SeqPointerMode;
// Raised on every mode change; the seq room's heartbeat lowers it (and gets whether it was raised).
uint8_t TakePointerModeChanged();
// The modes the keys step: 0, 1, 2, 3, 4, 0; and standard and back. Each 0.
long NextPointerMode();
long TogglePointerMode();
// The room set-up's reset: the standard mode, nothing remembered.
void ResetPointerMode();

class CSortRoomRightPanel : public CBaseObject {
public:
    enum : long { kButtons = 12, kModeButtons = 9 };
    enum : long {
        kStandard = 0, kAll = 1, kNone = 2, kInverse = 3, kAdd = 4, kSubtract = 5, kDelete = 6, kSequence = 7,
        kGroup = 8,
    };

    CSortRoomRightPanel();
    ~CSortRoomRightPanel() override;
    CSortRoomRightPanel(const CSortRoomRightPanel &) = delete;
    CSortRoomRightPanel &operator=(const CSortRoomRightPanel &) = delete;

    // Finds the elements, hooks them and sets the standard mode. 0, 9 for a null container, the resource
    // environment's code, 6 without descendents, 14 for the first missing element.
    long Init(CElement *container, uint8_t show);
    // On first need: the expanded column from the resources. 0, 9 or 14.
    long BuildExpanded();
    long NextMode();
    long ToggleMode();

    long StripClick(CElement **taken, C2iVector local);
    long ButtonClick(CElement *button, CElement **taken, C2iVector local);
    long PavementHeartbeat(C2iVector local);
    long StripHeartbeat(C2iVector local);
    long ButtonHeartbeat(long index, C2iVector local);

    bool Expanded() const;
    bool ExpandedBuilt() const { return expandedBuilt_ != 0; }
    uint8_t Highlighted(long index) const { return index >= 0 && index < kButtons ? highlight_[index] : 0; }
    CElement *Container() const { return container_; }
    CElement *Pavement() const { return pavement_; }
    CImElement *Strip() const { return strip_; }
    CImElement *ExpandedButton(long index) const { return index >= 0 && index < kButtons ? buttons_[index] : nullptr; }
    CElement *ExpandedContainer() const { return expanded_; }
    // The button of a mode (0 .. 4), by index.
    static long ButtonOfMode(int32_t mode);

private:
    // The common part of every mode change.
    void SetMode(int32_t mode);
    // The mode's button's text into the strip, told at once.
    void TellStrip(int32_t mode);
    void LightModeButton(int32_t mode);
    void ShowLook(float o);
    void ForgetToggle();

    CElement *container_ = nullptr;
    CElement *pavement_ = nullptr;
    CImElement *strip_ = nullptr;
    CElement *pointerIcon_ = nullptr;
    CImElement *glass_ = nullptr;
    CElement *label_ = nullptr;
    CElement *expanded_ = nullptr;
    uint8_t expandedBuilt_ = 0;
    CImElement *buttons_[kButtons] = {};
    uint8_t highlight_[kButtons] = {};
    CFade stripFade_;
    CFade buttonFades_[kButtons];
};

// The seq room's selection panel, or null.
CSortRoomRightPanel *SelectionPanel();
void SetSelectionPanel(CSortRoomRightPanel *panel);
