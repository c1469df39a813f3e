/*
 * Runs a sort panel that exists in two forms, a collapsed strip and an expanded column built on
 * first use. Init finds the elements by name, stores the panel's address in their user data slot 0
 * and, for dots and buttons, an index in slot 1; the free callbacks read these back and forward to
 * the panel's methods. Presses expand, collapse, sort, or store and recall layouts through
 * PebbleOps(), while heartbeats do the lighting, fading and hiding under the main menu. Each form
 * has its own row of dots, and their pictures are copied across when the form changes, so the row
 * on show is the one to believe. Init has to succeed before the presses can work.
 */
#include "collect/CSortRoomLeftPanel.h"

#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "engine/common/CStack.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"

#include <string>

namespace {

// The order is tied to kRecall (0), kDotRow (6) and the kinds table in SortKindOf, so moving a
// name means changing all of them. The last entry is the button that holds the second row of dots.
const char *const kButtonNames[CSortRoomLeftPanel::kButtons] = {
    "recallColor", "nameColor", "dateColor", "sizeColor", "typeColor", "widthColor", "memDotContainerColor"};

// The strip's dot row and the recall button's sort band (both ends inclusive).
constexpr int32_t kDotBandTop = 64, kDotBandBottom = 87;
constexpr int32_t kRecallBandTop = 44, kRecallBandBottom = 67;
constexpr int32_t kOpaque = 255;

// Gives null for a null or dead element, an empty slot 0 or a panel that is no longer valid. The
// callbacks then return kNoErr and leave the taken pointer as it was.
CSortRoomLeftPanel *PanelOf(const CElement *element)
{
    if (!element || !CElement::IsLive(element)) return nullptr;
    auto *panel = reinterpret_cast<CSortRoomLeftPanel *>(element->UserData(0));
    return panel && panel->IsValid() ? panel : nullptr;
}

// A negative index leaves slot 1 untouched; the pavement, strip and container use that, since they
// are single elements and their callbacks never read an index.
void Hook(CElement *element, CSortRoomLeftPanel *panel, long index)
{
    element->SetUserData(0, reinterpret_cast<intptr_t>(panel));
    if (index >= 0) element->SetUserData(1, index);
}

// A null image counts as not opaque. DotClick depends on this: it passes in the result of its cast
// unchecked and uses the dot only after this test has succeeded.
bool Opaque(CImElement *image, C2iVector local) { return image && image->TestOpacity(local, kOpaque); }

long OnCollapsedDot(CElement *dot, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CSortRoomLeftPanel *panel = PanelOf(dot);
    return panel ? panel->DotClick(dot, taken, local, false) : kNoErr;
}

long OnExpandedDot(CElement *dot, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CSortRoomLeftPanel *panel = PanelOf(dot);
    return panel ? panel->DotClick(dot, taken, local, true) : kNoErr;
}

// Installed on the collapsed dots only; BuildExpanded gives the expanded ones a button handler and
// no key handler.
long OnDotKey(CElement *dot, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CSortRoomLeftPanel *panel = PanelOf(dot);
    return panel ? panel->DotKey(dot, taken, key) : kNoErr;
}

long OnStrip(CElement *strip, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CSortRoomLeftPanel *panel = PanelOf(strip);
    return panel ? panel->ExpandClick(strip, taken, local) : kNoErr;
}

long OnSortButton(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CSortRoomLeftPanel *panel = PanelOf(button);
    return panel ? panel->SortButtonClick(button, taken, local) : kNoErr;
}

long OnPavementBeat(CElement *pavement, C2iVector local)
{
    CSortRoomLeftPanel *panel = PanelOf(pavement);
    return panel ? panel->PavementHeartbeat(local) : kNoErr;
}

long OnStripBeat(CElement *strip, C2iVector local)
{
    CSortRoomLeftPanel *panel = PanelOf(strip);
    return panel ? panel->StripHeartbeat(local) : kNoErr;
}

long OnButtonBeat(CElement *button, C2iVector local)
{
    CSortRoomLeftPanel *panel = PanelOf(button);
    return panel ? panel->ButtonHeartbeat(long(button->UserData(1)), local) : kNoErr;
}

long OnPanelBeat(CElement *container, C2iVector)
{
    CSortRoomLeftPanel *panel = PanelOf(container);
    return panel ? panel->PanelHeartbeat() : kNoErr;
}

} // namespace

CSortRoomLeftPanel::CSortRoomLeftPanel() { valid = 1; }

