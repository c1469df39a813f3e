/*
 * Holds the program's one pointer mode and drives the panel that shows and changes it. The key
 * functions hand over to the registered panel if there is one, and otherwise change the same
 * shared state themselves. Presses and heartbeats reach static handlers, which recover the panel
 * from user-data slot 0 of the element and forward to it. Init has to find and hook the strip
 * first; the button column is built later, by the first key or press that needs it. Each mode
 * change made here raises a flag that TakePointerModeChanged reads and lowers.
 */
#include "collect/CSortRoomRightPanel.h"

#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"

int32_t SeqPointerMode = kPointerStandard;

namespace {

uint8_t g_modeChanged = 0;
// Set while Space has switched to the standard mode away from another one, which it remembers.
uint8_t g_toggled = 0;
// Means something only while g_toggled is set; the next toggle from the unset state overwrites it.
int32_t g_remembered = kPointerStandard;
// Not owned. The panel's destructor clears it, after which the key functions work without a panel.
CSortRoomRightPanel *g_panel = nullptr;

// The order is the button index: 0 to 8 match kStandard to kGroup. The separators at 9 to 11 are
// hooked and faded like the others, but a press on one falls to the default case.
const char *const kButtonNames[CSortRoomRightPanel::kButtons] = {
    "standardColor", "allColor", "noneColor", "inverseColor", "addColor", "subtractColor", "deleteColor",
    "sequenceColor", "groupColor", "separator1Color", "separator2Color", "separator3Color"};

// The strip's mode band and the standard button's own band (both ends inclusive).
constexpr int32_t kModeBandTop = 64, kModeBandBottom = 87;
constexpr int32_t kStandardBandTop = 44, kStandardBandBottom = 67;

// Gives null for a null, dead or unhooked element and for a panel no longer valid; the handlers
// then do nothing. Liveness is asked before the user data is read.
CSortRoomRightPanel *PanelOf(const CElement *element)
{
    if (!element || !CElement::IsLive(element)) return nullptr;
    auto *panel = reinterpret_cast<CSortRoomRightPanel *>(element->UserData(0));
    return panel && panel->IsValid() ? panel : nullptr;
}

void Hook(CElement *element, CSortRoomRightPanel *panel)
{
    element->SetUserData(0, reinterpret_cast<intptr_t>(panel));
}

void ClearInShowMarks()
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->MarkPebblesInShow(0, 0);
}

// Leaving mode 4 in any way lets go of the pebbles it marked.
void LeavingAddToShow()
{
    // Tests the mode being left, so it has to run before SeqPointerMode is overwritten.
    if (SeqPointerMode == kPointerAddToShow) ClearInShowMarks();
}

// 3 gives 4 and 4 gives 0; a value outside the range, such as -1 or 7, also lands on 0.
int32_t Following(int32_t mode) { return mode >= kPointerAddToShow || mode < 0 ? kPointerStandard : mode + 1; }

long OnStrip(CElement *strip, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CSortRoomRightPanel *panel = PanelOf(strip);
    return panel ? panel->StripClick(taken, local) : kNoErr;
}

long OnButton(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CSortRoomRightPanel *panel = PanelOf(button);
    return panel ? panel->ButtonClick(button, taken, local) : kNoErr;
}

long OnPavementBeat(CElement *pavement, C2iVector local)
{
    CSortRoomRightPanel *panel = PanelOf(pavement);
    return panel ? panel->PavementHeartbeat(local) : kNoErr;
}

long OnStripBeat(CElement *strip, C2iVector local)
{
    CSortRoomRightPanel *panel = PanelOf(strip);
    return panel ? panel->StripHeartbeat(local) : kNoErr;
}

long OnButtonBeat(CElement *button, C2iVector local)
{
    CSortRoomRightPanel *panel = PanelOf(button);
    // Slot 1 carries the index BuildExpanded gave the button, which picks its fade and highlight
    // entries.
    return panel ? panel->ButtonHeartbeat(long(button->UserData(1)), local) : kNoErr;
}

long OnPanelBeat(CElement *, C2iVector) { return kNoErr; }

} // namespace

uint8_t TakePointerModeChanged()
{
    // Several changes between two calls are reported as one.
    const uint8_t was = g_modeChanged;
    g_modeChanged = 0;
    return was;
}

CSortRoomRightPanel *SelectionPanel() { return g_panel; }
void SetSelectionPanel(CSortRoomRightPanel *panel) { g_panel = panel; }

