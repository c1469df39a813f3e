// The text effects dialog's style handlers: the dice, the two colour pickers, alignment, position and font
// items with their undo steps, the move undo, and the style buttons' hover lighting.
#include "effects/CTextFxDlg.h"

#include "collect/SequenceUndo.h"
#include "effects/TextFxParts.h"
#include "effects/TextFxRoomLinks.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CAnimMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTeCanvas.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/NameText.h"

#include <algorithm>
#include <cstring>

namespace {

using TextFxParts::Elements;
using TextFxParts::CopyName;
using TextFxParts::PositionerOf;

// The two opacities sit on either side of 0.5, the value Light compares against to tell which
// state a button is in.
constexpr float kLit = 0.6f, kDim = 0.3f;

CTextFxDlg *Dialog() { return TextFxDialog(); }

// Handlers call this first, so an early return leaves no older step that could be undone against
// changed data.
void Clear() { ClearUndoStep(*UndoRecord()); }

// Stores a step in the one shared undo record. The owner value goes into data[0], where
// UndoProperty reads it back as the property code to reverse, and the flags start as undoable and
// not yet redoable.
void Record(int32_t kind, CUndoData::Proc undo, intptr_t owner)
{
    CUndoData &record = *UndoRecord();
    SetUndoStep(record, kind, undo, nullptr);
    record.data[0] = owner;
    record.canUndo = 1;
    record.canRedo = 0;
}

// Cuts the name to kEffectLabelChars before it is shown; the buffer has one more byte for the NUL.
// A null name is written as an empty label.
void WriteLabel(CTxElement *label, const char *name)
{
    if (!label) return;
    char cut[CTextFxDlg::kEffectLabelChars + 1];
    TruncateAtBlank(cut, name ? name : "", CTextFxDlg::kEffectLabelChars);
    label->SetText(cut, 0);
    label->TxChanged(1, 1, 1);
    label->ResizeAroundTx(1, 0, 1, C2iVector{}, C2iVector{});
}

// A random in and out pair; false when either kind has none to give.
bool RandomPair(CDisplayName *&in, CDisplayName *&out)
{
    // Without a manager both pointers come back null. The records are tested as well as the names
    // because the dice read in->record and out->record without a further check.
    CAnimMgr *manager = GetAnimMgr();
    in = manager ? manager->RandomInAnimation() : nullptr;
    out = manager ? manager->RandomOutAnimation() : nullptr;
    return in && out && in->record && out->record;
}

// The dice roll until input waits in the queue or the application cannot be activated.
bool DiceGoOn() { return !CPlatform::InterruptionInQueue() && CAppl::CanActivate(0); }

// One procedure serves both directions: after an undo the flags go from 1 and 0 to 0 and 1, and
// the next call turns them back.
void Flip(CUndoData *record)
{
    record->canUndo = record->canUndo ? 0 : 1;
    record->canRedo = record->canRedo ? 0 : 1;
}

// Shared body of the property undo steps. The property is exchanged on the selected elements
// before the relayout, so that the layout and the edited text are rebuilt from the restored value.
long UndoProperty(CUndoData *record)
{
    CTextFxDlg *d = Dialog();
    if (!d || !record) return kNoErr;
    Flip(record);
    d->UndoPropertyOnSelected(long(record->data[0]));
    d->RelayoutSelected(0);
    if (d->central) d->central->Invalidated(1);
    return d->RefreshEditedText();
}

// Sets a button's opacity, only when it crosses the middle.
void Light(CElement *button, bool lit)
{
    // Comparing with 0.5 keeps repeated hover calls quiet: a button at 0.6 that should be lit is
    // not set again, while one at 0.3 is raised to 0.6. An element that is neither image nor text
    // is left alone.
    const float to = lit ? kLit : kDim;
    if (auto *image = dynamic_cast<CImElement *>(button)) {
        if ((image->ImOpacity() > 0.5f) != lit) image->SetImOpacity(to, 1);
    } else if (auto *text = dynamic_cast<CTxElement *>(button)) {
        if ((text->TxOpacity() > 0.5f) != lit) text->SetTxOpacity(to, 1);
    }
}

// The pointer must be in the button's own coordinates, since it is tested against LocalLocation.
bool PointerOver(CElement *button, C2iVector pointer)
{
    return button->LocalLocation().Contains(pointer.x, pointer.y) && CAppl::CanActivate(0);
}

} // namespace

