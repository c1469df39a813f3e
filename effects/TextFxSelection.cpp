// The text effects dialog's selection of text elements, its clipboard, moves by key and by drag, and
// deletion; each with its step in the application's undo record. Deleted text is only hidden until its
// step is discarded.
#include "effects/CTextFxDlg.h"

#include "collect/SequenceUndo.h"
#include "effects/KeyRepeat.h"
#include "effects/TextFxParts.h"
#include "effects/TextFxRoomLinks.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CTxElem.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTeCanvas.h"

#include <memory>
#include <new>
#include <vector>

using namespace TextFxParts;

namespace {

constexpr long kLayerPriority = 0x2001;
constexpr int32_t kVkLeftArrow = 37, kVkUpArrow = 38, kVkRightArrow = 39, kVkDownArrow = 40;

// Text elements are placed by their positioner's offset alone; a drag leaves its move in the relative
// position, which is folded into the offset here.
void PlaceAt(CElement *e, float x, float y)
{
    CPositioner &p = PositionerOf(e);
    // Callers that end a drag pass the place on screen, which already holds the move. Kept here,
    // the move would count twice: 100 dragged by 20 gives offset 120, and a leftover 20 would show
    // it at 140.
    p.relPos = C2Vector{0, 0};
    p.offset = C2Vector{x, y};
    e->SetLocation(C2iVector{e->Location().left, e->Location().top}, 1);
}

void ForgetEdited(CTextFxDlg &d, CElement *e)
{
    // Another element's text stays in the editor. The pointer is dropped before the editor is
    // emptied, so the empty text cannot be taken for this element's.
    if (TextFx().edited != e) return;
    TextFx().edited = nullptr;
    if (d.editor) {
        d.editor->TeSet("");
        d.editor->TeRefresh();
    }
}

void RecordStep(int32_t kind, CUndoData::Proc undo, CUndoData::Proc discard)
{
    CUndoData &record = *UndoRecord();
    SetUndoStep(record, kind, undo, discard);
    record.canUndo = 1;
    record.canRedo = 0;
}

void UnmarkTextDots(CTextFxDlg &d) { TextFxRoom::UnmarkDots(d.textDots); }

// A paste's or a delete's undo and redo: the step's elements shown where undoing shows them
// (showOnUndo) and hidden the other way, then the record turned round.
void ShowStepElements(CUndoData *record, bool showOnUndo)
{
    CTextFxDlg *d = TextFxDialog();
    if (!d || !record) return;
    // Read before the flags turn. Undoing a paste has canUndo 1 and showOnUndo false, which
    // differ, so the elements hide; redoing it has canUndo 0, which matches, so they show. A
    // delete passes true and gets the opposite.
    const bool show = (record->canUndo != 0) == showOnUndo;
    for (CElement *e : d->stepElements) {
        // The list holds plain pointers that may outlive their elements, so liveness is tested
        // before anything is read from them. Elements of another layer are left alone.
        if (!CElement::IsLive(e) || e->Parent() != d->pageLayer) continue;
        if (show) {
            e->Show(1);
        } else {
            ForgetEdited(*d, e);
            e->Hide(1);
        }
    }
    FlipUndoFlags(record);
}

} // namespace

// Selection is kept in the element's own state: 2 is selected, 0 is not, and the loops here test
// for nonzero. A null or dead element counts as success.
long CTextFxDlg::SelectElement(CElement *element, uint8_t select)
{
    if (!element || !CElement::IsLive(element)) return kNoErr;
    // The element's state-change callback hears of it through the framework.
    element->SetState0(select ? 2 : 0, 1);
    return kNoErr;
}

long CTextFxDlg::InvertSelection()
{
    std::vector<CElement *> all = Elements(pageLayer);
    // With A selected and B and C not, last is C: A goes off, B goes on, then C goes on. When
    // everything is selected last stays null and all are deselected.
    CElement *last = nullptr;
    for (CElement *e : all)
        if (CElement::IsLive(e) && e->State0() == 0) last = e;
    // The last unselected element changes last, so the editor ends up on it.
    for (CElement *e : all) {
        if (e == last || !CElement::IsLive(e)) continue;
        SelectElement(e, e->State0() ? 0 : 1);
    }
    if (last && CElement::IsLive(last)) SelectElement(last, 1);
    return kNoErr;
}

