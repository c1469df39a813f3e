/*
 * Runs the transition dialog over the animate room: a list of names, a speed slider, a dice button
 * and the favourite dots all choose a name and a speed. Build finds the elements and stores the
 * dialog's address in their user data, through which the press handlers get back to it; it has to
 * succeed before ShowOnPanel. Most choices end in Commit, which records the old values for undo,
 * writes the new ones to the slides and leaves the preview to the caller. A transition is stored
 * in the slide before the one it leads into. Speed has no field of its own for the slider: it is
 * read from the knob's position.
 */
#include "effects/CInTransDlg.h"

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/FileKinds.h"
#include "collect/SequenceUndo.h"
#include "effects/AnimateRoom.h"
#include "effects/CFiveFavs.h"
#include "effects/ListScrolling.h"
#include "effects/PagePanels.h"
#include "effects/RoomElements.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CTabCell.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "os/ProgramRand.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CTabScrollMenu.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/DialogPanel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Set by Build for dialog mode 1 and cleared by that dialog's destructor; InDotOverride uses it
// because a dot's user data belongs to its row.
CInTransDlg *g_inDialog = nullptr;
// Holds the address of every dialog between construction and destruction, so that a pointer kept
// in the undo record can be checked before use.
std::vector<const CInTransDlg *> g_live;

constexpr long kListPriority = 0x5000;
constexpr long kMenuPriority = 0x2000;
constexpr int32_t kListShift = 10;
constexpr long kShownChars = 20;
// Opacity of the dice at rest and with the pointer over it.
constexpr float kDiceRest = 0.3f, kDiceLit = 0.6f;
// These pieces of the panel are hidden while the dialog shows and come back when it hides.
const char *const kFramePieces[] = {"trans left", "trans top", "trans right", "trans bottom"};

// Gives null for a dead element, for cleared user data and for an invalid dialog, so the handlers
// need just one test.
CInTransDlg *DialogOf(CElement *element)
{
    if (!LiveElement(element)) return nullptr;
    auto *dialog = reinterpret_cast<CInTransDlg *>(element->UserData(0));
    return dialog && dialog->IsValid() ? dialog : nullptr;
}

long Take(CElement *element, CElement **taken)
{
    if (taken) *taken = element;
    return kNoErr;
}

long DonePress(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CInTransDlg *d = DialogOf(e)) d->PressDone();
    return Take(e, taken);
}

// Claims a press on the dialog's own surface without doing anything else.
long DialogPress(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &) { return Take(e, taken); }

long SliderBasePress(CElement *e, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (CInTransDlg *d = DialogOf(e)) d->PressSliderBase(local);
    return Take(e, taken);
}

long SliderKnobPress(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CInTransDlg *d = DialogOf(e)) d->PressSliderKnob();
    return Take(e, taken);
}

long ScrollKnobPress(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CInTransDlg *d = DialogOf(e)) d->PressScrollKnob();
    return Take(e, taken);
}

long PanelPress(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CInTransDlg *d = DialogOf(e)) d->PressPanel();
    return Take(e, taken);
}

// Stands in for the picture's own heartbeat handler while the dialog is shown.
long PanelHeartbeat(CElement *panel, C2iVector) { return long(NoOpHandler(panel)); }

long InDotOverride(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event)
{
    if (!g_inDialog || !g_inDialog->IsValid()) return kNoErr;
    return g_inDialog->FavouriteDotClick(dot, taken, point, event);
}

bool Inside(const CElement *e, C2iVector local)
{
    // Left and top belong to the element, right and bottom do not: a width of 10 from 0 takes 0 to
    // 9.
    const CiRect r = e->LocalLocation();
    return local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom;
}

bool IsAsciiLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The name a slide shows in the list: its own, or the manager's default for an empty one.
const char *ShownName(const CSeqElement &slide)
{
    if (slide.transitionName[0]) return slide.transitionName;
    CImTransMgr *manager = GetImTransMgr();
    if (!manager) return "";
    // A negative index means that the default transition is not in the manager's list, so the
    // fallback name is used.
    return manager->FindName(manager->defaultName) >= 0 ? manager->defaultName : manager->fallbackName;
}

void Move(CElement *element, int32_t left, int32_t top)
{
    // Shifts the rectangle by the difference, so the element keeps its size.
    CiRect r = element->Location();
    r.Offset(left - r.left, top - r.top);
    element->SetLocation(r, 1);
}

} // namespace

