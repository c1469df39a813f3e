/*
 * Binds a settings panel's controls to one dialog object and moves values between them and the
 * sequence strip. Init must succeed before Open does anything, and LoadFromShow supplies the strip
 * whose values Open shows. Static handlers find the object through user data 0 of the pressed
 * element and change only its own state: button flags, seconds and speed. Nothing reaches the
 * strip until Accept, while Cancel restores the snapshot Open took. Both end the nested run and go
 * through Close, which puts back the dialog mode and the Undo item.
 */
#include "effects/CSettingsDialog2.h"

#include "collect/CMainMenu.h"
#include "collect/CNanoFilmstrip.h"
#include "engine/common/CRandSeed.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/DialogPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr long kSettingsMode = 1;
// The preset each delay-mode button puts into the seconds; -1 keeps them, -2 draws them.
constexpr int32_t kKeep = -1, kDraw = -2;
// Indexed by EDelayMode, so the order must follow that enum: kWithLongDelays is 2 and gives 20
// seconds, kWithShortDelays is 3 and gives 5. A new mode needs an entry here and one in
// kDelayModeNames.
constexpr int32_t kPresets[CSettingsDialog2::kDelayModes] = {kKeep, 0, 20, 5, kDraw, 12, kKeep};

// Fails alike for a null parent, a missing path and an element of another type, and leaves out
// null in each case. Since kNoErr converts to false, Init can chain calls with || and stop at the
// first failure.
template <typename T> long Find(CElement *parent, const char *path, T *&out)
{
    out = parent ? dynamic_cast<T *>(parent->FindByPathName(path)) : nullptr;
    return out ? kNoErr : kErrNotFound;
}

C2iVector TopLeft(const CElement *e) { return C2iVector{e->Location().left, e->Location().top}; }

void MoveX(CElement *e, int32_t x) { e->SetLocation(C2iVector{x, e->Location().top}, 1); }

// The liveness test covers a menu that has been destroyed while the global pointer to it is still
// set.
void EnableUndoItem(uint8_t on)
{
    if (TheMainMenu && CPopUpMenu::IsLive(TheMainMenu)) TheMainMenu->EnableItem(TheMainMenu->Item(CMainMenu::kUndo), on);
}

double NowSeconds() { return double(CTimer::NowMicros()) / 1e6; }

} // namespace

const char *const CSettingsDialog2::kDelayModeNames[kDelayModes] = {
    "delayPerSlide", "asFastAsPossible", "withLongDelays", "withShortDelays", "randomDelays", "withMediumDelays",
    "clickToAdvance"};
const char *const CSettingsDialog2::kToggleNames[kToggles] = {"ignoreSpeed", "loopShow", "includeMac", "includeWin"};

CSettingsDialog2::CSettingsDialog2() { valid = 1; }

CSettingsDialog2::~CSettingsDialog2()
{
    // The panel outlives the dialog: its handlers then find no dialog and do nothing.
    const auto self = reinterpret_cast<intptr_t>(this);
    // User data is zeroed only while it still names this object, so a panel since bound to another
    // dialog keeps its new owner.
    auto clear = [self](CElement *e) {
        if (e && CElement::IsLive(e) && e->UserData(0) == self) e->SetUserData(0, 0);
    };
    clear(dialog);
    for (CElement *e : {jogKnob, speedKnob, okButton, cancelButton}) clear(e);
    for (CElement *e : delayModes) clear(e);
    for (CElement *e : toggles) clear(e);
    valid = 0;
}

CSettingsDialog2 *CSettingsDialog2::Of(CElement *element)
{
    // The gate for the element handlers: user data of 0, an invalid object or an Init that did not
    // finish gives null, and the handler then returns without taking the event. The pointer is
    // followed here, so the destructor has to zero it in each element that carries it.
    auto *d = element ? reinterpret_cast<CSettingsDialog2 *>(element->UserData(0)) : nullptr;
    return d && d->IsValid() && d->ready_ ? d : nullptr;
}