CSortRoomLeftPanel::~CSortRoomLeftPanel()
{
    // The elements belong to the canvas and outlive the panel: none may call it afterwards.
    auto unhook = [this](CElement *e) {
        // An element whose slot 0 holds another panel's address has been hooked again since, so
        // its handlers are left alone.
        if (!e || !CElement::IsLive(e) || e->UserData(0) != reinterpret_cast<intptr_t>(this)) return;
        e->SetUserData(0, 0);
        e->SetButtonHandler(nullptr);
        e->SetKeyHandler(nullptr);
        e->SetHeartbeatHandler(nullptr);
    };
    for (CImElement *dot : collapsedDots_) unhook(dot);
    for (CImElement *dot : expandedDots_) unhook(dot);
    for (CImElement *button : buttons_) unhook(button);
    unhook(pavement_);
    unhook(strip_);
    unhook(container_);
}

// 0 means no sort, both for an index out of range and for the dot row: index 6 reads the last
// entry, 0, and SortButtonClick then does nothing more.
int32_t CSortRoomLeftPanel::SortKindOf(long index)
{
    // The recall button sorts by name in its band; the others by file date, size, type, width, height.
    static const int32_t kinds[kButtons] = {5, 6, 4, 3, 2, 1, 0};
    return index >= 0 && index < kButtons ? kinds[index] : 0;
}

// Hooks elements as it goes, so a failure part way leaves the earlier ones hooked to this panel;
// the destructor releases them.
long CSortRoomLeftPanel::Init(CElement *container, uint8_t show)
{
    if (!container) return kErrMemory;
    CResourceEnv *env = nullptr;
    // The environment itself is not used here; only the error code matters.
    if (long err = container->LastSetupResEnv(env)) return err;
    if (!container->Descendency()) return kErrNothing;
    container_ = container;
    currentDot_ = -1;

    // The pavement is looked up from the container's parent, unlike the other elements, which are
    // found from the container down.
    CElement *parent = container->Parent();
    pavement_ = parent ? parent->FindByPathName("sortPavement") : nullptr;
    strip_ = dynamic_cast<CImElement *>(container->FindByPathName("sortColor"));
    glass_ = dynamic_cast<CImElement *>(container->FindByPathName("sortGlass"));
    label_ = glass_ ? glass_->FindByPathName("sortLabel") : nullptr;
    if (!pavement_ || !strip_ || !glass_ || !label_) return kErrNotFound;
    CElement *row = strip_->FindByPathName("sortColorMemDotContainer");
    if (!row) return kErrNotFound;
    for (long k = 0; k < kDots; ++k) {
        // Element names count from 1 and indices from 0: k = 0 is "memDot1" and k = 4 is
        // "memDot5".
        auto *dot = dynamic_cast<CImElement *>(row->FindByPathName("memDot" + std::to_string(k + 1)));
        if (!dot) return kErrNotFound;
        collapsedDots_[k] = dot;
        Hook(dot, this, k);
        dot->SetButtonHandler(OnCollapsedDot);
        dot->SetKeyHandler(OnDotKey);
    }
    Hook(pavement_, this, -1);
    pavement_->SetHeartbeatHandler(OnPavementBeat);
    Hook(strip_, this, -1);
    strip_->SetButtonHandler(OnStrip);
    strip_->SetHeartbeatHandler(OnStripBeat);
    Hook(container_, this, -1);
    container_->SetHeartbeatHandler(OnPanelBeat);
    expanded_ = container->FindByPathName("leftPanelExpandedContainer");
    if (!expanded_) return kErrNotFound;
    // The label starts as faint as the strip is.
    ShowLook(strip_->ImOpacity());
    if (show == 1) container->Show(1);
    return kNoErr;
}