long NextPointerMode()
{
    // A registered panel does the whole step, texts and lighting included; the lines below make
    // only the change of state.
    if (g_panel) return g_panel->NextMode();
    LeavingAddToShow();
    g_toggled = 0;
    g_remembered = kPointerStandard;
    SeqPointerMode = Following(SeqPointerMode);
    g_modeChanged = 1;
    return kNoErr;
}

long TogglePointerMode()
{
    if (g_panel) return g_panel->ToggleMode();
    LeavingAddToShow();
    int32_t mode = kPointerStandard;
    // From mode 2 the first toggle stores 2 and sets 0, and the second brings 2 back. From mode 0
    // both leave 0.
    if (g_toggled) mode = g_remembered;
    else g_remembered = SeqPointerMode;
    g_toggled = !g_toggled;
    SeqPointerMode = mode;
    g_modeChanged = 1;
    return kNoErr;
}

void ResetPointerMode()
{
    SeqPointerMode = kPointerStandard;
    g_toggled = 0;
    g_remembered = kPointerStandard;
    g_modeChanged = 1;
}

// Modes and buttons are numbered differently: mode 1 is button 4 and mode 4 is button 7. A mode
// out of range gives the standard button, so the result can always index buttons_.
long CSortRoomRightPanel::ButtonOfMode(int32_t mode)
{
    static const long buttons[5] = {kStandard, kAdd, kSubtract, kDelete, kSequence};
    return mode >= 0 && mode <= kPointerAddToShow ? buttons[mode] : kStandard;
}

CSortRoomRightPanel::CSortRoomRightPanel() { valid = 1; }

CSortRoomRightPanel::~CSortRoomRightPanel()
{
    auto unhook = [this](CElement *e) {
        // The elements can outlive the panel, so its pointer and handlers must come off. One that
        // is dead already, or whose slot 0 holds another panel, is left alone.
        if (!e || !CElement::IsLive(e) || e->UserData(0) != reinterpret_cast<intptr_t>(this)) return;
        e->SetUserData(0, 0);
        e->SetButtonHandler(nullptr);
        e->SetHeartbeatHandler(nullptr);
    };
    for (CImElement *button : buttons_) unhook(button);
    unhook(pavement_);
    unhook(strip_);
    unhook(container_);
    if (g_panel == this) g_panel = nullptr;
}

// Run on a step or a press, so that the next toggle remembers the mode then in use instead of
// returning to an older one.
void CSortRoomRightPanel::ForgetToggle()
{
    g_toggled = 0;
    g_remembered = kPointerStandard;
}

// Elements are hooked as they are found, so a failure part-way leaves some hooked until the
// destructor releases them. The panel is not registered here; SetSelectionPanel does that.
long CSortRoomRightPanel::Init(CElement *container, uint8_t show)
{
    if (!container) return kErrMemory;
    CResourceEnv *env = nullptr;
    if (long err = container->LastSetupResEnv(env)) return err;
    if (!container->Descendency()) return kErrNothing;
    container_ = container;
    SeqPointerMode = kPointerStandard;
    g_modeChanged = 1;

    CElement *parent = container->Parent();
    // The pavement is looked up from the container's parent, the other elements from the container
    // or below it.
    pavement_ = parent ? parent->FindByPathName("selectPavement") : nullptr;
    if (!pavement_) return kErrNotFound;
    Hook(pavement_, this);
    pavement_->SetHeartbeatHandler(OnPavementBeat);
    strip_ = dynamic_cast<CImElement *>(container->FindByPathName("selectColor"));
    if (!strip_ || !TextOf(strip_)) return kErrNotFound;
    Hook(strip_, this);
    strip_->SetButtonHandler(OnStrip);
    strip_->SetHeartbeatHandler(OnStripBeat);
    pointerIcon_ = strip_->FindByPathName("singlePointer");
    glass_ = dynamic_cast<CImElement *>(container->FindByPathName("selectGlass"));
    label_ = glass_ ? glass_->FindByPathName("selectLabel") : nullptr;
    expanded_ = container->FindByPathName("rightPanelExpandedContainer");
    if (!pointerIcon_ || !glass_ || !label_ || !expanded_) return kErrNotFound;
    Hook(container_, this);
    container_->SetHeartbeatHandler(OnPanelBeat);
    // Brings the glass, text, icon and label into line with the opacity the strip already has.
    ShowLook(strip_->ImOpacity());
    if (show == 1) container->Show(1);
    return kNoErr;
}