long CSettingsDialog2::Init(CElement *dialogElement)
{
    // Cleared first, so that a repeated Init that fails leaves the dialog unusable, not half bound
    // to old elements.
    ready_ = 0;
    if (!dialogElement) return kErrMemory;
    CResourceEnv *env = nullptr;
    if (long err = dialogElement->LastSetupResEnv(env)) return err;
    if (!dialogElement->Descendency()) return kErrNothing;
    dialog = dialogElement;
    // All lookups come before the first handler is installed. A missing element therefore returns
    // with no handler or user data of this object set by this call.
    if (Find(dialog, "frame", frame) || Find(dialog, "_strings", strings)) return kErrNotFound;
    if (Find(frame, "delayPerSlide", delayModes[kDelayPerSlide]) || Find(frame, "timeDisplay", timeDisplay) ||
        Find(frame, "leftArrow", leftArrow) || Find(frame, "rightArrow", rightArrow) || Find(frame, "pini", jogKnob) ||
        Find(frame, "pini2", speedKnob) || Find(frame, "slider", jogTrack) || Find(frame, "slider2", speedTrack))
        return kErrNotFound;
    for (int m = kAsFastAsPossible; m < kDelayModes; ++m)
        if (Find(frame, kDelayModeNames[m], delayModes[m])) return kErrNotFound;
    for (int t = 0; t < kToggles; ++t)
        if (Find(frame, kToggleNames[t], toggles[t])) return kErrNotFound;
    if (Find(frame, "turtle", turtle) || Find(frame, "rabbit", rabbit) || Find(frame, "cancel", cancelButton) ||
        Find(frame, "ok", okButton))
        return kErrNotFound;
    CElement *baseOk = dialog->FindByPathName("dialog base|ok button");
    CElement *baseCancel = dialog->FindByPathName("dialog base|cancel button");
    if (!baseOk || !baseCancel) return kErrNotFound;
    // The two stock buttons of the dialog base are hidden because this panel brings its own "ok"
    // and "cancel" in the frame.
    baseOk->Hide(0);
    baseCancel->Hide(0);

    const auto self = reinterpret_cast<intptr_t>(this);
    dialog->SetButtonHandler(ClaimPress);
    dialog->SetKeyHandler(ClaimKey);
    dialog->SetUserData(0, self);
    for (int m = 0; m < kDelayModes; ++m) {
        delayModes[m]->SetButtonHandler(OnDelayMode);
        delayModes[m]->SetUserData(0, self);
        // User data 1 carries the mode's index, which lets one handler serve all the delay
        // buttons; the toggles below do the same with theirs.
        delayModes[m]->SetUserData(1, m);
        // The starting state is taken from the picture the resource shows, image 1 meaning on, so
        // flag and picture agree from the beginning.
        delayStates_[m] = uint8_t(delayModes[m]->ImageIndex() == 1);
    }
    for (int t = 0; t < kToggles; ++t) {
        toggles[t]->SetButtonHandler(OnToggle);
        toggles[t]->SetUserData(0, self);
        toggles[t]->SetUserData(1, t);
        toggleStates_[t] = uint8_t(toggles[t]->ImageIndex() == 1);
    }
    jogKnob->SetButtonHandler(OnJog);
    speedKnob->SetButtonHandler(OnSpeed);
    okButton->SetButtonHandler(OnOk);
    cancelButton->SetButtonHandler(OnCancel);
    for (CElement *e : {jogKnob, speedKnob, okButton, cancelButton}) e->SetUserData(0, self);
    ready_ = 1;
    return kNoErr;
}

bool CSettingsDialog2::IsShown() const { return ready_ && dialog && CElement::IsLive(dialog) && dialog->Visible(); }

// A null strip is accepted: the seconds stay as they were, and Open then shows delay per slide
// with loop off. Call this before Open, which saves the seconds for Cancel.
long CSettingsDialog2::LoadFromShow(CNanoFilmstrip *fromStrip)
{
    strip = fromStrip;
    // Truncated and clamped while still a double, so an oversized delay cannot overflow the
    // integer: 7.9 becomes 7, 5000 becomes 3600 and -3 becomes 0.
    if (strip) seconds = int32_t(std::clamp(std::trunc(double(strip->delay)), 0.0, double(kMaxSeconds)));
    ShowSeconds();
    return kNoErr;
}

void CSettingsDialog2::ShowSeconds()
{
    // LoadFromShow can come here before Init has found the display; the value is then kept without
    // being shown.
    if (!timeDisplay) return;
    const char *unit = strings ? strings->ListText("_strings", 2) : nullptr;
    char text[600];
    std::snprintf(text, sizeof text, "%d %s", int(seconds), unit ? unit : "");
    timeDisplay->SetText(text, 0);
    timeDisplay->TxChanged(1, 1, 1);
}