long CSortRoomLeftPanel::BuildExpanded()
{
    if (!expanded_) return kErrMemory;
    // Descendents that already exist end the call with kNoErr, even when an earlier call built
    // them and then failed to find a name. ExpandClick therefore tests expandedBuilt_ as well as
    // the result.
    if (expanded_->Descendency()) return kNoErr;
    expanded_->ConstructDescendents(1, 1);
    CElSystem *system = expanded_->Descendency();
    if (!system) return kErrMemory;
    // Everything is looked up into local arrays first, so a missing element returns before any
    // member is set or any handler installed.
    CImElement *buttons[kButtons] = {};
    for (long k = 0; k < kButtons; ++k)
        if (!(buttons[k] = dynamic_cast<CImElement *>(system->FindByName(kButtonNames[k])))) return kErrNotFound;
    CImElement *dots[kDots] = {};
    for (long k = 0; k < kDots; ++k)
        if (!(dots[k] = dynamic_cast<CImElement *>(buttons[kDotRow]->Descendency()
                                                        ? buttons[kDotRow]->Descendency()->FindByName("memDot" + std::to_string(k + 1))
                                                        : nullptr)))
            return kErrNotFound;
    for (long k = 0; k < kButtons; ++k) {
        buttons_[k] = buttons[k];
        Hook(buttons[k], this, k);
        buttons[k]->SetButtonHandler(OnSortButton);
        buttons[k]->SetHeartbeatHandler(OnButtonBeat);
        buttonFades_[k] = CFade();
    }
    expandedBuilt_ = 1;
    for (long k = 0; k < kDots; ++k) {
        expandedDots_[k] = dots[k];
        // ShowLook fades the collapsed dots only, so the expanded ones get their full opacity
        // here.
        dots[k]->SetImOpacity(1.0f, 0);
        Hook(dots[k], this, k);
        dots[k]->SetButtonHandler(OnExpandedDot);
    }
    buttons_[kDotRow]->Invalidated(1);
    return kNoErr;
}

bool CSortRoomLeftPanel::Expanded() const { return expanded_ && expanded_->Visible(); }

// The rows agree only after an expansion, a collapse or a change written to both, hence the choice
// of the visible row. An index out of range gives 0, the same value as kDotEmpty.
int32_t CSortRoomLeftPanel::DotPicture(long index) const
{
    const CImElement *dot = Expanded() && ExpandedDot(index) ? ExpandedDot(index) : CollapsedDot(index);
    return dot ? dot->ImageIndex() : 0;
}

// A dot that does not exist is skipped, so callers may name the expanded row before the column has
// been built.
void CSortRoomLeftPanel::SetDot(long index, int32_t picture, bool expanded, bool collapsed)
{
    if (expanded)
        if (CImElement *dot = ExpandedDot(index)) dot->SetImage(picture, 0, 1, 1, 1);
    if (collapsed)
        if (CImElement *dot = CollapsedDot(index)) dot->SetImage(picture, 0, 1, 1, 1);
}

long CSortRoomLeftPanel::ClearCurrentDot()
{
    if (currentDot_ >= 0) SetDot(currentDot_, kDotStored, true, true);
    currentDot_ = -1;
    return kNoErr;
}

// ---- presses

long CSortRoomLeftPanel::ExpandClick(CElement *, CElement **taken, C2iVector local)
{
    // A press on a strip that is still faded is not taken at all, whereas one in the dot band or
    // on a transparent spot is taken but does not expand.
    if (!strip_ || strip_->ImOpacity() < 0.99f) return kNoErr;
    if (taken) *taken = strip_;
    if ((local.y >= kDotBandTop && local.y <= kDotBandBottom) || !Opaque(strip_, local)) return kNoErr;
    if (BuildExpanded() != kNoErr || !expandedBuilt_) return kNoErr;
    // The pictures can be copied only after BuildExpanded, because until then SetDot finds no
    // expanded dots to write to.
    for (long k = 0; k < kDots; ++k) SetDot(k, collapsedDots_[k]->ImageIndex(), true, false);
    strip_->Hide(0);
    expanded_->Show(0);
    container_->Invalidated(1);
    return kNoErr;
}

// The reverse of ExpandClick: the expanded row's pictures go back to the collapsed row, which
// carries over changes that SortButtonClick made to the expanded row alone.
void CSortRoomLeftPanel::Collapse()
{
    for (long k = 0; k < kDots; ++k)
        if (expandedDots_[k]) SetDot(k, expandedDots_[k]->ImageIndex(), false, true);
    strip_->Show(0);
    expanded_->Hide(0);
    container_->Invalidated(1);
}

void CSortRoomLeftPanel::Sort(int32_t kind)
{
    CPebbleSysOps *ops = PebbleOps();
    if (!ops) return;
    // Has to come before the sort, so that what is captured is the arrangement the sort is about
    // to change.
    ops->CapturePlacements();
    ops->SortPebbles(kind, CPlatform::OptionDown() ? 1 : 0);
}

