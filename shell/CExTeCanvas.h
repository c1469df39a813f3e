// The program's one in-place text editing canvas: the framework's editor without margins, whose presses
// a room may take over with a button hook.
#pragma once

#include "kelvo/ui/CTeCanvas.h"

class CExTeCanvas : public CTeCanvas {
public:
    using CButtonHook = long (*)(const CPlatformEvent &event);

    using CTeCanvas::CTeCanvas;
    ~CExTeCanvas() override = default;

    long Show(int update = 1) override;
    long HandleButtonDown(const CPlatformEvent &event) override;

    void SetButtonHook(CButtonHook hook) { buttonHook_ = hook; }
    CButtonHook ButtonHook() const { return buttonHook_; }

private:
    CButtonHook buttonHook_ = nullptr;
};