long CSortRoomRightPanel::BuildExpanded()
{
    if (!expanded_) return kErrMemory;
    if (expanded_->Descendency()) return kNoErr;
    expanded_->ConstructDescendents(1, 1);
    CElSystem *system = expanded_->Descendency();
    if (!system) return kErrMemory;
    // All twelve are found before the first is stored or hooked, so a missing name leaves buttons_
    // as it was.
    CImElement *buttons[kButtons] = {};
    for (long k = 0; k < kButtons; ++k)
        if (!(buttons[k] = dynamic_cast<CImElement *>(system->FindByName(kButtonNames[k])))) return kErrNotFound;
    for (long k = 0; k < kButtons; ++k) {
        buttons_[k] = buttons[k];
        Hook(buttons[k], this);
        buttons[k]->SetUserData(1, k);
        buttons[k]->SetButtonHandler(OnButton);
        buttons[k]->SetHeartbeatHandler(OnButtonBeat);
        buttonFades_[k] = CFade();
        // A button's text fades with its face.
        SetButtonOpacity(buttons[k], buttons[k]->ImOpacity(), 0);
        highlight_[k] = 0;
    }
    // The current mode's button (the standard one unless a press on the strip stepped the mode before
    // the column was first needed) is lit and stays lit.
    const long current = ButtonOfMode(SeqPointerMode);
    highlight_[current] = 1;
    SetButtonOpacity(buttons_[current], 1.0f, 0);
    // Set last, because SetMode, LightModeButton, TellStrip and StripClick take this flag as leave
    // to use the column.
    expandedBuilt_ = 1;
    return kNoErr;
}

bool CSortRoomRightPanel::Expanded() const { return expanded_ && expanded_->Visible(); }

void CSortRoomRightPanel::SetMode(int32_t mode)
{
    SeqPointerMode = mode;
    g_modeChanged = 1;
    // A set entry keeps its button from fading in ButtonHeartbeat, so the old mode's entry has to
    // go before the new one is set.
    for (long k = 0; k < kModeButtons; ++k) highlight_[k] = 0;
    highlight_[ButtonOfMode(mode)] = 1;
    // The strip borrows its text from the mode's button, so the text cannot follow the mode until
    // the column is built.
    if (expandedBuilt_)
        if (CTxElement *strip = TextOf(strip_); strip && TextOf(buttons_[ButtonOfMode(mode)]))
            strip->SetText(TextOf(buttons_[ButtonOfMode(mode)])->TxText(), 0);
}

void CSortRoomRightPanel::TellStrip(int32_t)
{
    // Comes after SetMode, which has already put the new text in; the mode argument is not used.
    if (CTxElement *strip = TextOf(strip_); strip && expandedBuilt_) strip->TxChanged(1, 1, 1);
}

void CSortRoomRightPanel::LightModeButton(int32_t mode)
{
    // Only the new button is touched. The old one fades in its own heartbeats, its highlight entry
    // being cleared.
    if (expandedBuilt_) SetButtonOpacity(buttons_[ButtonOfMode(mode)], 1.0f, 1);
}

long CSortRoomRightPanel::NextMode()
{
    LeavingAddToShow();
    // Built before SetMode, which needs the column's buttons for the strip's text.
    BuildExpanded();
    ForgetToggle();
    const int32_t mode = Following(SeqPointerMode);
    SetMode(mode);
    LightModeButton(mode);
    TellStrip(mode);
    return kNoErr;
}

long CSortRoomRightPanel::ToggleMode()
{
    // Unlike NextMode this does not call ForgetToggle, since the remembered mode is what it works
    // from.
    LeavingAddToShow();
    BuildExpanded();
    int32_t mode = kPointerStandard;
    if (g_toggled) mode = g_remembered;
    else g_remembered = SeqPointerMode;
    g_toggled = !g_toggled;
    SetMode(mode);
    LightModeButton(mode);
    TellStrip(mode);
    return kNoErr;
}

long CSortRoomRightPanel::StripClick(CElement **taken, C2iVector local)
{
    // A press on a strip that is not fully lit is neither taken nor acted on.
    if (!strip_ || strip_->ImOpacity() < 0.99f) return kNoErr;
    if (taken) *taken = strip_;
    const bool opaque = strip_->TestOpacity(local, 255);
    if (opaque) BuildExpanded();
    ForgetToggle();
    LeavingAddToShow();
    // A press at y 64 to 87 steps the mode and leaves the column closed, even where the strip's
    // pixel is not opaque. Elsewhere only an opaque pixel opens the column.
    if (local.y >= kModeBandTop && local.y <= kModeBandBottom) {
        const int32_t mode = Following(SeqPointerMode);
        SetMode(mode);
        LightModeButton(mode);
        TellStrip(mode);
        return kNoErr;
    }
    if (!opaque || !expandedBuilt_) return kNoErr;
    CPlatform::FlushQueue();
    // Strip and column take each other's place; the standard button's press swaps them back.
    strip_->Hide(0);
    expanded_->Show(0);
    container_->Invalidated(1);
    return kNoErr;
}