CInTransDlg *InTransitionDialog() { return g_inDialog; }

bool IsTransitionDialog(const CInTransDlg *dialog)
{
    // Compares addresses without reading through the pointer, so it may be asked about a dialog
    // that has been deleted.
    return dialog && std::find(g_live.begin(), g_live.end(), dialog) != g_live.end();
}

// The slide is not owned and may leave the sequence later; Undo and Redo ask InSlideTable before
// they write to it.
CUndoTransitionData::CUndoTransitionData(const char *name, float speed, CSeqElement *slide_)
    : oldSpeed(speed), slide(slide_)
{
    if (name) std::memcpy(oldName, name, strnlen(name, CTransFav::kStoredName));
    valid = 1;
}

// The knob's left edge runs from -2 to 102. Speed 0.5 gives 104 * 0.5 - 2 = 50, and SpeedForKnob
// turns 50 back into 52 / 104 = 0.5. The two formulas have to change together.
int32_t CInTransDlg::KnobForSpeed(float speed) { return int32_t(104.0f * CTransFav::BoundedSpeed(speed) - 2.0f); }
float CInTransDlg::SpeedForKnob(int32_t position) { return std::clamp(float(position + 2) / 104.0f, 0.0f, 1.0f); }

// Supplies the names and mode of this dialog; the other constructor lets a different layout reuse
// the same code.
CInTransDlg::CInTransDlg()
    : CInTransDlg(Layout{"in trans dialog", "in scroll", "intrans text", "prev trans panel", "prev imel", 1, 1,
                         InDotOverride})
{
}

CInTransDlg::CInTransDlg(const Layout &layout) : layout_(layout)
{
    undoRecords.reserve(10);
    g_live.push_back(this);
    valid = 1;
}

CInTransDlg::~CInTransDlg()
{
    CUndoData *record = UndoRecord();
    // Both tests are needed: data[0] may mean something else in another kind of step, and a step
    // of another dialog must stay.
    if (record && record->data[0] == reinterpret_cast<intptr_t>(this) && record->discard == Discard)
        ClearUndoStep(*record, kUndoNone);
    if (shown_) HideOnPanel(false);
    FreeUndoRecords();
    // The list goes before the cells, because list->names points at the cell table.
    delete list;
    list = nullptr;
    if (cells) {
        for (size_t i = 0; i < cells->Count(); ++i) delete (*cells)[i];
        delete cells;
        cells = nullptr;
    }
    if (g_inDialog == this) g_inDialog = nullptr;
    // The dialog stays registered until here, so OwnerOf still recognises it if a discard runs
    // earlier in this destructor.
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
    valid = 0;
}