// Flag and picture change together. Accept reads the flags and not the images, so setting a
// picture elsewhere would let the two drift apart. The mode is not range checked here.
void CSettingsDialog2::SetDelayState(int mode, uint8_t on)
{
    delayStates_[mode] = on;
    delayModes[mode]->SetImage(on ? 1 : 0, 0, 1, 1, 1);
}

void CSettingsDialog2::SetToggleState(int toggle, uint8_t on)
{
    toggleStates_[toggle] = on;
    toggles[toggle]->SetImage(on ? 1 : 0, 0, 1, 1, 1);
}

void CSettingsDialog2::LightJog(bool on)
{
    timeDisplay->SetTxOpacity(on ? 0.6f : 0.3f, 1);
    leftArrow->SetImOpacity(on ? 0.6f : 0.3f, 1);
    rightArrow->SetImOpacity(on ? 0.6f : 0.3f, 1);
    jogTrack->SetImOpacity(on ? 1.0f : 0.5f, 1);
    jogKnob->SetImOpacity(on ? 1.0f : 0.5f, 1);
}

// The two opacities add up to 1.2, so one picture brightens as the other dims. Callers pass (speed
// + 1) * 0.4: speed 0 gives rabbit 0.4 and turtle 0.8, speed 1 the reverse, and 0.5 gives 0.6 to
// both.
void CSettingsDialog2::SetSpeedOpacities(float rabbitOpacity)
{
    rabbit->SetImOpacity(rabbitOpacity, 1);
    turtle->SetImOpacity(1.2f - rabbitOpacity, 1);
}

void CSettingsDialog2::SelectDelayMode(int mode)
{
    for (int m = 0; m < kDelayModes; ++m)
        if (delayStates_[m]) SetDelayState(m, 0);
    SetDelayState(mode, 1);
    LightJog(mode == kDelayPerSlide);
}

void CSettingsDialog2::Open()
{
    if (!ready_) return;
    // Close puts this mode back, so Open must not be called again while the dialog is up: the
    // second call would save kSettingsMode as the previous mode.
    previousMode_ = DialogMode();
    SetDialogMode(kSettingsMode);
    EnableUndoItem(0);
    const bool click = strip && strip->clickToAdvance;
    // Only these two modes can be on at opening, exactly one of them, because the strip keeps a
    // click flag but not which preset was chosen.
    SetDelayState(kClickToAdvance, click ? 1 : 0);
    SetDelayState(kDelayPerSlide, click ? 0 : 1);
    LightJog(!click);
    SetToggleState(kLoopShow, strip && strip->loop == 1 ? 1 : 0);
    for (int m : {kAsFastAsPossible, kWithLongDelays, kWithShortDelays, kRandomDelays, kWithMediumDelays})
        SetDelayState(m, 0);

    // The snapshot is taken after the buttons are set from the strip but before the speed is read
    // from the first slide. Cancel thus returns the buttons to the strip's settings and the speed
    // and its knob to what they were before this opening.
    std::copy(std::begin(delayStates_), std::end(delayStates_), savedDelayStates_);
    std::copy(std::begin(toggleStates_), std::end(toggleStates_), savedToggleStates_);
    savedSeconds_ = seconds;
    savedJogKnob_ = TopLeft(jogKnob);
    savedJogRate_ = jogRate;
    savedSpeedKnob_ = TopLeft(speedKnob);
    savedSpeed_ = speed;

    // Knob and value both show the first slot's speed, so what OK gives every slide is what is shown.
    if (CSeqElement *first = strip ? strip->SlideAt(0) : nullptr)
        speed = std::clamp(first->transitionSpeed, 0.0f, 1.0f);
    // The inverse of the reading in DragSpeed, cut to whole pixels: speed 0.5 puts the knob 35
    // pixels from the track's left edge, since 71 * 0.5 is 35.5. The speed itself keeps its exact
    // value until the knob is dragged.
    MoveX(speedKnob, speedTrack->Location().left + int32_t(std::trunc(kTravel * speed)));
    SetSpeedOpacities((speed + 1.0f) * 0.4f);
    ShowSeconds();
    cancelled = 0;
    delayTouched_ = 0;
    dialog->Show(1);
}

void CSettingsDialog2::Close()
{
    EnableUndoItem(1);
    SetDialogMode(previousMode_);
    dialog->Hide(1);
}