long CTextFxDlg::NudgeElement(CTxElem *record, int32_t vk, uint8_t recordPrevious)
{
    CElement *e = record ? record->element : nullptr;
    if (!e || !CElement::IsLive(e)) return kNoErr;
    // This is the place an undo returns to. Repeats of a held key pass 0 here, so they do not
    // overwrite the start of the move.
    if (recordPrevious) record->spareRect = e->Location();
    // With Option held, the right arrow takes a left of 100 to 105, otherwise to 101.
    const float step = CPlatform::OptionDown() ? 5.0f : 1.0f;
    C2Vector at{float(e->Location().left), float(e->Location().top)};
    switch (vk) {
    case kVkLeftArrow: at.x -= step; break;
    case kVkUpArrow: at.y -= step; break;
    case kVkRightArrow: at.x += step; break;
    case kVkDownArrow: at.y += step; break;
    default: break;
    }
    PlaceAt(e, at.x, at.y);
    // The record keeps the place it was moved to: the move undo swaps it with the previous one.
    record->rect = e->Location();
    UnmarkTextDots(*this);
    return kNoErr;
}

long CTextFxDlg::NudgeSelected(int32_t vk, uint8_t recordPrevious)
{
    for (CElement *e : Elements(pageLayer)) {
        if (!CElement::IsLive(e) || !e->Visible() || !e->State0()) continue;
        if (long code = NudgeElement(RecordOf(e), vk, recordPrevious)) return code;
    }
    return kNoErr;
}

long CTextFxDlg::NudgeSelection(int32_t vk)
{
    // The earlier step goes first, before the nudge writes new places into the records that a move
    // undo reads.
    ClearUndoStep(*UndoRecord());
    if (long code = NudgeSelected(vk, 1)) return code;
    RecordStep(kUndoNudge, UndoMoveStep, nullptr);
    // The whole hold is one undo step. Ten repeats of 1 after a first move from 100 leave
    // spareRect at 100 and rect at 111, so one undo goes back to 100.
    RepeatEasingWhileHeld(vk, [&] { NudgeSelected(vk, 0); });
    return kNoErr;
}

// Undo and redo are the same swap. With rect at 110 and spareRect at 100, the first call places
// the text at 100 and exchanges the two; the second brings it back to 110.
long CTextFxDlg::UndoMoves()
{
    CUndoData *record = UndoRecord();
    FlipUndoFlags(record);
    for (CElement *e : Elements(pageLayer)) {
        CTxElem *text = RecordOf(e);
        if (!text || !e->State0()) continue;
        PlaceAt(e, float(text->spareRect.left), float(text->spareRect.top));
        const CiRect keep = text->rect;
        text->rect = text->spareRect;
        text->spareRect = keep;
    }
    if (central) central->Invalidated(1);
    return kNoErr;
}

// The record passed in is not needed, since UndoMoves fetches the application's record itself.
void UndoMoveStep(CUndoData *)
{
    if (CTextFxDlg *d = TextFxDialog()) d->UndoMoves();
}