// Finds the elements, wires them and fills the list, returning at the first thing that is missing.
// Members found up to then stay set, and the destructor copes with a dialog built only in part.
long CInTransDlg::Build(CFiveFavs *bar)
{
    favourites = bar;
    if (layout_.dialogMode == 1) g_inDialog = this;
    if (long err = FindAnimateRoom(animateRoom, &mapRoom)) return err;
    if (long err = FindBelow(animateRoom, layout_.dialog, dialogElement)) return err;
    dialogElement->ConstructDescendents(1, 1);
    CElement *d = dialogElement;
    if (long err = FindBelow(d, "done", doneButton)) return err;
    if (long err = FindBelow(d, "dialog base|ok button", okButton)) return err;
    if (long err = FindBelow(d, "dialog base|cancel button", cancelButton)) return err;
    if (long err = FindBelow(d, layout_.listArea, listArea)) return err;
    if (long err = FindBelow(listArea, "scroll button", scrollKnob)) return err;
    if (long err = FindBelow(d, "turtle", turtle)) return err;
    if (long err = FindBelow(d, "hare", hare)) return err;
    if (long err = FindBelow(d, "slider base", sliderBase)) return err;
    if (long err = FindBelow(sliderBase, "slider button", sliderKnob)) return err;

    const CiRect area = listArea->Location();
    // Centres the knob vertically: with an area 200 high and a knob 20 high, its top goes to 90.
    Move(scrollKnob, scrollKnob->Location().left, (area.Height() - scrollKnob->Location().Height()) / 2);
    CiRect listRect = area;
    listRect.Offset(kListShift, 0);
    listContainer = new (std::nothrow) CCoElement("transition list", listRect);
    if (!listContainer) return kErrMemory;
    d->AddDescendent(listContainer, kListPriority);

    okButton->Hide(0);
    cancelButton->Hide(0);
    if (long err = FindBelow(d, "dice", diceButton)) return err;
    // DialogOf reads this slot in the handlers set below; the list rows find the dialog through
    // their menu item data instead.
    for (CElement *e : {static_cast<CElement *>(doneButton), static_cast<CElement *>(diceButton), d, scrollKnob,
                        sliderBase, sliderKnob})
        e->SetUserData(0, reinterpret_cast<intptr_t>(this));
    doneButton->SetButtonHandler(DonePress);
    diceButton->SetButtonHandler(TransitionDiceClick);
    diceButton->SetHeartbeatHandler(TransitionDiceHover);
    diceButton->SetImOpacity(kDiceRest, 0);
    d->SetButtonHandler(DialogPress);
    d->SetKeyHandler(TransitionDialogKey);
    scrollKnob->SetButtonHandler(ScrollKnobPress);
    sliderBase->SetButtonHandler(SliderBasePress);
    sliderKnob->SetButtonHandler(SliderKnobPress);

    cells = new (std::nothrow) CSpoolDynTable<CTabCell *>(CSpoolSys::Default(), 8, 8, 1.0f, nullptr, 0x3fffffff,
                                                         TabCellTableStorage);
    if (!cells || !cells->IsValid()) return kErrMemory;
    if (CImTransMgr *manager = GetImTransMgr())
        for (long i = 0; i < manager->Count(); ++i) {
            auto *cell = new (std::nothrow) CTabCell(manager->GetName(i), 0);
            // Deleting a null cell is harmless, so one branch covers both a failed allocation and
            // a failed append.
            if (!cell || !cells->Append(cell)) {
                delete cell;
                return kErrMemory;
            }
        }

    CResourceEnv *env = nullptr;
    d->LastSetupResEnv(env);
    list = new (std::nothrow) CTabScrollMenu(listContainer, kMenuPriority, env, "scroll element");
    if (!list || !list->IsValid()) return kErrMemory;
    list->rowHeight = kRowPitch;
    // The list only borrows the table; the dialog's destructor deletes the cells.
    list->names = cells;
    if (list->LoadDisplayNames("anTranString.dat")) return kErrMemory;
    // Passing this as the context is what lets TransitionListClick find the dialog from a row.
    if (list->BuildItems(layout_.textTemplate, TransitionListClick, this, kShownChars)) return kErrMemory;
    list->SetRows(kVisibleRows);
    if (layout_.placeList) list->ShowAt(2, 0);
    list->SetModal(1);
    list->SetOpen(1, 0);
    return kNoErr;
}

// ---- showing and hiding

long CInTransDlg::ShowOnPanel()
{
    // Without this early return a second call would save the dialog's own handlers as the panel's
    // original ones, and hiding could no longer restore them.
    if (shown_) {
        RefreshFromSlide();
        return kNoErr;
    }
    CElement *panel = nullptr;
    CImElement *picture = nullptr;
    // Both elements are looked up before anything changes, so a failure leaves the room as it was.
    if (long err = FindBelow(animateRoom, layout_.panel, panel)) return err;
    if (long err = FindBelow(panel, layout_.panelPicture, picture)) return err;
    // Only a dialog that shows holds the dialog mode, which refuses new, open and quit.
    SetDialogMode(layout_.dialogMode);
    for (const char *piece : kFramePieces)
        if (CElement *e = panel->FindByPathName(piece)) e->Hide(1);
    panelElement_ = picture;
    // Kept for HideOnPanel, which puts them back on the same picture.
    savedPanelPress_ = picture->ButtonHandler();
    savedPanelHeartbeat_ = picture->HeartbeatHandler();
    picture->SetUserData(0, reinterpret_cast<intptr_t>(this));
    picture->SetButtonHandler(PanelPress);
    picture->SetHeartbeatHandler(PanelHeartbeat);
    if (favourites) favourites->overrideHandler = layout_.dotOverride;
    shown_ = true;
    // The row and knob are set before the dissolve, so the dialog appears with the slide's values.
    RefreshFromSlide();
    return ShowWithTransition(dialogElement, "Dissolve", UITransShowSeconds);
}

