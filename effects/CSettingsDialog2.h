// The show settings dialog on "settings2": the delay per slide (a jog control and presets) or click to
// advance, loop, one transition speed for every slide, and which player copies a stand-alone save puts
// beside the show. Opened over the out room and run modally before a save; OK writes into the sequence
// strip, Cancel puts every control back as it was at opening.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CImElement;
class CNanoFilmstrip;
class CTxElement;

class CSettingsDialog2 : public CBaseObject {
public:
    enum EDelayMode : int {
        kDelayPerSlide, kAsFastAsPossible, kWithLongDelays, kWithShortDelays, kRandomDelays, kWithMediumDelays,
        kClickToAdvance, kDelayModes
    };
    enum EToggle : int { kIgnoreSpeed, kLoopShow, kIncludeMac, kIncludeWin, kToggles };
    // The knobs travel this many pixels from their track's left edge.
    static constexpr int32_t kTravel = 71;
    static constexpr int32_t kMaxSeconds = 3600;
    static constexpr double kJogStepSeconds = 0.25;

    CSettingsDialog2();
    ~CSettingsDialog2() override;
    CSettingsDialog2(const CSettingsDialog2 &) = delete;
    CSettingsDialog2 &operator=(const CSettingsDialog2 &) = delete;

    // Binds the panel. 0; the resource query's code; 6 an element without children; 14 a missing element.
    // The dialog is usable only after a 0.
    long Init(CElement *dialogElement);
    bool Ready() const { return ready_ != 0; }
    // Takes the strip and its delay per slide (whole seconds). 0.
    long LoadFromShow(CNanoFilmstrip *strip);
    // Sets the controls from the strip, keeps them for Cancel, and shows the dialog (dialog mode 1, the
    // main menu's Undo item off). The caller then runs the program modally; OK and Cancel end that run.
    void Open();
    // Writes the settings into the strip; when the delay was chosen in this opening every slide also gets
    // the seconds as its own delay, which is what playback uses.
    void Accept();
    void Cancel();
    bool IsShown() const;

    // Every delay-mode button off, this one on, the jog lit only for "delayPerSlide".
    void SelectDelayMode(int mode);
    void ShowSeconds();
    uint8_t DelayState(int mode) const { return delayStates_[mode]; }
    uint8_t ToggleState(int toggle) const { return toggleStates_[toggle]; }

    // What the out room reads after the modal run.
    uint8_t cancelled = 0;
    uint8_t includeMac = 0;
    uint8_t includeWin = 0;

    int32_t seconds = 2;
    float jogRate = 0.5f;
    float speed = 0.5f;
    double lastJogStep = 0.0;

    CElement *dialog = nullptr;
    CElement *frame = nullptr;
    CTxElement *timeDisplay = nullptr;
    CImElement *leftArrow = nullptr;
    CImElement *rightArrow = nullptr;
    CImElement *jogKnob = nullptr;
    CImElement *speedKnob = nullptr;
    CImElement *jogTrack = nullptr;
    CImElement *speedTrack = nullptr;
    CImElement *delayModes[kDelayModes] = {};
    CImElement *toggles[kToggles] = {};
    CImElement *turtle = nullptr;
    CImElement *rabbit = nullptr;
    CImElement *okButton = nullptr;
    CImElement *cancelButton = nullptr;
    CElement *strings = nullptr;
    CNanoFilmstrip *strip = nullptr;

    static const char *const kDelayModeNames[kDelayModes];
    static const char *const kToggleNames[kToggles];

    static long ClaimPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long ClaimKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
    static long OnDelayMode(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnToggle(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnJog(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnSpeed(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnOk(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnCancel(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);

private:
    static CSettingsDialog2 *Of(CElement *element);
    void SetDelayState(int mode, uint8_t on);
    void SetToggleState(int toggle, uint8_t on);
    void LightJog(bool on);
    void SetSpeedOpacities(float rabbitOpacity);
    void Close();
    void Jog();
    void DragSpeed();

    uint8_t ready_ = 0;
    uint8_t delayStates_[kDelayModes] = {};
    uint8_t toggleStates_[kToggles] = {};
    // What Open found, for Cancel and for the dialog mode it puts back.
    uint8_t savedDelayStates_[kDelayModes] = {};
    uint8_t savedToggleStates_[kToggles] = {};
    int32_t savedSeconds_ = 2;
    C2iVector savedJogKnob_;
    float savedJogRate_ = 0.5f;
    C2iVector savedSpeedKnob_;
    float savedSpeed_ = 0.5f;
    long previousMode_ = 0;
    // A delay-mode button or the jog was used since opening: OK then gives every slide the seconds.
    uint8_t delayTouched_ = 0;
};