long ElementDragHook(CElement *layer, CElement **dropElement, C2iVector point, CDragRecord &drag)
{
    CTextFxDlg *d = TextFxDialog();
    // Drags on other layers are let through with no error and no undo step.
    if (!d || !layer || layer != d->pageLayer || !layer->Visible() || drag.further == 0) return kNoErr;
    if (drag.phase == CDragRecord::kPhaseStart) {
        RecordStep(kUndoElementDrag, UndoMoveStep, nullptr);
        for (const CDragItem &item : drag.items) {
            auto *e = dynamic_cast<CCoElement *>(item.element);
            if (!e || !CElement::IsLive(e)) break;
            // Saved at the start of the drag, while the element still stands where undo must put
            // it.
            if (CTxElem *record = CTextFxDlg::RecordOf(e)) record->spareRect = e->Location();
        }
    } else if (drag.phase == CDragRecord::kPhaseDrop) {
        for (const CDragItem &item : drag.items) {
            CElement *e = item.element;
            CTxElem *record = CTextFxDlg::RecordOf(e);
            if (!record) continue;
            // Location already includes the drag, so placing the element at its own location turns
            // the move into a plain offset.
            PlaceAt(e, float(e->Location().left), float(e->Location().top));
            record->rect = e->Location();
        }
        UnmarkTextDots(*d);
        const CiRect local = layer->LocalLocation();
        // The layer offers itself as the drop target when the point lies inside its local
        // rectangle; otherwise the caller's value is left untouched.
        if (dropElement && local.Contains(point.x, point.y)) *dropElement = layer;
    }
    return kNoErr;
}

// ---- clipboard

long CTextFxDlg::CopyTextElement(CTxElem *&out, CTxElem *source)
{
    // Every failure below leaves out null, so a caller never holds a half-made copy.
    out = nullptr;
    if (!source || !source->text || !source->text->style || !source->text->text) return kErrState;
    // The copy lands where the text is now; the move undo's previous place stays as it was.
    if (source->element && CElement::IsLive(source->element)) source->rect = source->element->Location();
    // A count of 2 lets two copies through and refuses each one after that, because it stays at 0.
    // A negative count sets no limit.
    if (copiesBeforeFailure == 0) return kErrMemory;
    if (copiesBeforeFailure > 0) --copiesBeforeFailure;
    auto string = std::unique_ptr<CAnimString>(new (std::nothrow) CAnimString(*source->text->style, *source->text->text));
    if (!string || !string->IsValid()) return kErrMemory;
    auto copy = std::unique_ptr<CTxElem>(new (std::nothrow) CTxElem(*source));
    if (!copy || !copy->IsValid()) return kErrMemory;
    // The string leaves its owner once both objects have proved valid; an earlier return frees it.
    copy->text = string.release();
    copy->animatorsStale = 1;
    // The copy must not point at the source's animators, so it starts with none and is marked
    // stale.
    copy->inAnimator = nullptr;
    copy->outAnimator = nullptr;
    out = copy.release();
    return kNoErr;
}

long CTextFxDlg::Copy()
{
    if (!clipboard) return kNoErr;
    // The clipboard owns its records, and they are deleted before the list forgets them. Copying
    // with nothing selected therefore leaves it empty.
    for (size_t i = 0; i < clipboard->Count(); ++i) delete (*clipboard)[i];
    clipboard->Clear();
    for (CElement *e : Elements(pageLayer)) {
        CTxElem *record = RecordOf(e);
        if (!record || !e->State0()) continue;
        CTxElem *copy = nullptr;
        // Text that cannot be copied is skipped and the rest still goes to the clipboard.
        if (CopyTextElement(copy, record)) continue;
        if (!clipboard->Append(copy)) delete copy;
    }
    return kNoErr;
}

long CTextFxDlg::Paste()
{
    CUndoData &undo = *UndoRecord();
    ClearUndoStep(undo);
    if (!page || !pageLayer || !clipboard || !central) return kNoErr;
    std::vector<CElement *> pasted;
    long code = kNoErr;
    for (size_t i = 0; i < clipboard->Count() && !code; ++i) {
        CTxElem *from = (*clipboard)[i];
        CTxElem *copy = nullptr;
        // Each paste copies the clipboard's record again, so the clipboard keeps its own and can
        // be pasted repeatedly.
        if ((code = CopyTextElement(copy, from))) break;
        if ((code = CreateElementForText(copy, from->rect.left, from->rect.top, 0, 0))) {
            delete copy;
            break;
        }
        CElement *e = copy->element;
        // Until the page takes the record, both it and its element belong to this loop, so a
        // failure deletes the two here.
        if ((code = page->AppendElement(copy))) {
            delete e;
            copy->element = nullptr;
            delete copy;
            break;
        }
        CExSysCreation creation;
        if ((code = pageLayer->AddDescendent(e, kLayerPriority, 0, nullptr, &creation))) {
            delete e;
            copy->element = nullptr;
            // The page holds the record by now, so it is removed through the page and not deleted
            // directly. Its element pointer is cleared first because that element is gone.
            page->DeleteElement(copy);
            break;
        }
        e->SetLocation(C2iVector{e->Location().left, e->Location().top}, 1);
        e->Show(1);
        pasted.push_back(e);
    }
    // What was pasted before a failure stays, laid out like the rest.
    const long layout = RelayoutAll(0);
    central->Invalidated(1);
    if (code) return code;
    if (layout) return layout;
    if ((code = RefreshEditedText())) return code;
    RecordStep(kUndoPaste, UndoPaste, DiscardPaste);
    // Set after the step is recorded, since discarding an earlier paste empties this list.
    stepElements = pasted;
    return kNoErr;
}