// Undoes ShowOnPanel and does nothing when the dialog is not shown. Each part is restored on its
// own, so an element that has gone does not keep the others from being put back. The destructor
// passes false to hide without a transition.
long CInTransDlg::HideOnPanel(bool animated)
{
    if (!shown_) return kNoErr;
    shown_ = false;
    CElement *panel = nullptr;
    if (FindBelow(animateRoom, layout_.panel, panel) == kNoErr)
        for (const char *piece : kFramePieces)
            if (CElement *e = panel->FindByPathName(piece)) e->Show(1);
    if (LiveElement(panelElement_)) {
        panelElement_->SetButtonHandler(savedPanelPress_);
        panelElement_->SetHeartbeatHandler(savedPanelHeartbeat_);
        panelElement_->SetUserData(0, 0);
    }
    panelElement_ = nullptr;
    // Cleared only while it is still this dialog's handler, so one installed by another dialog
    // survives.
    if (favourites && favourites->overrideHandler == layout_.dotOverride) favourites->overrideHandler = nullptr;
    long err = kNoErr;
    if (LiveElement(dialogElement))
        err = animated ? HideWithTransition(dialogElement, "Dissolve", UITransHideSeconds) : dialogElement->Hide(0);
    SetDialogMode(0);
    return err;
}

long CInTransDlg::Show() { return ShowOnPanel(); }
long CInTransDlg::Hide() { return HideOnPanel(); }

// Differs from Hide in that the favourite dot goes plain too; the Return and Escape keys use Hide
// and leave the mark alone.
long CInTransDlg::Close()
{
    long err = Hide();
    UnmarkFavourite();
    return err;
}

void CInTransDlg::UnmarkFavourite()
{
    if (favourites) favourites->UnmarkCurrent();
}

// ---- previews

long CInTransDlg::PreviewOnPanel(const char *name, float speed)
{
    if (!name || !name[0]) return kNoErr;
    CPointerBusy busy;
    CAppl::PointerHeart(0);
    // The row just chosen shows before the preview holds the screen.
    if (LiveElement(dialogElement) && dialogElement->Shown()) dialogElement->Invalidated(1);
    CElement *panel = nullptr;
    CImElement *picture = nullptr;
    if (long err = FindBelow(animateRoom, layout_.panel, panel)) return err;
    if (long err = FindBelow(panel, layout_.panelPicture, picture)) return err;
    return PlayTransitionPreview(picture, name, speed);
}

long CInTransDlg::PreviewTransition(const char *name, float speed) { return PreviewOnPanel(name, speed); }

// ---- the slides

bool CInTransDlg::InSlideTable(const CSeqElement *slide) { return SlideInSequence(slide); }

void CInTransDlg::WriteTransition(CSeqElement *slide, const char *name, float speed)
{
    // Clearing the whole field first leaves no remains of a longer old name behind the new one.
    std::memset(slide->transitionName, 0, sizeof slide->transitionName);
    if (name) std::memcpy(slide->transitionName, name, strnlen(name, CTransFav::kStoredName));
    slide->transitionSpeed = CTransFav::BoundedSpeed(speed);
}

void CInTransDlg::MarkChangedAfterApply()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // An index above 0 means there is a slide after the first, and so a place for a transition.
    if (strip && strip->LastUsedIndex() > 0) strip->changed = 1;
}

// The slide before the current one holds the transition shown on the panel, so the dialog reads
// its values from there.
CSeqElement *CInTransDlg::TargetSlide()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return strip ? strip->PreviousSlide() : nullptr;
}

// Saves the old values of the slides whose transitions are about to change. With slides 3 and 4
// selected and 4 current, the records are for slides 2 and 3. The current slide counts even when
// it is not selected, so this can cover one slide more than ApplyTransition writes.
void CInTransDlg::RecordUndo()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    const long current = strip->CurrentIndex();
    for (long i = 1; i < strip->SlotCount(); ++i) {
        CSeqElement *slide = strip->SlideAt(i), *before = strip->SlideAt(i - 1);
        if (!before || !slide) continue;
        if (slide->selectionState != CSeqElement::kSelected && i != current) continue;
        auto record = std::make_unique<CUndoTransitionData>(before->transitionName, before->transitionSpeed, before);
        undoRecords.push_back(std::move(record));
    }
}

void CInTransDlg::ApplyTransition(const char *name, float speed)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    // Starts at 1 because slot 0 has no slide before it. For a selected slide 3 the values go into
    // slide 2; empty slots on either side are passed over.
    for (long i = 1; i < strip->SlotCount(); ++i) {
        CSeqElement *slide = strip->SlideAt(i), *before = strip->SlideAt(i - 1);
        if (slide && before && slide->selectionState == CSeqElement::kSelected) WriteTransition(before, name, speed);
    }
    MarkChangedAfterApply();
}

