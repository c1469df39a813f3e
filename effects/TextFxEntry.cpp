// The text effects dialog's typing: new text at the caret, the editor's text laid out as it changes, the
// commit and the caret's next place, the dialog's keys, drawing the page's text and the effect previews.
#include "effects/CTextFxDlg.h"

#include "effects/RoomElements.h"
#include "effects/TextFxParts.h"
#include "effects/TextFxRoomLinks.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/studio/CAnimMgr.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CSgStSaver.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTeCanvas.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/NameText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

using namespace TextFxParts;

namespace {

// The starting size of the temporary text blocks. It is no limit on the text, since CopyEditorText
// grows a block when the text needs more.
constexpr size_t kWorkBlock = 256;
// A second press on the same element within this many ticks (1/60 s) is a double click.
constexpr uint64_t kDoubleClickTicks = 20;

// The editor's text with its NUL in the block, grown from at least `least` bytes. 9 when it cannot grow.
long CopyEditorText(const CTeCanvas &editor, CMemBlock &block, size_t least)
{
    // TeLength doesn't count the NUL, hence n + 1. In a block of 256 bytes a text of 255
    // characters fits as it is, while 256 characters grow the block to 257.
    const size_t n = size_t(editor.TeLength());
    if (block.Size() < std::max(least, n + 1) && block.Resize(std::max(least, n + 1), false)) return kErrMemory;
    editor.TeTextCopy(reinterpret_cast<char *>(block.Data()), block.Size());
    return kNoErr;
}

// The element's location grown by its physical delta, in its parent's co-ordinates.
CiRect PhysicalInParent(const CElement *e)
{
    const CiRect r = e->Location();
    const C2iVector up = e->PhysicalDeltaUpper(), low = e->PhysicalDeltaLower();
    return CiRect(r.top + up.y, r.left + up.x, r.bottom + low.y, r.right + low.x);
}

// The internal name of the animation a label shows; empty when none matches.
std::string EffectNameOf(const CTxElement *label)
{
    // Tries the label's text as a full display name first, and only then compares it with each
    // display name cut the same way. If two names are equal after the cut, the first in display
    // order wins.
    CAnimMgr *manager = GetAnimMgr();
    if (!manager || !label) return std::string();
    const std::string shown = label->TxText();
    SAnimRec *record = manager->IdFromName(shown.c_str());
    if (!record) {
        // The label holds the name cut to its field: find the display name it was cut from.
        for (long i = 0; i < manager->DisplayCount() && !record; ++i) {
            const char *full = manager->DisplayNameAt(AnimDisplayIndex(i));
            char cut[CTextFxDlg::kEffectLabelChars + 1];
            TruncateAtBlank(cut, full ? full : "", CTextFxDlg::kEffectLabelChars);
            if (full && shown == cut) record = manager->IdFromName(full);
        }
    }
    return record ? std::string(record->name, strnlen(record->name, sizeof record->name)) : std::string();
}

void SetEffectLabel(CTxElement *label, const char *internalName)
{
    // The reverse of EffectNameOf. The name must be cut with the same function and the same length
    // as there, or a shortened label could no longer be traced back to its effect. A name the
    // manager doesn't know leaves the label as it was.
    CAnimMgr *manager = GetAnimMgr();
    if (!manager || !label) return;
    const AnimDisplayIndex index = manager->IndexFromName(internalName);
    const char *shown = long(index) >= 0 ? manager->DisplayNameAt(index) : nullptr;
    if (!shown) return;
    char cut[CTextFxDlg::kEffectLabelChars + 1];
    TruncateAtBlank(cut, shown, CTextFxDlg::kEffectLabelChars);
    label->SetText(cut, 0);
    label->TxChanged(1);
    label->ResizeAroundTx();
}

void ShowToggle(CImElement *toggle, uint8_t on)
{
    if (!toggle) return;
    // User data 0 is the toggle's real state, which StartTextEntry reads back for the fades; the
    // image only has to follow it.
    toggle->SetUserData(0, on ? 1 : 0);
    toggle->SetImage(on ? 1 : 0, 0, 1, 1, 1);
}

} // namespace

