// The page setup panel: paper size (A4, Letter, A5) and orientation, OK and Cancel, shown over the
// front canvas in a nested modal run. Its elements come from "ornaos/data/pagesetup.dat".
//
// Enter is OK and Esc is Cancel; a press outside the panel does nothing while it is up.
#pragma once

#include "kelvo/core/KelvoEvents.h"
#include "pixwell/CPrintImage.h"

class CElement;
class CImElement;

class CPageSetupPanel {
public:
    CPageSetupPanel() = default;
    CPageSetupPanel(const CPageSetupPanel &) = delete;
    CPageSetupPanel &operator=(const CPageSetupPanel &) = delete;

    // Shows the choice, runs until OK or Cancel and puts the answer into choice. 0 OK; 24 Cancel, Esc or
    // a run ended from outside; 15 no shown canvas or not the main thread; 13 resources not readable;
    // 14 an element missing.
    long Run(CPageChoice &choice);

private:
    enum Role : intptr_t { kA4, kLetter, kA5, kPortrait, kLandscape, kOk, kCancel, kRoles };

    static long OnPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnBackdropPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);

    void Act(Role role);
    void ShowChoice();

    CImElement *buttons_[kRoles] = {};
    CPageChoice choice_;
    bool answered_ = false;
    bool accepted_ = false;
};