// Brings the list and the knob into line with the target slide and writes nothing to it. Without a
// valid slide no row is highlighted and the knob stays where it is.
void CInTransDlg::RefreshFromSlide()
{
    if (!list) return;
    CSeqElement *slide = TargetSlide();
    if (!slide || !slide->IsValid()) {
        list->Highlight(-1);
        return;
    }
    // The zeroed extra byte ends the name even when it fills all kStoredName characters.
    char name[CTransFav::kStoredName + 1] = {};
    const char *shown = ShownName(*slide);
    std::memcpy(name, shown, strnlen(shown, CTransFav::kStoredName));
    // A name no installed transition has shows no row at all rather than the row shown before.
    if (!list->SelectedElement() || std::strcmp(list->SelectedElement(), name) != 0) list->Highlight(-1);
    list->SelectName(name);
    if (LiveElement(listArea)) listArea->Invalidated(0);
    PlaceKnob(slide->transitionSpeed);
}

// ---- the edit step and undo

void CInTransDlg::FreeUndoRecords() { undoRecords.clear(); }

// Turns the present row and knob into one undoable edit. lastName and lastSpeed are kept for Redo.
// Without a selected row the slides and the undo step are left alone.
void CInTransDlg::Commit()
{
    const char *selected = list ? list->SelectedElement() : nullptr;
    std::memset(lastName, 0, sizeof lastName);
    if (selected) std::memcpy(lastName, selected, strnlen(selected, CTransFav::kStoredName));
    hasLastName = selected ? 1 : 0;
    lastSpeed = SliderSpeed();
    if (!selected) return;
    FreeUndoRecords();
    if (CUndoData *record = UndoRecord()) {
        // Replacing a step can run the old step's discard, which empties undoRecords; the new
        // records are therefore made after this call.
        SetUndoStep(*record, kUndoTransition, Undo, Discard);
        record->data[0] = reinterpret_cast<intptr_t>(this);
        record->canUndo = 1;
        record->canRedo = 0;
    }
    // The old values have to be saved before ApplyTransition overwrites them.
    RecordUndo();
    ApplyTransition(lastName, lastSpeed);
}

namespace {

// The dialog that owns the record's step, when it still exists.
CInTransDlg *OwnerOf(CUndoData *record)
{
    auto *owner = record ? reinterpret_cast<CInTransDlg *>(record->data[0]) : nullptr;
    // data[0] may outlive its dialog, so the address is looked up among the live ones before
    // anyone uses it.
    if (!owner || !IsTransitionDialog(owner)) return nullptr;
    return owner;
}

void Rearm(CUndoData *record, CInTransDlg *owner, CUndoData::Proc perform, uint8_t canUndo)
{
    // The records must survive the new step: no discard runs.
    record->discard = nullptr;
    // Swaps the step's action: after Undo the record performs Redo and canRedo is set, after Redo
    // the other way round. Exactly one of the two flags is on.
    SetUndoStep(*record, kUndoTransition, perform, CInTransDlg::Discard);
    record->data[0] = reinterpret_cast<intptr_t>(owner);
    record->canUndo = canUndo;
    record->canRedo = canUndo ? 0 : 1;
}

} // namespace

// Puts the saved name and speed back into the recorded slides, leaving out those no longer in the
// sequence. The records are kept, because Redo needs the same list of slides.
void CInTransDlg::Undo(CUndoData *record)
{
    CInTransDlg *owner = OwnerOf(record);
    if (!owner) return;
    for (const auto &r : owner->undoRecords)
        if (InSlideTable(r->slide)) WriteTransition(r->slide, r->oldName, r->oldSpeed);
    // Refreshing first makes the list and knob show the target slide's values, which the preview
    // below then plays.
    owner->RefreshFromSlide();
    Rearm(record, owner, Redo, 0);
    if (LiveElement(owner->dialogElement) && owner->dialogElement->Visible() && owner->list &&
        owner->list->SelectedElement())
        owner->PreviewTransition(owner->list->SelectedElement(), owner->SliderSpeed());
}