// Ends the nested run, copies the flags and values into the strip and closes. Without a strip only
// the two player choices are kept for the caller, and the panel still closes.
void CSettingsDialog2::Accept()
{
    CAppl::StopNested();
    okButton->SetImage(0, 0, 1, 1, 1);
    if (strip) {
        strip->clickToAdvance = delayStates_[kClickToAdvance];
        // With this toggle on, one speed replaces the transition speed of each slide; with it off,
        // slides keep their own. Empty slots give null and are passed over.
        if (toggleStates_[kIgnoreSpeed])
            for (long i = 0; i < strip->SlotCount(); ++i)
                if (CSeqElement *slide = strip->SlideAt(i)) slide->transitionSpeed = speed;
        strip->loop = toggleStates_[kLoopShow];
        // Untouched delay controls leave the slides' individual delays alone, although the strip's
        // own delay below is written in either case.
        if (delayTouched_)
            for (long i = 0; i < strip->SlotCount(); ++i)
                if (CSeqElement *slide = strip->SlideAt(i)) slide->displayDelay = float(seconds);
    }
    includeMac = toggleStates_[kIncludeMac];
    includeWin = toggleStates_[kIncludeWin];
    if (strip) {
        strip->delay = float(seconds);
        strip->settingsKnown = 1;
        strip->changed = 1;
    }
    Close();
    cancelled = 0;
}

void CSettingsDialog2::Cancel()
{
    cancelButton->SetImage(0, 0, 1, 1, 1);
    CAppl::StopNested();
    Close();
    // Restored through the setters so that the pictures follow the flags. The strip needs no
    // repair, because no control writes to it before OK.
    for (int m = 0; m < kDelayModes; ++m) SetDelayState(m, savedDelayStates_[m]);
    for (int t = 0; t < kToggles; ++t) SetToggleState(t, savedToggleStates_[t]);
    seconds = savedSeconds_;
    jogKnob->SetLocation(savedJogKnob_, 1);
    jogRate = savedJogRate_;
    speedKnob->SetLocation(savedSpeedKnob_, 1);
    speed = savedSpeed_;
    ShowSeconds();
    const float t = 0.3f + 0.4f * speed;
    rabbit->SetImOpacity(t, 1);
    turtle->SetImOpacity(1.0f - t, 1);
    cancelled = 1;
}

// Runs its own polling loop until the mouse button is released. The knob acts as a rate control:
// the further it is held from the middle, the faster the seconds change. On release it returns to
// the middle and the seconds stay.
void CSettingsDialog2::Jog()
{
    const int32_t b = jogTrack->Location().left;
    const int32_t startX = jogKnob->Location().left;
    const int32_t pointerX = CPlatform::PointerLoc().x;
    CAppl::HidePointer();
    lastJogStep = NowSeconds();
    while (CPlatform::ButtonDown()) {
        // The pointer's movement since the press is added to the knob's starting place, so the
        // knob does not jump to the pointer when grabbed off its edge. The clamp keeps it on the
        // track.
        const int32_t x = std::clamp(startX + CPlatform::PointerLoc().x - pointerX, b, b + kTravel);
        if (x != jogKnob->Location().left) MoveX(jogKnob, x);
        // Runs from -0.5 at the left end to 0.5 at the right end.
        jogRate = float(x - b) / float(kTravel) - 0.5f;
        const double now = NowSeconds();
        if (now - lastJogStep > kJogStepSeconds) {
            // Each step adds -5 to 5 whole seconds. Truncation leaves a dead zone round the
            // middle: 42 pixels from the left edge gives a rate of 0.09 and adds 0, while 43
            // pixels gives 0.106 and adds 1.
            seconds = std::clamp(int32_t(std::trunc(10.0f * jogRate)) + seconds, 0, kMaxSeconds);
            ShowSeconds();
            // Set by the first step, even one that adds 0. A press released within a quarter of a
            // second does not count as choosing a delay.
            delayTouched_ = 1;
            lastJogStep = now;
        }
        CAppl::WaitForInput(CAppl::kIdleMicros);
    }
    CAppl::ShowPointer();
    // Half of 71 is cut to whole pixels, so a track starting at 100 gets its knob back at 135,
    // well inside the dead zone.
    MoveX(jogKnob, int32_t(std::trunc(b + kTravel / 2.0)));
}

