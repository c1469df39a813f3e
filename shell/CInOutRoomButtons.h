// The in room's and the out room's panel of six big function buttons and a seventh that opens a larger
// panel (the show builder, the print preview), with the row of small buttons that replaces them, and the
// hover that lights one button at a time and fades it when the pointer leaves.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CImElement;
class CResourceEnv;
class CSSCWidget;

class CInOutRoomButtons : public CBaseObject {
public:
    static constexpr long kPanelIndex = 6;

    CInOutRoomButtons();
    ~CInOutRoomButtons() override;
    CInOutRoomButtons(const CInOutRoomButtons &) = delete;
    CInOutRoomButtons &operator=(const CInOutRoomButtons &) = delete;

    // 0; 9 no container, 6 an empty container, 14 a missing element, or the resource file's code.
    long Setup(CElement *container, long outMode, unsigned char showNow);
    void CloseActivePanel();
    // The in room's show builder panel (never shown in the out room).
    bool BuilderShown() const;
    void ShowBuilder(uint8_t shown);
    // The builder's built flag, cleared by the call: true when a build made the show since the last take.
    bool TakeBuiltFlag();
    // Every long label and big button but keep's goes to opacity 0 (6 keeps the panel button). 0.
    long ResetLabels(long keep);
    // In the in room: a selected pebble lies over small button index or under the pointer.
    unsigned char IsButtonCovered(long index);
    long AttachPebbleTable(CElement *surface);
    CElement *DetachPebbleTable();

    static long OnSscButtonClick(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnBigButtonHover(CElement *button, C2iVector local);
    static long OnSscButtonHover(CElement *button, C2iVector local);
    static long OnSmallButtonHover(CElement *label, C2iVector local);
    static long OnSmallSscButtonHover(CElement *label, C2iVector local);

    // The clock the fades run on, in seconds (monotonic, 64-bit).
    static double Now();

    uint8_t valid = 0;
    CElement *container = nullptr;
    CElement *smallRow = nullptr;
    CElement *bigRow = nullptr;
    CElement *builderContainer = nullptr;
    CImElement *smallLabels[6] = {};
    CImElement *bigButtons[6] = {};
    CImElement *longLabels[6] = {};
    CImElement *smallPanelLabel = nullptr;
    CImElement *panelButton = nullptr;
    CImElement *panelButtonLabel = nullptr;
    CResourceEnv *resources = nullptr;
    CSSCWidget *builder = nullptr;
    double fadeStarts[6] = {};
    double panelFadeStart = 0.0;
    CElement *attachedSurface = nullptr;
    long outMode = 0;

private:
    long FindElements();
    void MakeBuilder();
    bool Busy() const;
    bool OneLit() const;
    bool Covered(long index) { return attachedSurface && IsButtonCovered(index); }
    void BigHover(long index, CImElement *button, CImElement *label, double &fadeStart, C2iVector local);
    void SmallHover(long index, CImElement *small, C2iVector local);
};