void UndoPaste(CUndoData *record) { ShowStepElements(record, false); }

void DiscardPaste(CUndoData *)
{
    if (CTextFxDlg *d = TextFxDialog()) d->DestroyHiddenStepElements();
}

void CTextFxDlg::DestroyHiddenStepElements()
{
    std::vector<CElement *> step;
    // The member is empty before anything is destroyed, so no dead pointers stay in it.
    step.swap(stepElements);
    for (CElement *e : step) {
        // A visible element means the paste still stands, and discarding its step keeps it. Those
        // hidden by an undo are destroyed.
        if (!CElement::IsLive(e) || e->Parent() != pageLayer || e->Visible()) continue;
        if (CTxElem *record = RecordOf(e)) DeleteTextElement(record);
    }
}

// ---- deletion

long CTextFxDlg::HideSelected()
{
    // The list describes one step at a time, so the previous step's elements are dropped before
    // the new ones are gathered.
    stepElements.clear();
    for (CElement *e : Elements(pageLayer)) {
        if (!CElement::IsLive(e) || !e->Visible() || !e->State0()) continue;
        ForgetEdited(*this, e);
        e->Hide(1);
        stepElements.push_back(e);
    }
    return kNoErr;
}

long CTextFxDlg::DeleteSelected()
{
    // Cleared before hiding, while stepElements still lists an earlier paste's elements for its
    // discard to find.
    ClearUndoStep(*UndoRecord());
    const long code = HideSelected();
    RecordStep(kUndoDelete, UndoDelete, PurgeHiddenElements);
    return code;
}

long CTextFxDlg::CutSelected()
{
    // Undoing a cut shows the text again but leaves the clipboard's copies in place.
    RecordStep(kUndoCut, UndoDelete, PurgeHiddenElements);
    Copy();
    return HideSelected();
}

void UndoDelete(CUndoData *record) { ShowStepElements(record, true); }

long CTextFxDlg::DeleteTextElement(CTxElem *record)
{
    if (!record) return kNoErr;
    if (CElement *e = record->element) {
        if (TextFx().edited == e) TextFx().edited = nullptr;
        // An element in a layer is destroyed through its parent; one without a parent is deleted
        // directly.
        if (CElement *parent = e->Parent()) parent->DestroyDescendent(e, 1, 0);
        else delete e;
        // Cleared before the page deletes the record, so the record never carries a pointer to a
        // destroyed element.
        record->element = nullptr;
    }
    if (page) page->DeleteElement(record);
    return kNoErr;
}

long CTextFxDlg::DeleteHiddenElements()
{
    stepElements.clear();
    if (!pageLayer) return kNoErr;
    // A copy of the child list is walked because destroying a child changes the original. Each
    // hidden child goes, whether or not a step listed it.
    for (CElement *e : std::vector<CElement *>(pageLayer->Children())) {
        if (e->Visible()) continue;
        ForgetEdited(*this, e);
        // Looked up while the element still exists; after the next call it could not be asked for
        // its record.
        CTxElem *record = RecordOf(e);
        pageLayer->DestroyDescendent(e, 1, 0);
        if (record) {
            record->element = nullptr;
            if (page) page->DeleteElement(record);
        }
    }
    return kNoErr;
}