void CInTransDlg::Redo(CUndoData *record)
{
    CInTransDlg *owner = OwnerOf(record);
    if (!owner) return;
    // Every recorded slide, also the one before the current slide that the apply may not have written.
    for (const auto &r : owner->undoRecords)
        if (InSlideTable(r->slide)) WriteTransition(r->slide, owner->lastName, owner->lastSpeed);
    owner->RefreshFromSlide();
    Rearm(record, owner, Undo, 1);
    if (LiveElement(owner->dialogElement) && owner->dialogElement->Visible() && owner->list &&
        owner->list->SelectedElement())
        owner->PreviewTransition(owner->list->SelectedElement(), owner->SliderSpeed());
}

void CInTransDlg::Discard(CUndoData *record)
{
    // With the dialog gone its records went with it, so there is nothing left to free.
    if (CInTransDlg *owner = OwnerOf(record)) owner->FreeUndoRecords();
}

// ---- favourites

void CInTransDlg::StoreFavourite(long index)
{
    if (favourites) favourites->SetCurrent(index);
    const char *selected = list ? list->SelectedElement() : nullptr;
    if (!selected) return;
    CTransFav &fav = TransitionFavourite(index);
    fav.SetName(selected);
    fav.speed = SliderSpeed();
    PreviewTransition(fav.name, fav.speed);
}

// Handles a dot press while the dialog is open. With Option the dot is shown empty; an empty dot
// stores the present choice; another stored dot loads its values into the list, the knob and the
// selected slides' transitions; the current dot only plays its preview again.
long CInTransDlg::FavouriteDotClick(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &)
{
    if (!favourites || !LiveElement(dot)) return kNoErr;
    const long i = long(dot->UserData(0));
    if (taken) *taken = dot;
    if (!Inside(dot, point) || i < 0 || i >= CFiveFavs::kDots) return kNoErr;
    if (CPlatform::OptionDown()) {
        // Only the dot looks empty: the stored favourite keeps its values.
        favourites->ShowDot(i, CFiveFavs::kEmpty);
        // Otherwise the next press would count as one on the current dot and skip the storing.
        if (favourites->current == i) favourites->current = -1;
        return kNoErr;
    }
    const CTransFav &fav = TransitionFavourite(i);
    if (i != favourites->current) {
        if (favourites->current >= 0) favourites->ShowDot(favourites->current, CFiveFavs::kPlain);
        // Read before the dot is marked, because the image is the only record of being empty.
        const bool empty = favourites->DotState(i) == CFiveFavs::kEmpty;
        favourites->ShowDot(i, CFiveFavs::kMarked);
        favourites->current = int32_t(i);
        if (empty) {
            // Storing previews the new favourite already.
            StoreFavourite(i);
            return kNoErr;
        }
        if (list) {
            // Clearing first leaves no row highlighted when the favourite's transition is not in
            // the list.
            list->Highlight(-1);
            list->SelectName(fav.name);
        }
        if (LiveElement(listArea)) listArea->Invalidated(0);
        PlaceKnob(fav.speed);
        ApplyTransition(fav.name, fav.speed);
    }
    PreviewTransition(fav.name, fav.speed);
    return kNoErr;
}

// ---- the slider

float CInTransDlg::SliderSpeed() const
{
    // Without a live knob the middle speed is used.
    return LiveElement(sliderKnob) ? SpeedForKnob(sliderKnob->Location().left) : 0.5f;
}

void CInTransDlg::PlaceKnob(float speed)
{
    if (LiveElement(sliderKnob)) Move(sliderKnob, KnobForSpeed(speed), sliderKnob->Location().top);
}

// Shows the speed by brightness: at 1 the hare has opacity 0.7 and the turtle 0.3, at 0 the
// reverse, and at 0.5 both have 0.5.
void CInTransDlg::SetSliderLook(float speed)
{
    if (LiveElement(hare)) hare->SetImOpacity(0.3f + 0.4f * speed, 1);
    if (LiveElement(turtle)) turtle->SetImOpacity(0.7f - 0.4f * speed, 1);
}

long CInTransDlg::PressSliderBase(C2iVector local)
{
    // A press at x = 57 gives 52 / 104 = 0.5, which puts the knob's left edge at 50. Only the knob
    // moves here; the slides get the speed with the next Commit.
    PlaceKnob(std::clamp(float(local.x - 5) / 104.0f, 0.0f, 1.0f));
    return kNoErr;
}