// ---- the dice

long CTextFxDlg::RollDice()
{
    // With an element being edited the dice change that element; otherwise each round builds a
    // throwaway sample, plays it and deletes it.
    Clear();
    if (TextFx().edited) return RollDiceOnEdited();
    // Input queued before the roll would otherwise end the loop after its first round, because
    // DiceGoOn looks at the same queue.
    CPlatform::FlushQueue();
    do {
        CDisplayName *in = nullptr, *out = nullptr;
        // Nothing installed to roll: the dice stop.
        if (!RandomPair(in, out)) break;
        CElement *sample = nullptr;
        // A nonzero code or a missing sample ends the rolling; the loop has no other way to report
        // it, and the method still returns kNoErr.
        if (PreviewEffect(&sample, in->record->name, 1, 0) || !sample) break;
        sample->Hide(1);
        CTxElem *record = RecordOf(sample);
        if (!record) break;
        record->inSettings.SetName(in->record->name);
        // The names have just changed, so the animators built for the earlier ones must be marked
        // stale before the next preview.
        record->animatorsStale = 1;
        CopyName(record->outSettings.name, out->record->name);
        // The fade flags come from the two fade controls, reduced to 0 or 1; a missing control
        // counts as off.
        record->inSettings.fade = inFade ? uint8_t(inFade->UserData(0) != 0) : 0;
        record->outSettings.fade = outFade ? uint8_t(outFade->UserData(0) != 0) : 0;
        WriteLabel(inLabel, in->name);
        WriteLabel(outLabel, out->name);
        // The in effect was already handed to PreviewEffect, so this call passes 0 for in and 1
        // for out. RollDiceOnEdited has no such first step and passes 1 for both.
        PreviewElementEffect(sample, 0, 1, 1);
        DeleteTextElement(record);
    } while (DiceGoOn());
    if (central) central->Invalidated(1);
    return kNoErr;
}

// Rolls on the edited element's own record, so the last pair shown stays with the element when the
// dice stop. RollDice has emptied the undo step by then, and none is recorded here.
long CTextFxDlg::RollDiceOnEdited()
{
    CElement *edited = TextFx().edited;
    CTxElem *record = RecordOf(edited);
    if (!record) return kNoErr;
    // Remembered because the element is hidden during the roll and must come back only if it was
    // showing before.
    const bool wasVisible = edited->Visible();
    edited->Hide(1);
    CPlatform::FlushQueue();
    do {
        CDisplayName *in = nullptr, *out = nullptr;
        if (!RandomPair(in, out)) break;
        record->inSettings.SetName(in->record->name);
        CopyName(record->outSettings.name, out->record->name);
        record->animatorsStale = 1;
        record->inSettings.fade = inFade ? uint8_t(inFade->UserData(0) != 0) : 0;
        record->outSettings.fade = outFade ? uint8_t(outFade->UserData(0) != 0) : 0;
        WriteLabel(inLabel, in->name);
        WriteLabel(outLabel, out->name);
        PreviewElementEffect(edited, 1, 1, 1);
    } while (DiceGoOn() && CElement::IsLive(edited));
    // The element can go away while a preview runs, so the pointer is tested again before it is
    // used.
    if (CElement::IsLive(edited) && wasVisible) edited->Show(1);
    return kNoErr;
}

// ---- the colour pickers

bool CTextFxDlg::ColourUnder(C2iVector desk, uint32_t &rgb) const
{
    // Looks in the picker's picture first and falls back to the pixel on the screen, so a colour
    // can be taken from outside the picker too.
    auto *image = dynamic_cast<CImElement *>(picker);
    if (image && image->Shown() && image->Image()) {
        const C2iVector p = image->KelvoDesktopToLocal(desk);
        const CiRect r = image->LocalLocation();
        // The outermost pixel on each side does not count as picture: with a left of 0 and a right
        // of 100, x is accepted from 1 to 98.
        if (p.x > r.left && p.x < r.right - 1 && p.y > r.top && p.y < r.bottom - 1) {
            const CImage &picture = *image->Image();
            // The element may be larger than its picture, so the point is checked against the
            // picture's size before the pixel is read.
            if (p.x < picture.Width() && p.y < picture.Height() && p.x >= 0 && p.y >= 0) {
                // Drops the alpha byte; callers work on 24 bits and put 0xFF back when they store
                // the colour.
                rgb = picture.At(p.x, p.y) & 0xFFFFFFu;
                return true;
            }
        }
    }
    // Reached as well when the pointer is on the picker's border or the picker is hidden.
    return CPlatform::ScreenColour(desk, rgb);
}