// Brings the page in line with the editor. The first text typed makes a new element at the caret,
// and after that each call lays the editor's text out in the element being edited. The text stored
// with the string is written later, by CommitText.
long CTextFxDlg::StartTextEntry()
{
    if (!editor || !page || !pageLayer || !central || !central->Image()) return kNoErr;
    CTextFxGlobals &g = TextFx();
    // The element may have lost its record since the last call. Forgetting it here lets the typing
    // start a new element instead of being dropped further down.
    if (g.edited && !RecordOf(g.edited)) g.edited = nullptr;
    if (!g.edited) {
        if (editor->TeLength() <= 0) return kNoErr;
        CMemBlock text(CMemPool::Data(), 0);
        if (CopyEditorText(*editor, text, 1)) return kErrMemory;
        const std::string inName = EffectNameOf(inLabel), outName = EffectNameOf(outLabel);
        CTxElem *record = nullptr;
        if (long code = CreateAnimateElement(record, style, text, inName.c_str(), outName.c_str(), page->width,
                                             page->height, 1))
            return code;
        record->inSettings.fade = uint8_t(inFade->UserData(0) != 0);
        record->animatorsStale = 1;
        record->outSettings.fade = uint8_t(outFade->UserData(0) != 0);
        CElement *e = record->element;
        // Being edited before it is selected: its selection must not take it into the editor again.
        g.edited = e;
        e->SetState0(1, 1);
        const int32_t w = e->PhLocation().Width();
        // The caret marks the point the text is aligned to. With the caret at 400 and an element
        // 100 wide, the left edge goes to 400, 350 or 300 for alignment 0, 1 or 2. Later changes
        // of width are balanced by FitElementToString.
        const int32_t x = style->alignment == 1 ? caretX - w / 2 : style->alignment == 2 ? caretX - w : caretX;
        if (CPositioner *p = e->Positioner()) p->offset = C2Vector{float(x), float(caretY)};
        e->SetLocation(C2iVector{e->Location().left, e->Location().top}, 1);
        if (long code = record->text->PrepareOffscreen(PageScale(page->width, page->height), text)) {
            // Left on the page it would be made again on the next change.
            g.edited = nullptr;
            DeleteTextElement(record);
            return code;
        }
    }
    CTxElem *record = RecordOf(g.edited);
    if (!record || !record->text) return kNoErr;
    CMemBlock text(CMemPool::Data(), kWorkBlock);
    if (!text.IsValid() || CopyEditorText(*editor, text, kWorkBlock)) return kErrMemory;
    CImage *picture = central->Image();
    if (record->text->SetText(PageScale(picture->Width(), picture->Height()), text, 0) == kNoErr) {
        // The area redrawn covers the element before and after the change, because shorter text
        // would otherwise leave its old end on the screen. The offset turns it into the central
        // element's own co-ordinates: with the centre at left 50, an edge at 120 becomes 70.
        CiRect before = g.edited->PhLocation();
        FitElementToString(record->text, record, 1, 0);
        before.Union(g.edited->PhLocation());
        const CiRect at = central->PhLocation();
        before.Offset(-at.left, -at.top);
        central->Invalidated(before, 1);
    }
    return kNoErr;
}