long CInTransDlg::PressSliderKnob()
{
    UnmarkFavourite();
    // A Control press resets the speed to the middle once the button is released, and is committed
    // like a drag.
    if (CPlatform::ControlDown()) {
        while (CPlatform::ButtonDown()) CAppl::Heartbeat(1, 1, 0);
        PlaceKnob(0.5f);
        Commit();
        return kNoErr;
    }
    const C2iVector press = CPlatform::PointerLoc();
    // The drag adds the pointer's distance from the press to this start, so the knob does not jump
    // under the pointer: from 50, a move from x 200 to 230 asks for 80, within the knob's limits.
    const int32_t start = sliderKnob->Location().left;
    {
        // The extra block ends the hiding of the pointer before Commit runs.
        CPointerHider hidden;
        while (CPlatform::ButtonDown()) {
            // Keeps the program's periodic work going while this loop waits for the button.
            CAppl::Heartbeat(1, 1, 0);
            const int32_t p = std::clamp(start + CPlatform::PointerLoc().x - press.x, kKnobMin, kKnobMax);
            if (p != sliderKnob->Location().left) Move(sliderKnob, p, sliderKnob->Location().top);
            SetSliderLook(SliderSpeed());
        }
    }
    // Committing after the release makes a whole drag one undo step.
    Commit();
    return kNoErr;
}

// ---- the list

long CInTransDlg::PressScrollKnob()
{
    // A list that fits its area has nothing to scroll.
    if (!list || !list->tallerThanArea) return kNoErr;
    DragListKnob(list, scrollKnob, listArea);
    return kNoErr;
}

// Selects the row at once and then lets the same press drag the list. The slides are written only
// after the button is up and the scroll has snapped into place.
long CInTransDlg::PressRow(CElement *row)
{
    if (!list) return kNoErr;
    list->HighlightElement(row);
    int32_t lastY = CPlatform::PointerLoc().y;
    while (CPlatform::ButtonDown()) {
        CAppl::Heartbeat(1, 1, 0);
        const int32_t y = CPlatform::PointerLoc().y;
        // Scrolls by the change since the last round, not since the press, so the distance is not
        // counted twice.
        if (y != lastY) list->ScrollBy(y - lastY);
        lastY = y;
    }
    list->SnapScroll();
    // The choice now comes from the list, so the favourite's dot should no longer look chosen.
    UnmarkFavourite();
    Commit();
    PreviewTransition(list->SelectedElement(), SliderSpeed());
    return kNoErr;
}

// Repeats the preview of the present choice without writing to a slide.
long CInTransDlg::PressPanel()
{
    if (LiveElement(dialogElement) && dialogElement->Visible() && list && list->SelectedElement())
        PreviewTransition(list->SelectedElement(), SliderSpeed());
    return kNoErr;
}

// ---- the buttons

long CInTransDlg::PressDone()
{
    if (!TrackButtonPress(doneButton)) return kNoErr;
    doneButton->SetImage(0, 0, 1, 1, 1);
    // Nothing is committed here; choices made earlier have already been written.
    Close();
    return kNoErr;
}

long CInTransDlg::PressDice()
{
    // An empty list also has to stop here because the row count is the divisor below.
    if (!list || list->RowCount() < 1) return kNoErr;
    for (;;) {
        // The remainder keeps the row in range: with 5 rows, 17 picks row 2.
        list->Highlight(ProgramRand() % list->RowCount());
        if (const char *name = list->SelectedElement()) PreviewTransition(name, SliderSpeed());
        // A key or click that came during the preview ends the dice as it is.
        if (CPlatform::InterruptionInQueue() || !CAppl::CanActivate(0)) break;
        if (CAppl *app = CAppl::Appl()) app->Dispatch();
        // Tested again because Dispatch may have let in an event or sent the program to the
        // background.
        if (CPlatform::InterruptionInQueue() || !CAppl::CanActivate(0)) break;
    }
    // Drops the key or click that stopped the dice, so it does not go on to press something.
    CPlatform::FlushQueue();
    // The rows tried on the way were only previewed; the last one becomes a single undo step.
    Commit();
    return kNoErr;
}

long CInTransDlg::HoverDice(C2iVector local)
{
    const float want = Inside(diceButton, local) && CAppl::CanActivate(0) ? kDiceLit : kDiceRest;
    // Set only on a change, so a resting pointer causes no redraw at every heartbeat.
    if (diceButton->ImOpacity() != want) diceButton->SetImOpacity(want, 1);
    return kNoErr;
}

// ---- keys