long CSortRoomLeftPanel::SortButtonClick(CElement *button, CElement **taken, C2iVector local)
{
    if (taken) *taken = button;
    // Happens before the press is examined, so a press that merely collapses the column also turns
    // the current dot into a stored one. Only the expanded row is written; Collapse copies it over
    // later.
    if (currentDot_ >= 0) {
        SetDot(currentDot_, kDotStored, true, false);
        currentDot_ = -1;
    }
    const long index = long(button->UserData(1));
    // The recall button has two jobs, split by height: with y = 50 it sorts by kind 5, and with y
    // = 70, below the band, it collapses the column.
    if (index == kRecall) {
        if (local.y >= kRecallBandTop && local.y <= kRecallBandBottom) Sort(SortKindOf(kRecall));
        else Collapse();
        return kNoErr;
    }
    if (const int32_t kind = SortKindOf(index)) Sort(kind);
    return kNoErr;
}

// Serves both rows. The collapsed dot is updated in either case, the expanded one only when the
// press came from the expanded row.
long CSortRoomLeftPanel::DotClick(CElement *element, CElement **taken, C2iVector local, bool expanded)
{
    if (taken) *taken = element;
    auto *dot = dynamic_cast<CImElement *>(element);
    if (!Opaque(dot, local)) return kNoErr;
    const long i = long(element->UserData(1));
    CPebbleSysOps *ops = PebbleOps();
    if (CPlatform::OptionDown()) {
        SetDot(i, kDotEmpty, expanded, true);
        if (i == currentDot_) {
            if (ops) ops->ClearLayout(int(i));
            currentDot_ = -1;
        }
        return kNoErr;
    }
    // A press on the current dot neither stores nor recalls again.
    if (i == currentDot_) return kNoErr;
    if (currentDot_ >= 0) SetDot(currentDot_, kDotStored, expanded, true);
    if (ops) {
        // The picture decides between storing and recalling, so it must be read before SetDot
        // marks the dot as current. With dot 1 current and dot 3 empty, a press on dot 3 sets dot
        // 1 to picture 1, stores layout 3, sets dot 3 to picture 2 and makes currentDot_ 3.
        if (dot->ImageIndex() != kDotEmpty) ops->RecallLayout(int(i));
        else ops->StoreLayout(int(i));
    }
    SetDot(i, kDotCurrent, expanded, true);
    currentDot_ = int32_t(i);
    return kNoErr;
}

long CSortRoomLeftPanel::DotKey(CElement *element, CElement **taken, const CKeyEvent &key)
{
    auto *dot = dynamic_cast<CImElement *>(element);
    if (!dot) return kNoErr;
    // The key acts only with the pointer over this dot, so the desktop position is converted to
    // the dot's own coordinates first. Any key pressed there is taken, not just Delete and
    // Backspace.
    const C2iVector p = dot->KelvoDesktopToLocal(CPlatform::PointerLoc());
    const CiRect r = dot->LocalLocation();
    if (!r.Contains(p.x, p.y)) return kNoErr;
    if (taken) *taken = element;
    if (key.vk == kVkDelete || key.vk == kVkBack) {
        const long i = long(element->UserData(1));
        dot->SetImage(kDotEmpty, 0, 1, 1, 1);
        if (CPebbleSysOps *ops = PebbleOps()) ops->ClearLayout(int(i));
        currentDot_ = -1;
    }
    return kNoErr;
}

// ---- lighting and fading

void CSortRoomLeftPanel::ShowLook(float o)
{
    if (strip_) strip_->SetImOpacity(o, 0);
    if (glass_) glass_->SetImOpacity(o, 0);
    for (CImElement *dot : collapsedDots_)
        if (dot) dot->SetImOpacity(o, 0);
    SetOpacity(label_, o / 2, 0);
    if (container_) container_->Invalidated(1);
}

void CSortRoomLeftPanel::Light() { ShowLook(1.0f); }

// Only ever lights, and in one step; the gradual fade back belongs to StripHeartbeat.
long CSortRoomLeftPanel::PavementHeartbeat(C2iVector local)
{
    if (!strip_ || !PointerInside(pavement_, local)) return kNoErr;
    if (strip_->ImOpacity() < 1.0f && !PanelCoveredBySelection(pavement_)) Light();
    return kNoErr;
}