// Ends the editing: stores the editor's text with the string, brings the layout up to date, then
// either works out where the next text begins or, if nothing was typed, removes the element. A
// failure on the way returns with the element still being edited.
long CTextFxDlg::CommitText()
{
    CTextFxGlobals &g = TextFx();
    CTxElem *record = RecordOf(g.edited);
    if (!record || !record->text || !editor || !page) {
        g.edited = nullptr;
        return kNoErr;
    }
    CAnimString *string = record->text;
    if (!string->text) {
        string->text = new (std::nothrow) CMemBlock(CMemPool::Data(), 0);
        if (!string->text) return kErrMemory;
    }
    // This is the lasting copy of the text. RelayoutElement builds from it and BeginEditElement
    // loads it into the editor, so it has to be written before the layout step below.
    if (CopyEditorText(*editor, *string->text, 1)) return kErrMemory;
    if (string->renderer) {
        CMemBlock text(CMemPool::Data(), kWorkBlock);
        if (!text.IsValid() || CopyEditorText(*editor, text, kWorkBlock)) return kErrMemory;
        CImage *picture = central->Image();
        string->SetText(PageScale(picture->Width(), picture->Height()), text, 0);
    } else if (long code = RelayoutElement(record, 1)) {
        return code;
    }
    CElement *e = g.edited;
    // Reads the string through the record again, because RelayoutElement may have deleted the one
    // that the local pointer names.
    if (record->text->CharCount() >= 1) {
        editor->TeSet("");
        editor->TeRefresh();
        const CiRect ph = PhysicalInParent(e);
        // The next text starts right below this one and at the same aligned edge or middle, so
        // lines typed one after another form a column.
        caretY = ph.bottom;
        switch (record->text->style ? record->text->style->alignment : -1) {
        case 0: caretX = ph.left; break;
        case 1: caretX = ph.left + (ph.right - ph.left) / 2; break;
        case 2: caretX = ph.right; break;
        default: break;
        }
        // Keeps the next text on the picture, taking it to be as high as this one. With a picture
        // 480 high and an element of 60 the limit is 420, so a bottom edge at 450 puts the caret
        // at 420.
        const int32_t limit = central->Image()->Height() - e->Location().Height();
        if (caretY > limit) caretY = limit;
    } else {
        // Cleared before the deletion, so that ElementStateHook cannot start a second commit if
        // the element is deselected while it is being removed.
        g.edited = nullptr;
        DeleteTextElement(record);
    }
    g.edited = nullptr;
    TextFxRoom::UnmarkDots(textDots);
    return kNoErr;
}

// A new layout replaces the string, and the new one may have no renderer yet. This prepares it
// again from the editor's text, which can be ahead of the stored text while the user is typing.
long CTextFxDlg::RefreshEditedText()
{
    CTxElem *record = RecordOf(TextFx().edited);
    if (!record || !record->text || !editor || !page) return kNoErr;
    CMemBlock text(CMemPool::Data(), kWorkBlock);
    if (!text.IsValid() || CopyEditorText(*editor, text, kWorkBlock)) return kErrMemory;
    if (!record->text->renderer) return record->text->PrepareOffscreen(PageScale(page->width, page->height), text);
    return kNoErr;
}

// Loads an element into the editor and makes its look the dialog's current one. Nothing happens
// while another element is being edited; that one has to be committed first.
long CTextFxDlg::BeginEditElement(CElement *element)
{
    CTextFxGlobals &g = TextFx();
    if (g.edited) return kNoErr;
    CTxElem *record = RecordOf(element);
    if (!record || !record->text || !editor || !page) return kNoErr;
    // Once opened for editing, a sample counts as the user's own text, and PreviewEffect no longer
    // deletes it.
    record->sample = 0;
    const char *now = record->text->text ? reinterpret_cast<const char *>(record->text->text->Data()) : "";
    const size_t size = record->text->text ? record->text->text->Size() : 0;
    // The stored block need not end in a NUL, so the search for the end stops at the block's size.
    editor->TeSet(std::string(now, strnlen(now, size)).c_str());
    CMemBlock text(CMemPool::Data(), kWorkBlock);
    if (!text.IsValid() || CopyEditorText(*editor, text, kWorkBlock)) return kErrMemory;
    editor->TeRefresh();
    editor->TeSetSelection(CTeCanvas::kSelectEnd, CTeCanvas::kSelectEnd);
    CAppl::Heartbeat(1, 1, 0);
    // Other work may have run during the heartbeat, so the element must still have a record before
    // the record is used again. The element counts as edited only after PrepareOffscreen has
    // worked, so a failure leaves no half-opened edit.
    if (!RecordOf(element)) return kNoErr;
    if (long code = record->text->PrepareOffscreen(PageScale(page->width, page->height), text)) return code;
    g.edited = element;
    if (record->text->style) {
        // A copy is needed because the dialog deletes its style when it takes another. If the copy
        // cannot be made, the old style stays and the editing goes on.
        auto *copy = new (std::nothrow) CTextInfo(*record->text->style);
        if (copy && copy->IsValid()) {
            delete style;
            style = copy;
        } else {
            delete copy;
        }
    }
    UpdateLabels();
    SetEffectLabel(inLabel, record->inSettings.name);
    SetEffectLabel(outLabel, record->outSettings.name);
    ShowToggle(inFade, record->inSettings.fade);
    ShowToggle(outFade, record->outSettings.fade);
    return kNoErr;
}