namespace {

// Places the picker with its top-left corner (dy, dx) from the element's, on the desktop.
void PlacePicker(CElement *picker, CElement *from, int32_t dy, int32_t dx)
{
    // The offset is added in desktop coordinates and then converted for the picker's parent. From
    // an element at left 300 and top 400, dy -163 and dx -80 give the desktop point (220, 237).
    if (!picker || !from) return;
    const CiRect b = from->LocalToKelvoDesktop(from->LocalLocation());
    C2iVector at{b.left + dx, b.top + dy};
    if (CElement *parent = picker->Parent()) at = parent->KelvoDesktopToLocal(at);
    picker->SetLocation(at, 0);
}

// Follows the pointer while the button is down; each new colour goes to apply. True when one was taken.
template <class Apply>
bool TrackColour(const CTextFxDlg &d, uint32_t &colour, Apply apply)
{
    // colour is both input and result: it keeps the caller's starting value until a colour is
    // found under a moved pointer, so it can be used even when false is returned.
    bool taken = false;
    C2iVector last = CPlatform::PointerLoc();
    bool first = true;
    while (CPlatform::ButtonDown()) {
        const C2iVector p = CPlatform::PointerLoc();
        // A resting pointer does no work; apply runs only after a move that found a colour.
        if (first || p.x != last.x || p.y != last.y) {
            uint32_t rgb = colour;
            // The first look only settles where the pointer starts: a press without a move takes nothing.
            if (!first && d.ColourUnder(p, rgb)) {
                taken = true;
                colour = rgb;
                apply(rgb);
            }
            last = p;
            first = false;
        }
        // Waits between polls so that the loop does not spin while the button is held.
        CAppl::WaitForInput(CAppl::kIdleMicros);
    }
    return taken;
}

} // namespace