long CSortRoomRightPanel::ButtonClick(CElement *button, CElement **taken, C2iVector local)
{
    if (taken) *taken = button;
    ForgetToggle();
    LeavingAddToShow();
    const long index = long(button->UserData(1));
    CPebbleSysOps *ops = PebbleOps();
    auto choose = [&](int32_t mode) {
        // Choosing the mode already in use raises no change flag and leaves the text alone.
        if (SeqPointerMode == mode) return;
        SetMode(mode);
        TellStrip(mode);
    };
    switch (index) {
    case kStandard:
        // The standard button has two uses: y 50 chooses mode 0, while y 30 or 80 closes the
        // column and brings back the strip.
        if (local.y >= kStandardBandTop && local.y <= kStandardBandBottom) {
            choose(kPointerStandard);
        } else {
            strip_->Show(0);
            expanded_->Hide(0);
            container_->Invalidated(1);
        }
        break;
    case kAll:
        if (ops) ops->SelectAll(1);
        break;
    case kNone:
        if (ops) ops->SelectAll(0);
        break;
    case kInverse:
        if (ops) ops->InvertSelection();
        break;
    case kAdd: choose(kPointerAdd); break;
    case kSubtract: choose(kPointerSubtract); break;
    case kDelete: choose(kPointerDelete); break;
    case kSequence: choose(kPointerAddToShow); break;
    case kGroup:
        if (ops) ops->PileUpPebbles(1, 1);
        break;
    default: break;
    }
    return kNoErr;
}

// ---- lighting and fading

void CSortRoomRightPanel::ShowLook(float o)
{
    // The strip's opacity is the state the heartbeats read back; the rest follows it. With o at
    // 0.8 strip and glass get 0.8, and text, icon and label 0.4.
    if (strip_) strip_->SetImOpacity(o, 0);
    if (glass_) glass_->SetImOpacity(o, 0);
    SetOpacity(TextOf(strip_), o / 2, 0);
    SetOpacity(pointerIcon_, o / 2, 0);
    SetOpacity(label_, o / 2, 0);
    if (container_) container_->Invalidated(1);
}

long CSortRoomRightPanel::PavementHeartbeat(C2iVector local)
{
    if (!strip_ || !PointerInside(pavement_, local)) return kNoErr;
    // The pavement only lights the strip; the fading is left to StripHeartbeat.
    if (strip_->ImOpacity() < 1.0f && !PanelCoveredBySelection(pavement_)) ShowLook(1.0f);
    return kNoErr;
}

long CSortRoomRightPanel::StripHeartbeat(C2iVector local)
{
    if (!strip_) return kNoErr;
    const float o = strip_->ImOpacity();
    const bool inside = PointerInside(strip_, local);
    const bool covered = PanelCoveredBySelection(pavement_);
    if (inside && !Expanded() && !covered && o != 1.0f) ShowLook(1.0f);
    // With the column open, the main menu closed and CanActivate(0) true, the strip keeps its
    // opacity instead of fading.
    if (!MainMenuOpen() && Expanded() && CAppl::CanActivate(0)) return kNoErr;
    // Lighting needs the pointer inside and nothing covering, fading the opposite, so the two
    // never happen in one beat and o is still current here.
    if (o > 0.0f && (!inside || covered)) ShowLook(stripFade_.Next(o, kPanelFadeRate));
    return kNoErr;
}

long CSortRoomRightPanel::ButtonHeartbeat(long index, C2iVector local)
{
    CImElement *button = ExpandedButton(index);
    // Null for an index out of range or a column not yet built.
    if (!button) return kNoErr;
    const float o = button->ImOpacity();
    if (PointerInside(button, local)) {
        if (o < 1.0f) SetButtonOpacity(button, 1.0f, 1);
    } else if (o > 0.0f && !highlight_[index]) {
        // Each button has its own fade, so they can be at different stages; the current mode's
        // button never gets here.
        SetButtonOpacity(button, buttonFades_[index].Next(o, kPanelFadeRate), 1);
    }
    return kNoErr;
}