long CTextFxDlg::DoubleClickCheck(CElement *element, CElement **taken)
{
    CTextFxGlobals &g = TextFx();
    CElement *room = nullptr;
    if (long code = FindAnimateRoom(room)) return code;
    // Multiplying before dividing keeps the parts of a second: 1,500,000 microseconds become 90
    // ticks, where dividing first would give 60.
    const uint64_t t = CTimer::NowMicros() * 60 / 1000000;
    // A press on another element, or one that comes too late, counts as a first press. After a
    // press at tick 100, one at 120 still makes a double click and one at 121 starts over.
    if (element != g.lastPressed || t - g.lastPressTicks > kDoubleClickTicks) {
        g.lastPressed = element;
        g.lastPressTicks = t;
        return kNoErr;
    }
    // Forgets the element, so a third quick press begins a new pair rather than making a second
    // double click.
    g.lastPressed = nullptr;
    if (taken) *taken = element;
    if (editor) {
        editor->TeSetSelection(CTeCanvas::kSelectEnd, CTeCanvas::kSelectEnd);
        editor->TeResume();
    }
    return kNoErr;
}

// Handles keys only while keysToDialog is set; otherwise the key is left untaken. Commands are
// tested first, and a printable character that reaches the end starts a new text and hands the
// keyboard to the editor.
long CTextFxDlg::Key(CElement *element, CElement **taken, CKeyEvent &key)
{
    if (!keysToDialog) return kNoErr;
    auto handled = [&] {
        if (taken) *taken = element;
        key.taken = 1;
        return kNoErr;
    };
    const bool down = key.message == kMsgKeyDown;
    const bool modified = key.option || key.command;
    const int letter = std::tolower(key.ch);
    if (down && (key.vk == kVkDelete || key.vk == kVkBack)) {
        DeleteSelected();
        return handled();
    }
    if (down && key.vk >= kVkLeft && key.vk <= kVkDown) {
        NudgeSelection(key.vk);
        return handled();
    }
    // Letters with a modifier act on their key-down; the character that follows is only swallowed.
    if (down && modified && (letter == 'a' || letter == 'd')) {
        // Both letters work through the state, so ElementStateHook sees each change: clearing the
        // state of the element being edited also commits its text.
        for (CElement *e : Elements(pageLayer))
            if (CElement::IsLive(e)) e->SetState0(letter == 'a' ? 2 : 0);
        return handled();
    }
    if (down && modified && letter == 'i') {
        InvertSelection();
        return handled();
    }
    if (down && key.command && letter == 'x') {
        CutSelected();
        return handled();
    }
    if (down && key.command && letter == 'c') {
        Copy();
        return handled();
    }
    if (down && key.command && letter == 'v') {
        Paste();
        return handled();
    }
    if (down && key.command && (letter == 'z' || letter == 'y')) {
        CUndoData *record = UndoRecord();
        // One record serves both directions. Undo runs whenever there is something to perform,
        // redo only if the record allows it.
        if (record->perform && (letter == 'z' || record->canRedo)) record->perform(record);
        return handled();
    }
    if (down && key.vk == kVkShift) return handled();
    if (down && key.vk == kVkReturn) {
        CommitAndStartFresh();
        return handled();
    }
    if (key.control || modified) return handled();
    // Only a printable character starts a new text; every other key is swallowed.
    const bool character = key.message == kMsgChar || key.message == kMsgSysChar;
    if (!character || key.ch < 32 || key.ch == 127 || !editor) return handled();
    char first[2] = {char(key.ch), 0};
    // Outside language 1 the case follows the Shift key alone: a capital that arrives without
    // Shift, as with Caps Lock on, starts the text in lower case.
    if (CIntlSupport::language != 1 && !key.shift && !CPlatform::ShiftDown()) first[0] = char(std::tolower(uint8_t(first[0])));
    editor->TeSet(first);
    editor->TeSetSelection(CTeCanvas::kSelectEnd, CTeCanvas::kSelectEnd);
    // From now on keys pass the dialog by and go to the editor, which already holds the first
    // character with the caret behind it.
    keysToDialog = 0;
    editor->TeResume();
    TextFx().startTyping = 1;
    return handled();
}