long CSortRoomLeftPanel::StripHeartbeat(C2iVector local)
{
    if (!strip_) return kNoErr;
    const float o = strip_->ImOpacity();
    const bool inside = PointerInside(strip_, local);
    const bool covered = PanelCoveredBySelection(pavement_);
    if (inside && !Expanded() && !covered && o != 1.0f) Light();
    // The expanded column stays while it is shown and nothing covers it.
    if (!MainMenuOpen() && Expanded() && CAppl::CanActivate(0)) return kNoErr;
    // Being covered fades the strip even with the pointer on it. ShowLook carries each step to the
    // glass, dots and label, so they stay in line with the strip, whose opacity is the starting
    // point for the next beat.
    if (o > 0.0f && (!inside || covered)) ShowLook(stripFade_.Next(o, kPanelFadeRate));
    return kNoErr;
}

long CSortRoomLeftPanel::ButtonHeartbeat(long index, C2iVector local)
{
    // An index out of range gives null here, which also protects the buttonFades_ access below.
    // Each button has its own fade, so several can be at different stages at once.
    CImElement *button = ExpandedButton(index);
    if (!button) return kNoErr;
    const float o = button->ImOpacity();
    if (PointerInside(button, local)) {
        if (o < 1.0f) button->SetImOpacity(1.0f, 1);
    } else if (o > 0.0f) {
        button->SetImOpacity(buttonFades_[index].Next(o, kPanelFadeRate), 1);
    }
    return kNoErr;
}

long CSortRoomLeftPanel::PanelHeartbeat()
{
    if (!container_ || !strip_ || !glass_) return kNoErr;
    if (MainMenuOpenFromButton()) {
        // Once hidden, the strip no longer passes this test, so later beats with the menu open
        // leave the flag as it is. Its opacity is set to 0 too, so it returns dark and waits for a
        // heartbeat to light it.
        if (strip_->Visible()) {
            stripHiddenByMenu_ = 1;
            strip_->SetImOpacity(0.0f, 0);
            glass_->SetImOpacity(0.0f, 0);
            SetOpacity(label_, 0.0f, 0);
            for (CImElement *dot : collapsedDots_)
                if (dot) dot->SetImOpacity(0.0f, 0);
            strip_->Hide(0);
            glass_->Hide(0);
            container_->Invalidated(1);
        }
        if (Expanded()) {
            expandedHiddenByMenu_ = 1;
            expanded_->Hide(0);
            glass_->Hide(0);
            container_->Invalidated(1);
        }
        return kNoErr;
    }
    // The flags record which form was on show when the menu opened, so only that one returns,
    // together with the glass.
    if (stripHiddenByMenu_ || expandedHiddenByMenu_) {
        if (stripHiddenByMenu_) strip_->Show(0);
        if (expandedHiddenByMenu_) expanded_->Show(0);
        glass_->Show(0);
        stripHiddenByMenu_ = expandedHiddenByMenu_ = 0;
        container_->Invalidated(1);
    }
    return kNoErr;
}

// ---- the stored record

long CSortRoomLeftPanel::SaveState(CStack &stack)
{
    uint8_t record[kRecordBytes] = {};
    // Bytes 0 to 19 hold the pictures and 20 to 23 the current dot; the rest of the 88 stay zero.
    // No current dot, -1, is written as four FF bytes and reads back as -1 through the signed cast
    // in LoadState.
    for (long k = 0; k < kDots; ++k) WriteBE32(record + 4 * k, uint32_t(DotPicture(k)));
    WriteBE32(record + 20, uint32_t(currentDot_));
    err_ = stack.Push(record, sizeof record);
    return err_;
}

long CSortRoomLeftPanel::LoadState(CStack &stack)
{
    uint8_t record[kRecordBytes] = {};
    // A failed pop returns before any dot is changed.
    if (long err = stack.Pop(record, sizeof record)) return err;
    const bool expanded = Expanded();
    for (long k = 0; k < kDots; ++k) {
        // A stored picture index the dots do not have reads as an empty slot.
        const int32_t stored = int32_t(ReadBE32(record + 4 * k));
        // Only the row on show is written; the other receives the pictures at the next expansion
        // or collapse.
        SetDot(k, stored >= kDotEmpty && stored <= kDotCurrent ? stored : kDotEmpty, expanded, !expanded);
    }
    const int32_t current = int32_t(ReadBE32(record + 20));
    // The pictures have been applied by now and stay even when this check fails; for a stored 5,
    // only the current dot is refused and reset to -1.
    if (current < -1 || current >= kDots) {
        currentDot_ = -1;
        return kErrBadData;
    }
    currentDot_ = current;
    return kNoErr;
}