// Previews by filling the central picture during the drag and touches the page's own colour only
// after release. The editor is hidden throughout and shown again at the end.
long CTextFxDlg::PickBackgroundColor(CElement *pressed)
{
    PlacePicker(picker, pressed, -163, -80);
    Clear();
    if (editor) editor->Hide(1);
    if (picker) ShowWithTransition(picker, "Ripple", 0.75f);
    if (editor) editor->Invalidate(nullptr);
    uint32_t colour = page ? page->BackgroundColor() & 0xFFFFFFu : 0;
    CImage *picture = central ? central->Image() : nullptr;
    const bool taken = TrackColour(*this, colour, [&](uint32_t rgb) {
        if (!picture) return;
        // The fill respects the active area, so it is reset first to cover the whole picture.
        picture->ResetActiveArea();
        picture->SetIVs(CImVector(255, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
        central->Invalidated(1);
    });
    if (picker) HideWithTransition(picker, "Dissolve", 0.4f);
    // Tracking yields 24 bits, so the opaque alpha is added here. A press without a move skips
    // this and keeps the page's colour.
    if (taken) SetBackgroundColor(0xFF000000u | colour);
    // The picture goes in every case; the page shows its colour.
    if (page) page->RemoveBackground(1);
    // Replaces whatever the preview left in the picture with the colour the page now holds, which
    // is why it follows SetBackgroundColor.
    if (page && picture) {
        picture->ResetActiveArea();
        picture->SetIVs(page->backgroundColour);
        central->Invalidated(1);
    }
    if (editor) {
        editor->Show(1);
        editor->TeRefresh();
    }
    CAppl::Heartbeat(1, 1, 0);
    TextFxRoom::UnmarkDots(textDots);
    return kNoErr;
}

long CTextFxDlg::PickTextColor()
{
    // The press is ignored while the current style menu is showing.
    if (StyleMenuVisible(*this, TextFx().menuKind)) return kNoErr;
    if (!style) return kNoErr;
    PlacePicker(picker, colourSelect, -8, -10);
    if (swatchSplit) swatchSplit->Show(1);
    Clear();
    if (picker) ShowWithTransition(picker, "Ripple", 0.75f);
    uint32_t colour = style->colour & 0xFFFFFFu;
    // The live value is filled in before colourPreview points at it, so a reader of the pointer
    // finds a current colour from the start. The pointer is cleared again once the drag ends.
    livePickedColour = 0xFF000000u | colour;
    colourPreview = &livePickedColour;
    TrackColour(*this, colour, [&](uint32_t rgb) {
        livePickedColour = 0xFF000000u | rgb;
        if (central) central->Invalidated(1);
        if (swatchSplit) {
            swatchSplit->SetFillColor(CImVector(255, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
            swatchSplit->Invalidated(1);
        }
    });
    // Runs whether or not a colour was taken; without one, the style receives its own colour
    // again.
    style->SetColor(0xFF000000u | colour);
    colourPreview = nullptr;
    if (swatchSplit) swatchSplit->Hide(1);
    if (picker) HideWithTransition(picker, "Dissolve", 0.4f);
    SetPropertyOnSelected(kPropColour);
    RelayoutSelected(0);
    if (central) central->Invalidated(1);
    if (long code = UpdateLabels()) return code;
    if (long code = RefreshEditedText()) return code;
    // Recorded after both early returns, so a failed label or text refresh leaves the undo step
    // empty.
    Record(kUndoStyleProperty, UndoStyleProperty, kPropColour);
    return kNoErr;
}

// ---- alignment, position, font

long CTextFxDlg::Align(int32_t alignment)
{
    Clear();
    RunStyleMenu(kMenuNone, nullptr);
    if (style) {
        // The old value is saved before it is overwritten; the undo step depends on this pair.
        style->prevAlignment = style->alignment;
        style->alignment = alignment;
    }
    // Menu row 0 is the title, so alignment i is marked on row 1 + i.
    if (alignMenu)
        for (long i = 0; i < 3; ++i) alignMenu->CheckItem(1 + i, i == alignment);
    UpdateLabels();
    SetPropertyOnSelected(kPropAlignment);
    RelayoutSelected(0);
    long code = kNoErr;
    // Exactly one of the two refreshes runs: alignment 2 refreshes after the step is recorded and
    // the layer invalidated, the others before. Its code is the result.
    if (alignment != 2) code = RefreshEditedText();
    Record(kUndoAlignment, UndoAlignment, kPropAlignment);
    if (pageLayer) pageLayer->Invalidated(1);
    if (alignment == 2) code = RefreshEditedText();
    return code;
}

// Places the rectangle within the central picture; without a picture the width and height are
// taken as 0.
void CTextFxDlg::PlaceRect(CiRect &rect, long position) const
{
    const CImage *picture = central ? central->Image() : nullptr;
    PlaceRectIn(rect, position, picture ? picture->Width() : 0, picture ? picture->Height() : 0);
}

// Positions 0 to 8 number a three by three grid row by row. In a 640 by 480 area, position 5 is
// row 1, column 2, so a rectangle 100 wide and 50 high gets left 540 and top 215.
void CTextFxDlg::PlaceRectIn(CiRect &rect, long position, int32_t W, int32_t H)
{
    const int32_t w = rect.Width(), h = rect.Height();
    // Half the width is an integer division, so a width of 101 in 640 is centred at 320 - 50 =
    // 270.
    const int32_t lefts[3] = {0, int32_t(float(W) * 0.5f - float(w / 2)), W - w};
    const int32_t tops[3] = {0, int32_t(float(H) * 0.5f - float(h / 2)), H - h};
    // An unknown position falls back to the top left corner.
    if (position < 0 || position > 8) position = 0;
    rect = CiRect(tops[position / 3], lefts[position % 3], tops[position / 3] + h, lefts[position % 3] + w);
}

// Moves the selected text as one group: the union of its rectangles is placed, and the same shift
// is applied to each element, which keeps their distances.
long CTextFxDlg::PositionSelection(long position)
{
    Clear();
    RunStyleMenu(kMenuNone, nullptr);
    bool any = false;
    CiRect bounds;
    for (CElement *e : Elements(pageLayer)) {
        if (!RecordOf(e) || !e->State0()) continue;
        const CiRect r = e->Location();
        bounds = any ? CiRect(std::min(bounds.top, r.top), std::min(bounds.left, r.left),
                              std::max(bounds.bottom, r.bottom), std::max(bounds.right, r.right))
                     : r;
        any = true;
    }
    // With nothing selected there is no union to place, and no undo step is recorded.
    if (!any) return kNoErr;
    CiRect placed = bounds;
    PlaceRect(placed, position);
    // For a union at left 100 and 200 wide, position 2 in a picture 640 wide gives left 440, so dx
    // is 340.
    const int32_t dx = placed.left - bounds.left, dy = placed.top - bounds.top;
    for (CElement *e : Elements(pageLayer)) {
        CTxElem *record = RecordOf(e);
        if (!record || !e->State0()) continue;
        // The record holds where the element stood, which the relayout makes the previous rectangle.
        record->rect = e->Location();
        // The positioner's offset and the element's location move by the same amount, so the two
        // stay in agreement.
        CPositioner &p = PositionerOf(e);
        p.offset.x += float(dx);
        p.offset.y += float(dy);
        const CiRect r = e->Location();
        e->SetLocation(C2iVector{r.left + dx, r.top + dy}, 0);
    }
    Record(kUndoPosition, UndoMoveStep, 0);
    RelayoutSelected(0);
    if (pageLayer) pageLayer->Invalidated(1);
    return RefreshEditedText();
}

// Stores the index and face name in the dialog's style, keeping the previous ones for undo, and
// then hands them to the selected elements.
long CTextFxDlg::FontChosen(long index)
{
    Clear();
    CFontScanner *fonts = GetFontScanner();
    // A font that has gone since the list was made falls back as a missing face does.
    if (fonts && (index < 0 || size_t(index) >= fonts->Count())) index = fonts->FallbackFace();
    if (style) {
        style->prevFontIndex = style->fontIndex;
        style->fontIndex = int32_t(index);
        // Copies the whole fixed field, so the saved name is complete before SetFaceName replaces
        // it.
        std::memcpy(style->prevFaceName, style->faceName, CTextInfo::kFaceBytes);
        const tagLOGFONTA *face = fonts ? fonts->FaceRecord(index) : nullptr;
        if (face) {
            // The extra zero byte ends the name even when it fills the record's field completely.
            char name[sizeof face->faceName + 1] = {};
            std::memcpy(name, face->faceName, sizeof face->faceName);
            style->SetFaceName(name);
        }
    }
    UpdateLabels();
    RunStyleMenu(kMenuNone, nullptr);
    SetPropertyOnSelected(kPropFont);
    RelayoutSelected(0);
    Record(kUndoFont, UndoFont, kPropFont);
    if (pageLayer) pageLayer->Invalidated(1);
    return RefreshEditedText();
}

void UndoStyleProperty(CUndoData *record)
{
    // The guard lasts until the function returns, so it covers the relayout and the text refresh.
    CPointerBusy busy;
    UndoProperty(record);
}

void UndoAlignment(CUndoData *record) { UndoProperty(record); }

void UndoFont(CUndoData *record) { UndoProperty(record); }


// ---- hover lighting

long HoverPictureButton(CElement *button, C2iVector pointer)
{
    CTextFxDlg *d = Dialog();
    if (!d || !button) return kNoErr;
    CTextFxGlobals &g = TextFx();
    // While a menu is showing, its own button is the lit one, wherever the pointer is.
    if (g.menu && StyleMenuVisible(*d, g.menuKind)) {
        Light(button, button == d->ButtonOfKind(g.menuKind));
        return kNoErr;
    }
    // The menu has closed, so the remembered kind is dropped; otherwise HoverTextButton would go
    // on lighting its button.
    g.menu = nullptr;
    g.menuKind = kMenuNone;
    Light(button, PointerOver(button, pointer));
    return kNoErr;
}

// Follows the remembered menu kind without resetting it. kMenuNone has no button, so the pointer
// decides in that case.
long HoverTextButton(CElement *button, C2iVector pointer)
{
    CTextFxDlg *d = Dialog();
    if (!d || !button) return kNoErr;
    const int32_t kind = TextFx().menuKind;
    if (d->ButtonOfKind(kind)) Light(button, button == d->ButtonOfKind(kind));
    else Light(button, PointerOver(button, pointer));
    return kNoErr;
}