// The commit comes before the deselection. It clears the edited element, so the state changes that
// follow find nothing left to commit. The editor then takes the keyboard for the next text, at the
// caret CommitText has set.
void CTextFxDlg::CommitAndStartFresh()
{
    if (CIntlSupport::language == 1) CIntlSupport::ResolveIme();
    CommitText();
    for (CElement *e : Elements(pageLayer))
        if (CElement::IsLive(e)) SelectElement(e, 0);
    if (editor) {
        editor->TeSetSelection(CTeCanvas::kSelectEnd, CTeCanvas::kSelectEnd);
        keysToDialog = 0;
        editor->TeResume();
    }
}

long CTextFxDlg::DrawTextElement(CElement *element, long phase, CImage &image)
{
    if (phase != 1 || !page || !page->IsValid()) return kNoErr;
    CTxElem *record = RecordOf(element);
    if (!record || !record->IsValid() || !record->text || !record->text->IsValid()) return kNoErr;
    const bool selected = element->State0() != 0;
    // While a colour is being tried out, selected text is drawn in that colour and the selection's
    // tint is left out, since it would falsify the colour shown.
    if (colourPreview && selected) record->text->DrawGlyphsTinted(image, *colourPreview, image.origin);
    else record->text->DrawGlyphs(image, image.origin);
    if (selected && !colourPreview && record->text->style) TintElementRect(element, image, record->text->style->colour);
    return kNoErr;
}

void CTextFxDlg::TintElementRect(CElement *element, CImage &image, uint32_t colour)
{
    CiRect area(image.origin.y, image.origin.x, image.origin.y + element->Location().Height(),
                image.origin.x + element->Location().Width());
    const CiRect keep = image.ActiveArea();
    area = area.Intersect(keep);
    if (area.IsEmpty()) return;
    image.SetActiveArea(area);
    constexpr uint32_t kWeight = 64;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            uint32_t &d = image.At(x, y);
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Mixes 64 parts of the colour with 191 parts of the picture, about a quarter
                // tint, and adds 127 to round to nearest. For 255 over 100 that is (16320 + 19100
                // + 127) / 255 = 139. The picture's top byte is kept.
                const uint32_t s = (colour >> shift) & 255, t = (d >> shift) & 255;
                out |= ((s * kWeight + t * (255 - kWeight) + 127) / 255) << shift;
            }
            d = out;
        }
    image.SetActiveArea(keep);
}

