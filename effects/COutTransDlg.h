// The out-transition dialog of the animate room: the transition that leads out of the current slide into
// the next one. Everything but the slides it works on and its panel is the in dialog's: it reads and
// writes the current and selected slides themselves, and previews in the next-page panel.
#pragma once

#include "effects/CInTransDlg.h"

class COutTransDlg : public CInTransDlg {
public:
    COutTransDlg();
    ~COutTransDlg() override;

    long PreviewTransition(const char *name, float speed) override;
    // The sequence strip's current slide.
    CSeqElement *TargetSlide() override;
    void RecordUndo() override;
    void ApplyTransition(const char *name, float speed) override;
    long Hide() override;
    long Show() override;

    // Callers test this byte, not the in dialog's.
    uint8_t outValid = 0;
};

// The out dialog while it exists, for the handlers that reach it without an element.
COutTransDlg *OutTransitionDialog();