uint8_t CInTransDlg::ListKey(CKeyEvent &key)
{
    const bool act = key.message == kMsgKeyDown;
    const uint8_t ch = key.ch;
    if (key.command && (ch == 'Z' || ch == 'z' || ch == 'Y' || ch == 'y' || key.vk == 'Z' || key.vk == 'Y')) {
        if (!act) return 1;
        CUndoData *record = UndoRecord();
        const bool undo = ch == 'Z' || ch == 'z' || key.vk == 'Z';
        // One procedure serves both directions, since Rearm swaps it; the flags decide whether the
        // key pressed fits the step's present direction.
        if (record && record->perform && (undo ? record->canUndo : record->canRedo)) record->perform(record);
        return 1;
    }
    if (!key.command && IsAsciiLetter(ch) && CIntlSupport::language != 1) {
        if (!act || !list) return 1;
        const char *before = list->SelectedElement();
        if (list->JumpToLetter(char(ch)) && list->SelectedElement() != before) {
            // Reached only when the jump changed the selected row, so typing the same letter
            // without effect makes no undo step.
            Commit();
            if (dialogElement->Visible()) PreviewTransition(list->SelectedElement(), SliderSpeed());
        }
        return 1;
    }
    if (!act) return key.command || key.taken ? 1 : 0;
    CNanoFilmstrip *strip = NanoFilmstrip();
    switch (key.vk) {
    case kVkReturn:
        FlashButton(doneButton);
        // Return commits the present row and speed before hiding, which also catches a speed set
        // by a press on the slider base.
        Commit();
        Hide();
        return 1;
    case kVkEscape:
        // Escape adds no commit and takes none back: edits already made remain and can be undone.
        Hide();
        return 1;
    case kVkPrior:
    case kVkNext:
        // Moves by a whole page of kVisibleRows rows; a positive distance goes towards the start
        // of the list.
        if (list) list->ScrollBy(key.vk == kVkPrior ? kVisibleRows * kRowPitch : -kVisibleRows * kRowPitch);
        CPlatform::FlushQueue();
        return 1;
    case kVkLeft:
    case kVkRight:
        if (strip) {
            // Steps to the neighbouring slide with the old selection cleared first, then brings
            // the big filmstrip, the panels and this dialog into line with it.
            strip->ClearSelection(1);
            const uint8_t forward = key.vk == kVkRight ? 1 : 0;
            strip->StepCurrent(forward, forward);
            CPlatform::FlushQueue();
            strip->SyncBigFilmstrip();
            RefreshAnimatePanels(1);
            RefreshFromSlide();
        }
        return 1;
    case kVkUp:
    case kVkDown: {
        if (!list) return 1;
        const long h = list->SelectedPosition();
        // With no row selected there is nothing to step from, so the arrow keys scroll the list
        // and leave the slides alone.
        if (h < 0) {
            ScrollListWhileKeyHeld(list, key.vk, key.vk == kVkUp ? kRowPitch : -kRowPitch);
            return 1;
        }
        // Up stops at row 0. Each step is committed and previewed like a click on the row.
        list->Highlight(key.vk == kVkUp ? std::max(h - 1, 0L) : h + 1);
        Commit();
        if (dialogElement->Visible()) PreviewTransition(list->SelectedElement(), SliderSpeed());
        return 1;
    }
    default:
        return key.command || key.taken ? 1 : 0;
    }
}

// ---- shared handlers

long TransitionDialogKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CInTransDlg *dialog = DialogOf(element);
    // A key that ListKey does not claim passes on with key.taken unchanged.
    if (dialog && dialog->ListKey(key)) {
        key.taken = 1;
        if (taken) *taken = element;
    }
    return kNoErr;
}

long TransitionDiceClick(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CInTransDlg *dialog = DialogOf(element)) dialog->PressDice();
    return Take(element, taken);
}

long TransitionDiceHover(CElement *element, C2iVector local)
{
    if (CInTransDlg *dialog = DialogOf(element)) dialog->HoverDice(local);
    return kNoErr;
}

long TransitionListClick(CElement *row, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // Rows are made by the list, so the way back to the dialog is the context given to BuildItems;
    // the cast gives null when that object is of another class.
    CMenuItemData *data = LiveElement(row) ? CPopUpMenu::GetItemData(row) : nullptr;
    auto *dialog = data ? dynamic_cast<CInTransDlg *>(data->contextObject) : nullptr;
    if (dialog && dialog->IsValid()) dialog->PressRow(row);
    // The row is claimed even when no dialog was found for it.
    return Take(row, taken);
}