namespace {

// The page's text played over the central picture: a copy of the picture is taken first and put back
// afterwards, so the screen shows the page as it was once the animation ends.
long PlayOverCentral(CLayoutPage &page, CImElement &central, uint8_t playIn, uint8_t playOut)
{
    CImage *picture = central.Image();
    CCanvas *canvas = KitMainCanvas();
    if (!picture) return kErrNotFound;
    CImage work(picture->Width(), picture->Height());
    if (!work.IsValid()) return kErrMemory;
    {
        CSgStSaver keep(picture);
        // The copy must hold the whole picture, so clipping and origin are reset first. The inner
        // block ends the saver's scope before the animation starts.
        picture->ResetActiveArea();
        picture->SetOrigin(0, 0);
        work.CopyIVs(*picture);
    }
    const CiRect at = central.PhLocation();
    C2iVector position{at.left, at.top};
    void *destination = canvas ? canvas->DrawingDest() : nullptr;
    if (playIn) page.Animate(picture, destination, &position, true);
    if (playOut) page.Animate(picture, destination, &position, false);
    // The animation draws into this same picture and may leave its own clipping or origin behind,
    // which would cut or shift the restored copy. Callers put their own active area back
    // afterwards.
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    picture->CopyIVs(work);
    return kNoErr;
}

} // namespace

// Plays one element's effect while the other texts keep still. A failed layout skips the play, but
// the redraw, the active area and the visibility are still put right before the code is returned.
long CTextFxDlg::PreviewElementEffect(CElement *element, uint8_t playIn, uint8_t playOut, uint8_t redraw)
{
    CTxElem *mine = RecordOf(element);
    if (!mine || !page || !central || !central->Image()) return kNoErr;
    CPointerBusy busy;
    const bool wasVisible = element->Visible();
    element->Hide(0);
    CImage *picture = central->Image();
    const CiRect keep = picture->ActiveArea();
    long code = RelayoutAll(redraw);
    if (code == kNoErr) {
        // Switches the animations off for all records and then on for this one. Afterwards all are
        // set to on, not to what they were, because on is the normal state between previews.
        for (CElement *e : Elements(pageLayer))
            if (CTxElem *record = RecordOf(e)) record->animationsOn = 0;
        mine->animationsOn = 1;
        code = PlayOverCentral(*page, *central, playIn, playOut);
        for (CElement *e : Elements(pageLayer))
            if (CTxElem *record = RecordOf(e)) record->animationsOn = 1;
    }
    if (redraw) central->Invalidated(1);
    picture->SetActiveArea(keep);
    if (wasVisible) element->Show(1);
    return code;
}

long CTextFxDlg::PlayPagePreview(uint8_t relayout, uint8_t playIn, uint8_t playOut)
{
    if (!page || !central || !central->Image() || !pageLayer) return kNoErr;
    CPointerBusy busy;
    if (relayout)
        if (long code = RelayoutAll(1)) return code;
    const bool wasVisible = pageLayer->Visible();
    // The layer is hidden during the play so that its elements don't draw the same text over the
    // animation. A failed layout returns before this point, so there is nothing to undo then.
    pageLayer->Hide(0);
    CImage *picture = central->Image();
    const CiRect keep = picture->ActiveArea();
    // Deleted and cut text stays out of the preview.
    for (CElement *e : Elements(pageLayer))
        if (CTxElem *record = RecordOf(e)) record->animationsOn = e->Visible() ? 1 : 0;
    long code = PlayOverCentral(*page, *central, playIn, playOut);
    for (CElement *e : Elements(pageLayer))
        if (CTxElem *record = RecordOf(e)) record->animationsOn = 1;
    // Laying out again has replaced the string being edited, so it is prepared once more from the
    // editor's text; without a new layout it is still the same string.
    if (code == kNoErr && relayout) code = RefreshEditedText();
    picture->SetActiveArea(keep);
    if (wasVisible) pageLayer->Show(0);
    central->Invalidated(1);
    return code;
}

void PurgeHiddenElements(CUndoData *)
{
    // Deleted and cut text stays on the page as hidden elements, and this is where they are
    // finally removed. Without a dialog there is nothing to do.
    if (CTextFxDlg *d = TextFxDialog()) d->DeleteHiddenElements();
}