// The same drag as in Jog, but the position is the value: the left end is 0, the right end 1, and
// the knob stays where it is released. The speed reaches slides only through Accept, with
// kIgnoreSpeed on.
void CSettingsDialog2::DragSpeed()
{
    const int32_t b = speedTrack->Location().left;
    const int32_t startX = speedKnob->Location().left;
    const int32_t pointerX = CPlatform::PointerLoc().x;
    CAppl::HidePointer();
    while (CPlatform::ButtonDown()) {
        const int32_t x = std::clamp(startX + CPlatform::PointerLoc().x - pointerX, b, b + kTravel);
        if (x != speedKnob->Location().left) MoveX(speedKnob, x);
        speed = float(x - b) / float(kTravel);
        SetSpeedOpacities((speed + 1.0f) * 0.4f);
        CAppl::WaitForInput(CAppl::kIdleMicros);
    }
    CAppl::ShowPointer();
}

// Presses that reach the panel itself are claimed without any action, which keeps them from
// whatever lies beneath.
long CSettingsDialog2::ClaimPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (Of(element) && taken) *taken = element;
    return kNoErr;
}

long CSettingsDialog2::ClaimKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CSettingsDialog2 *d = Of(element);
    if (!d || !d->IsShown()) return kNoErr;
    // Modal: no key reaches the rooms below. Enter is OK, Esc is Cancel.
    if (taken) *taken = element;
    // Other key messages, such as the release of Enter, are claimed as well but do nothing.
    if (key.message != kMsgKeyDown) return kNoErr;
    if (key.vk == kVkReturn) {
        FlashButton(d->okButton);
        d->Accept();
    } else if (key.vk == kVkEscape) {
        FlashButton(d->cancelButton);
        d->Cancel();
    }
    return kNoErr;
}

long CSettingsDialog2::OnDelayMode(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSettingsDialog2 *d = Of(element);
    if (!d) return kNoErr;
    if (taken) *taken = element;
    const int mode = int(element->UserData(1));
    if (mode < 0 || mode >= kDelayModes) return kNoErr;
    const int32_t preset = kPresets[mode];
    if (preset == kDraw) {
        // The low 23 bits give a fraction from 0 up to but not including 1, which becomes a whole
        // number from 1 to 10. For example, bits of 0x400000 are 0.5 and give 6 seconds.
        const uint32_t bits = NextPlacementRandom(&GlobalRandSeed()) & 0x7FFFFFu;
        d->seconds = int32_t(std::trunc(10.0 * (double(bits) / double(1u << 23)) + 1.0));
    } else if (preset != kKeep) {
        d->seconds = preset;
    }
    if (preset != kKeep) d->ShowSeconds();
    d->SelectDelayMode(mode);
    // Set for the two modes that keep the seconds as well, so OK then writes the number on display
    // into each slide.
    d->delayTouched_ = 1;
    return kNoErr;
}

long CSettingsDialog2::OnToggle(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSettingsDialog2 *d = Of(element);
    if (!d) return kNoErr;
    if (taken) *taken = element;
    const int toggle = int(element->UserData(1));
    if (toggle >= 0 && toggle < kToggles) d->SetToggleState(toggle, d->toggleStates_[toggle] ? 0 : 1);
    return kNoErr;
}

long CSettingsDialog2::OnJog(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSettingsDialog2 *d = Of(element);
    if (!d) return kNoErr;
    if (taken) *taken = element;
    // The jog works only while delay per slide is the chosen mode; in other modes the press is
    // still taken, but the seconds do not move.
    if (d->delayStates_[kDelayPerSlide]) d->Jog();
    return kNoErr;
}

long CSettingsDialog2::OnSpeed(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSettingsDialog2 *d = Of(element);
    if (!d) return kNoErr;
    if (taken) *taken = element;
    d->DragSpeed();
    return kNoErr;
}

long CSettingsDialog2::OnOk(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSettingsDialog2 *d = Of(element);
    if (!d) return kNoErr;
    if (taken) *taken = element;
    // The action depends on the result of tracking the press, so a press that ends without a true
    // result leaves the dialog open.
    if (TrackButtonPress(d->okButton)) d->Accept();
    return kNoErr;
}

long CSettingsDialog2::OnCancel(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSettingsDialog2 *d = Of(element);
    if (!d) return kNoErr;
    if (taken) *taken = element;
    if (TrackButtonPress(d->cancelButton)) d->Cancel();
    return kNoErr;
}
