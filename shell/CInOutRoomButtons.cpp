/*
 * Finds the big buttons, small buttons and labels of one room's button panel inside a given
 * container and drives them by opacity. Setup stores the panel's address in the elements that get
 * handlers, and the static handlers read it back to reach the panel. Hovering goes through
 * BigHover or SmallHover, which light a button only while no other one is fully lit and no larger
 * panel is up. The seventh button opens the show builder in the in room and the print preview in
 * the out room. An attached pebble surface can cover buttons in the in room and keep them from
 * lighting.
 */
#include "shell/CInOutRoomButtons.h"

#include "effects/CSSCWidget.h"
#include "effects/CWWWDialog.h"
#include "effects/ShowBuilder.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "collect/CMainMenu.h"
#include "shell/CRoomData.h"
#include "shell/kit/ResourceHelpers.h"
#include "shell/RoomSeams.h"
#include "shell/RoomSystem.h"

#include <algorithm>
#include <string>

namespace {

// IsLive takes the bare pointer and has to come before IsValid, which is called on the element
// itself.
bool Usable(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

// The left and top edges count, the right and bottom ones do not: between 10 and 20, x may be 10
// to 19, so of two adjoining rectangles only one claims a point.
bool InsideHalfOpen(const CiRect &r, C2iVector p) { return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom; }
// Leaves out all four edges, so boxes that merely touch do not overlap: between 10 and 20, x may
// be 11 to 19.
bool InsideStrict(const CiRect &r, C2iVector p) { return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom; }

// Open means its element is up.
bool MainMenuOpen() { return TheMainMenu && TheMainMenu->MenuElement() && TheMainMenu->MenuElement()->Visible(); }

// Expects the point in the element's own coordinates. An open main menu suppresses hovering even
// when the point lies inside.
bool Hovered(const CElement *e, C2iVector local)
{
    return InsideHalfOpen(e->LocalLocation(), local) && CAppl::CanActivate(0) && !MainMenuOpen();
}

float Clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// A null parent gives the same kErrNotFound as an unknown name, and out is null in both cases.
long FindChild(CElement *parent, const std::string &name, CElement *&out)
{
    out = parent ? parent->FindByPathName(name) : nullptr;
    return out ? kNoErr : kErrNotFound;
}

// An element that exists but is not a T also counts as not found, because the cast then gives
// null.
template <typename T> long FindImage(CElement *parent, const std::string &name, T *&out)
{
    CElement *e = nullptr;
    if (long err = FindChild(parent, name, e)) return err;
    out = dynamic_cast<T *>(e);
    return out ? kNoErr : kErrNotFound;
}

// The label below an intermediate element, whose children are built first.
long FindLabel(CElement *parent, const std::string &middle, const std::string &label, CImElement *&out)
{
    CElement *step = nullptr;
    if (long err = FindChild(parent, middle, step)) return err;
    step->ConstructDescendents(1, 1);
    return FindImage(step, label, out);
}

// Reads the address that Setup put in user data slot 0; a slot holding 0 gives null, which the
// handlers check for.
CInOutRoomButtons *PanelOf(CElement *e) { return e ? reinterpret_cast<CInOutRoomButtons *>(e->UserData(0)) : nullptr; }

// Sets exactly 1, the value by which OneLit and BigHover recognise a lit button. Fading values
// reach at most 0.999, so a fading button does not pass for a lit one.
void Light(CImElement *button, CImElement *label, bool show)
{
    label->SetImOpacity(1.0f, 0);
    button->SetImOpacity(1.0f, 0);
    if (show) button->Show(0);
    button->Invalidated(1);
}

} // namespace

CInOutRoomButtons::CInOutRoomButtons() { valid = 1; }

// Takes the pebble surface out only while it hangs under this container; under another parent it
// is left alone. The builder was made with the resources, so it is deleted before them.
CInOutRoomButtons::~CInOutRoomButtons()
{
    CElement *surface = PebbleSurface();
    if (Usable(surface) && Usable(container) && surface->Parent() == container) {
        container->DestroyDescendent(surface, 0, 0);
        attachedSurface = nullptr;
    }
    delete builder;
    builder = nullptr;
    delete resources;
    resources = nullptr;
    valid = 0;
}

double CInOutRoomButtons::Now() { return double(CTimer::NowMicros()) * 1e-6; }

// The steps build on each other: the elements must be found before the builder gets its container,
// and the resources opened before the builder reads from them. The handlers are installed last,
// once every pointer they use is set. An error returns at once and leaves the earlier steps in
// place.
long CInOutRoomButtons::Setup(CElement *container_, long outMode_, unsigned char showNow)
{
    if (!container_) return kErrMemory;
    CResourceEnv *env = nullptr;
    if (long err = container_->LastSetupResEnv(env)) return err;
    container = container_;
    if (!container->Descendency()) return kErrNothing;
    outMode = outMode_ ? 1 : 0;
    if (long err = FindElements()) return err;

    if (long err = OpenResourceEnv("ornaos\\data\\", outMode ? "sscout.dat" : "sscin.dat", resources)) {
        delete resources;
        resources = nullptr;
        return err;
    }
    if (!outMode && !builder) MakeBuilder();

    // A container 800 wide shifts both rows by -100, one of 640 or less by 0. A new positioner
    // keeps the row's present top as its y offset; x is overwritten on each Setup, and SetLocation
    // then places the row again.
    float dx = container->Location().Width() > 640 ? -100.0f : 0.0f;
    for (CElement *row : {smallRow, bigRow}) {
        if (!row->Positioner()) {
            CPositioner p;
            p.offset = C2Vector{0.0f, float(row->Location().top)};
            row->SetPositioner(p);
        }
        row->Positioner()->offset.x = dx;
        row->SetLocation(C2iVector{row->Location().left, row->Location().top}, 1);
    }

    // The handlers are static, so slot 0 tells them the panel and slot 1 the button's index from 0
    // to 5. The panel button and its small label get slot 0 only, as their handlers use
    // kPanelIndex.
    for (long k = 0; k < 6; ++k) {
        for (CElement *e : {static_cast<CElement *>(bigButtons[k]), static_cast<CElement *>(longLabels[k]),
                            static_cast<CElement *>(smallLabels[k])}) {
            e->SetUserData(0, reinterpret_cast<intptr_t>(this));
            e->SetUserData(1, k);
        }
        bigButtons[k]->SetHeartbeatHandler(OnBigButtonHover);
        smallLabels[k]->SetHeartbeatHandler(OnSmallButtonHover);
        fadeStarts[k] = 0.0;
    }
    panelFadeStart = 0.0;
    panelButton->SetUserData(0, reinterpret_cast<intptr_t>(this));
    smallPanelLabel->SetUserData(0, reinterpret_cast<intptr_t>(this));
    smallPanelLabel->SetHeartbeatHandler(OnSmallSscButtonHover);
    panelButton->SetButtonHandler(OnSscButtonClick);
    panelButton->SetHeartbeatHandler(OnSscButtonHover);
    if (showNow == 1) container->Show(1);
    return kNoErr;
}

// Stops at the first element that is missing. The big buttons come before the labels because the
// long labels are looked up below them.
long CInOutRoomButtons::FindElements()
{
    if (long err = FindChild(container, "smallButtons", smallRow)) return err;
    if (long err = FindChild(container, "bigButtons", bigRow)) return err;
    for (long k = 0; k < 6; ++k)
        if (long err = FindImage(bigRow, "button" + std::to_string(k + 1), bigButtons[k])) return err;
    if (long err = FindImage(bigRow, "sscButton", panelButton)) return err;
    if (long err = FindChild(bigRow, "sscContainer", builderContainer)) return err;

    // Both spellings occur in the element names. In the out room the first button's long label is
    // "button1VerboseOut" below "button1out", and its small label is "button1minLabelOut" below
    // "button1outMin".
    const std::string mode = outMode ? "out" : "in";
    const std::string Mode = outMode ? "Out" : "In";
    for (long k = 0; k < 6; ++k) {
        std::string n = "button" + std::to_string(k + 1);
        if (long err = FindLabel(bigButtons[k], n + mode, n + "Verbose" + Mode, longLabels[k])) return err;
    }
    for (long k = 0; k < 6; ++k) {
        std::string n = "button" + std::to_string(k + 1);
        if (long err = FindLabel(smallRow, n + mode + "Min", n + "minLabel" + Mode, smallLabels[k])) return err;
    }
    if (long err = FindLabel(smallRow, "sscButtonMin" + Mode, "sscButtonMin" + Mode + "Label", smallPanelLabel))
        return err;
    return FindLabel(panelButton, "sscButton" + Mode, "sscButtonLabel" + Mode, panelButtonLabel);
}

// Swaps the big buttons for the small row and opens the larger panel. The click is marked as taken
// before the panel is checked, so it is consumed even when nothing opens. The panel button is made
// transparent rather than hidden, which also stops it from counting as lit in OneLit.
long CInOutRoomButtons::OnSscButtonClick(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = button;
    CInOutRoomButtons *panel = PanelOf(button);
    if (!panel || !panel->valid) return kNoErr;
    for (CImElement *b : panel->bigButtons) b->Hide(0);
    panel->panelButton->SetImOpacity(0.0f, 0);
    panel->panelButtonLabel->SetImOpacity(0.0f, 0);
    panel->builderContainer->Show(0);
    panel->bigRow->Invalidated(1);
    panel->smallRow->Show(1);
    if (!panel->outMode) panel->ShowBuilder(1);
    else if (CAppl::CanActivate(0)) RoomSeams::OpenPrintPreview();
    return kNoErr;
}

void CInOutRoomButtons::CloseActivePanel()
{
    if (!outMode) {
        if (BuilderShown()) ShowBuilder(0);
    } else if (RoomSeams::PrintPreviewShown()) {
        RoomSeams::HidePrintPreview();
    }
}

// Needs resources and builderContainer to be set already. A row that cannot be added is only
// logged and the builder is kept; an invalid builder is deleted and the pointer set to null, which
// BuilderShown, ShowBuilder and TakeBuiltFlag accept.
void CInOutRoomButtons::MakeBuilder()
{
    // A builder that cannot be made leaves the seventh button opening nothing; the room still works.
    builder = new (std::nothrow) CSSCWidget(resources, builderContainer, 0);
    if (builder && builder->IsValid()) {
        builder->menuPosition = C2iVector{27, 59};
        for (int k = 1; k <= 6; ++k)
            if (long err = builder->AddOptionRow(("SSC Inroom Line" + std::to_string(k)).c_str(), 0))
                CAppl::Say("rooms", "show builder row " + std::to_string(k) + ": error " + std::to_string(err));
        builder->buildCallback = BuildShowAutomatically;
        builder->SetPanelShown(0);
        return;
    }
    CAppl::Say("rooms", "show builder: not made");
    delete builder;
    builder = nullptr;
}

bool CInOutRoomButtons::BuilderShown() const { return builder && builder->PanelShown(); }

void CInOutRoomButtons::ShowBuilder(uint8_t shown)
{
    if (builder) builder->SetPanelShown(shown);
}

bool CInOutRoomButtons::TakeBuiltFlag()
{
    if (!builder || !builder->builtFlag) return false;
    builder->builtFlag = 0;
    return true;
}

// The null checks let this run before Setup has found the elements. With keep 2 the third button
// stays as it is and the other six go dark; with -1 all seven do.
long CInOutRoomButtons::ResetLabels(long keep)
{
    for (long k = 0; k < 6; ++k) {
        if (k == keep || !longLabels[k] || !bigButtons[k]) continue;
        longLabels[k]->SetImOpacity(0.0f, 0);
        bigButtons[k]->SetImOpacity(0.0f, 1);
    }
    if (keep != kPanelIndex && panelButton && panelButtonLabel) {
        panelButtonLabel->SetImOpacity(0.0f, 0);
        panelButton->SetImOpacity(0.0f, 1);
    }
    return kNoErr;
}

// What counts as busy depends on the mode: the in room looks only at its builder, the out room at
// the web dialog and the print preview.
bool CInOutRoomButtons::Busy() const
{
    if (!outMode) return BuilderShown();
    return CWWWDialog::Shown() || RoomSeams::PrintPreviewShown();
}

// The exact comparison is intended: Light sets 1 itself, and a button on its way out has less.
bool CInOutRoomButtons::OneLit() const
{
    for (const CImElement *b : bigButtons)
        if (b && b->ImOpacity() == 1.0f) return true;
    return panelButton && panelButton->ImOpacity() == 1.0f;
}

// Lights the button when allowed, otherwise keeps it lit or fades it one step further. It has to
// be called repeatedly, since each call computes the opacity anew from the time passed. op is read
// before lighting, so a button that was dark returns right after it is lit.
void CInOutRoomButtons::BigHover(long index, CImElement *button, CImElement *label, double &fadeStart, C2iVector local)
{
    float op = button->ImOpacity();
    bool hit = button->TestOpacity(local, 191);
    if (Hovered(button, local) && !Covered(index) && hit && !Busy() && !OneLit())
        Light(button, label, index != kPanelIndex);
    if (op <= 0.0f) return;
    // A lit button stays lit while the pointer rests on an opaque part of it.
    if (!MainMenuOpen() && CAppl::CanActivate(0) && hit && !IsButtonCovered(index)) return;
    double now = Now();
    // While the button is fully lit the start time moves along with the clock. The first fading
    // step then sets 0.999, so the start time stays put from there on.
    if (op == 1.0f) fadeStart = now;
    // The fade takes about half a second: 0.999 at the start, 0.499 after 0.25 s, and 0 from
    // 0.4995 s on.
    float v = Clamp01(0.999 - 2.0 * (now - fadeStart));
    label->SetImOpacity(v, 0);
    button->SetImOpacity(v, 0);
    button->Invalidated(1);
}

long CInOutRoomButtons::OnBigButtonHover(CElement *element, C2iVector local)
{
    CInOutRoomButtons *panel = PanelOf(element);
    long i = long(element->UserData(1));
    // The index comes from user data, so it is checked before it is used on the six-element
    // arrays.
    if (!panel || !panel->valid || i < 0 || i > 5) return kNoErr;
    panel->BigHover(i, panel->bigButtons[i], panel->longLabels[i], panel->fadeStarts[i], local);
    return kNoErr;
}

long CInOutRoomButtons::OnSscButtonHover(CElement *element, C2iVector local)
{
    CInOutRoomButtons *panel = PanelOf(element);
    if (!panel || !panel->valid) return kNoErr;
    panel->BigHover(kPanelIndex, panel->panelButton, panel->panelButtonLabel, panel->panelFadeStart, local);
    return kNoErr;
}

// Lights the big button that belongs to a small label. It never fades anything; that is left to
// BigHover.
void CInOutRoomButtons::SmallHover(long index, CImElement *small, C2iVector local)
{
    bool panelRow = index == kPanelIndex;
    CImElement *button = panelRow ? panelButton : bigButtons[index];
    CImElement *label = panelRow ? panelButtonLabel : longLabels[index];
    float op = button->ImOpacity();
    bool hovered = Hovered(small, local);
    if (!hovered) return;
    // A click on the panel button hides the six big buttons, so the one wanted is shown again
    // here. The panel button itself was not hidden.
    if (!panelRow && !button->Visible() && !Busy()) button->Show(0);
    if (op != 1.0f && !Busy() && !Covered(index) && !OneLit()) {
        Light(button, label, false);
        return;
    }
    // Differs from the test above only for the panel button, where cover is ignored: at opacity
    // 0.4 it is lit again even under a pebble.
    if (op > 0.0f && op < 1.0f && !Busy() && !OneLit() && (panelRow || !Covered(index))) Light(button, label, false);
}

long CInOutRoomButtons::OnSmallButtonHover(CElement *element, C2iVector local)
{
    CInOutRoomButtons *panel = PanelOf(element);
    long i = long(element->UserData(1));
    if (!panel || !panel->valid || i < 0 || i > 5) return kNoErr;
    panel->SmallHover(i, panel->smallLabels[i], local);
    return kNoErr;
}

long CInOutRoomButtons::OnSmallSscButtonHover(CElement *element, C2iVector local)
{
    CInOutRoomButtons *panel = PanelOf(element);
    if (!panel || !panel->valid) return kNoErr;
    panel->SmallHover(kPanelIndex, panel->smallPanelLabel, local);
    return kNoErr;
}

// Compares everything in desktop coordinates, because the small label, the pebbles and the pointer
// have different origins. Outside the in room, or without a usable attached surface, the answer is
// 0.
unsigned char CInOutRoomButtons::IsButtonCovered(long index)
{
    if (CurrentRoom() != kInRoom || !attachedSurface || !Usable(attachedSurface)) return 0;
    CElSystem *system = attachedSurface->Descendency();
    if (!system) return 0;
    CImElement *small = index == kPanelIndex ? smallPanelLabel : (index >= 0 && index < 6 ? smallLabels[index] : nullptr);
    if (!small) return 0;
    CiRect r = small->LocalToKelvoDesktop(small->LocalLocation());
    C2iVector pointer = CPlatform::PointerLoc();
    for (int32_t n = 0; n < system->Count(); ++n) {
        CElement *e = system->Element(n);
        if (!e || !e->Visible()) continue;
        CiRect box = e->LocalToKelvoDesktop(e->LocalLocation());
        // Only the pebble's corners are tested against the label. With a label from (100,10) to
        // (140,30), a pebble whose top left corner is at (130,20) covers it, while one starting at
        // x 140 does not.
        const C2iVector corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.left, box.bottom}, {box.right, box.bottom}};
        bool over = false;
        for (const C2iVector &c : corners) over = over || InsideStrict(r, c);
        if (over && e->State0() != 0) return 1;
        // Catches a pebble under the pointer even when none of its corners lies within the label.
        if (InsideStrict(box, pointer) && e->State0() != 0) return 1;
    }
    return 0;
}

// The argument is remembered for the cover tests; the element added to the container is the one
// PebbleSurface gives. The result is kNoErr even when nothing could be added.
long CInOutRoomButtons::AttachPebbleTable(CElement *surface)
{
    attachedSurface = surface;
    CElement *global = PebbleSurface();
    if (Usable(global) && Usable(container)) {
        CExSysCreation creation(CAppl::SpObjectsEnv(), CDynParms(0, 32, 1.0f));
        container->AddDescendent(global, 0x5500, 0, nullptr, &creation);
    }
    return kNoErr;
}

// Returns the surface whether or not it was attached here, so the result does not tell if anything
// was removed.
CElement *CInOutRoomButtons::DetachPebbleTable()
{
    CElement *surface = PebbleSurface();
    if (Usable(surface) && Usable(container) && surface->Parent() == container) {
        container->DestroyDescendent(surface, 0, 0);
        attachedSurface = nullptr;
    }
    return surface;
}
