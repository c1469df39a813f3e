/*
 * Builds, wires and tears down the text effect dialog of the animate room. MakeTextEffectsDialog
 * creates a single dialog, whose Init finds the elements, installs the handlers and then makes the
 * palette, menus, text editor and scratch image; on a failure the maker deletes the partly built
 * object. The handlers are free functions that reach the dialog through the shared g_textFx and do
 * nothing once TextFxDialog() returns null. Text elements lead to their records through user data
 * 1, which RecordOf checks.
 */
#include "effects/CTextFxDlg.h"

#include "collect/SequenceUndo.h"
#include "effects/CDirectoryPalette.h"
#include "effects/RoomElements.h"
#include "effects/TextFxParts.h"
#include "effects/TextFxRoomLinks.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CAnimMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTeCanvas.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/NameText.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// State shared by the handlers and the dialog. Init fills in the dialog and the rooms; the
// destructor sets everything back to defaults if the dialog registered here is the one being
// destroyed.
CTextFxGlobals g_textFx;

// Stores the code in err_ and hands it back, so Init can record and return a failure in one
// statement.
long Failed(long code)
{
    err_ = code;
    return code;
}

// A null parent, a missing path and an element of another type all give kErrNotFound and set out
// to null. Success is zero, so calls can be chained with ||: the first failure stops the chain,
// and a parent found early in it can be used further on.
template <class T>
long Find(CElement *parent, const char *path, T *&out)
{
    out = parent ? dynamic_cast<T *>(parent->FindByPathName(path)) : nullptr;
    return out ? kNoErr : kErrNotFound;
}

CTextFxDlg *Dialog() { return TextFxDialog(); }

// The framework selects by state 0 itself: the text elements' state callback does the rest.
const CDragSource kTextDragSource{0x74787466u /* 'txtf' */, 0, nullptr, nullptr};

long Take(CElement *element, CElement **taken)
{
    if (taken) *taken = element;
    return kNoErr;
}

// ---- the palette's two buttons

long BackgroundsPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    // Without a palette the press is left unclaimed.
    if (!d || !d->palette) return kNoErr;
    Take(element, taken);
    // Only a palette showing templates has to change category; it goes back to the one
    // TemplatesPress remembered. Any other category is a background category and stays.
    if (d->palette->CurrentCategory() == CDirectoryPalette::kTemplates) d->palette->OpenCategory(d->backgroundCategory);
    d->palette->ShowFor(d, 1);
    return kNoErr;
}

long TemplatesPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d || !d->palette) return kNoErr;
    Take(element, taken);
    const long now = d->palette->CurrentCategory();
    // The category is remembered only when leaving it: a press in category 3 stores 3, and
    // BackgroundsPress later reopens 3. Storing it while templates are already open would
    // overwrite it with kTemplates.
    if (now != CDirectoryPalette::kTemplates) {
        d->backgroundCategory = int32_t(now);
        d->palette->OpenCategory(CDirectoryPalette::kTemplates);
    }
    d->palette->ShowFor(d, 1);
    return kNoErr;
}

// ---- the dialog's own buttons

long DonePress(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    Take(button, taken);
    // The press stays claimed even when the tracking does not confirm it; the dialog then simply
    // remains open.
    if (!TrackButtonPress(button)) return kNoErr;
    if (auto *image = dynamic_cast<CImElement *>(button)) image->SetImage(0, 0, 1, 1, 1);
    d->Done();
    return kNoErr;
}

long CancelPress(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    Take(button, taken);
    if (!TrackButtonPress(button)) return kNoErr;
    if (auto *image = dynamic_cast<CImElement *>(button)) image->SetImage(0, 0, 1, 1, 1);
    d->Cancel();
    return kNoErr;
}

// A press on the dialog's ground closes the open style menu; it is not taken, so what lies under the
// ground still gets it.
long RootPress(CElement *, CElement **, C2iVector, const CPlatformEvent &)
{
    if (CTextFxDlg *d = Dialog()) d->RunStyleMenu(kMenuNone, nullptr);
    return kNoErr;
}

long TextColourPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    Take(element, taken);
    d->PickTextColor();
    return kNoErr;
}

long BackgroundColourPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    Take(element, taken);
    d->PickBackgroundColor(element);
    return kNoErr;
}

long DicePress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    Take(element, taken);
    d->RollDice();
    return kNoErr;
}

long RootHeartbeat(CElement *, C2iVector)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    // A one-shot request. The flag is cleared before the call so that a heartbeat running inside
    // StartTextEntry cannot start it a second time.
    if (g_textFx.startTyping) {
        g_textFx.startTyping = 0;
        d->StartTextEntry();
    }
    return kNoErr;
}

long RootKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    return d ? d->Key(element, taken, key) : kNoErr;
}

long FadePress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    auto *toggle = dynamic_cast<CImElement *>(element);
    if (!d || !toggle) return kNoErr;
    Take(element, taken);
    // User data 0 holds the toggle's state and is also its image index, 0 for off and 1 for on.
    const uint8_t on = toggle->UserData(0) ? 0 : 1;
    toggle->SetUserData(0, on);
    toggle->SetImage(on, 0, 1, 1, 1);
    // Without an edited text element RecordOf gives null, and only the toggle itself changes.
    if (CTxElem *record = CTextFxDlg::RecordOf(g_textFx.edited)) {
        if (toggle == d->inFade) {
            record->inSettings.fade = on;
            record->animatorsStale = 1;
        } else {
            record->outSettings.fade = on;
        }
    }
    return kNoErr;
}

// The first direct child that is a text element, or null; deeper descendants are not searched.
CTxElement *ButtonText(CElement *button)
{
    if (!button) return nullptr;
    for (CElement *child : button->Children())
        if (auto *text = dynamic_cast<CTxElement *>(child)) return text;
    return nullptr;
}

long ApplyPress(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    Take(button, taken);
    if (!TrackButtonPress(button)) return kNoErr;
    if (auto *image = dynamic_cast<CImElement *>(button)) image->SetImage(0, 0, 1, 1, 1);
    TextFxRoom::UnmarkDots(d->textDots);
    // An unfinished input method composition must be resolved first, or CommitText would run
    // without it.
    if (CIntlSupport::language == 1) CIntlSupport::ResolveIme();
    d->CommitText();
    // Takes the selection off the page's text elements after the commit. Setting state 0 runs
    // their state callback, so each element is checked to be live just before its turn.
    if (d->pageLayer)
        for (CElement *e : TextFxParts::Elements(d->pageLayer))
            if (CElement::IsLive(e)) e->SetState0(0);
    if (d->editor) {
        // Both ends at kSelectEnd give an empty selection behind the last character. Keys are
        // turned back to the editor before it resumes, so typing continues there.
        d->editor->TeSetSelection(CTeCanvas::kSelectEnd, CTeCanvas::kSelectEnd);
        d->keysToDialog = 0;
        d->editor->TeResume();
    }
    return kNoErr;
}

long ApplyHeartbeat(CElement *element, C2iVector)
{
    auto *button = dynamic_cast<CImElement *>(element);
    if (!Dialog() || !button) return kNoErr;
    CTxElement *text = ButtonText(button);
    // The button is dim while no text element is edited: 0.5 with its text at 0.2, otherwise 1.0
    // with its text at 0.4. Testing the present opacity makes each change happen once instead of
    // on every heartbeat.
    if (!g_textFx.edited && button->ImOpacity() > 0.5f) {
        button->SetImOpacity(0.5f, 1);
        if (text) text->SetTxOpacity(0.2f, 1);
    } else if (g_textFx.edited && button->ImOpacity() < 1.0f) {
        button->SetImOpacity(1.0f, 1);
        if (text) text->SetTxOpacity(0.4f, 1);
    }
    return kNoErr;
}

long ProjectorPress(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    Take(button, taken);
    // The undo step is dropped before the preview runs, so a change made before it cannot be
    // undone afterwards.
    ClearUndoStep(*UndoRecord());
    d->PlayPagePreview(1, 1, 1);
    return kNoErr;
}

} // namespace

CTextFxGlobals &TextFx() { return g_textFx; }

CTextFxDlg *TextFxDialog()
{
    // An object that exists but is not valid counts as no dialog, so callers need only the null
    // test.
    CTextFxDlg *d = g_textFx.dialog;
    return d && d->IsValid() ? d : nullptr;
}

CTxElem *CTextFxDlg::RecordOf(CElement *element)
{
    if (!element || !CElement::IsLive(element)) return nullptr;
    auto *record = reinterpret_cast<CTxElem *>(element->UserData(1));
    // The record must point back to the element. This turns away user data that belongs to another
    // element.
    return record && record->element == element ? record : nullptr;
}

CTextFxDlg::CTextFxDlg()
{
    pageBackup.Set("");
    // The object becomes valid only with its clipboard table; MakeTextEffectsDialog tests this and
    // deletes it otherwise.
    clipboard = new (std::nothrow) CDynTable<CTxElem *>(CMemPool::Objects(), 8, 8, 1.0f);
    if (clipboard && clipboard->IsValid()) valid = 1;
}

// Also runs after an Init that stopped halfway, so each member may still be null. The room's
// elements are not owned and are left in place; only the key focus is taken off them.
CTextFxDlg::~CTextFxDlg()
{
    if (editor) {
        // Editing ends and the key focus is released while the editor's root element still exists;
        // after the delete the focus could refer to an element that is gone.
        editor->TeEnd();
        if (CElement::KeyFocus() == editor->RootElement()) CElement::SetKeyFocus(nullptr);
        delete editor;
        editor = nullptr;
    }
    delete style;
    style = nullptr;
    delete page;
    page = nullptr;
    // The edit menu is kept in the shared state but belongs to this dialog. It has to go before
    // g_textFx is reset below, which would lose the pointer.
    delete g_textFx.editMenu;
    g_textFx.editMenu = nullptr;
    delete scratch;
    scratch = nullptr;
    delete palette;
    palette = nullptr;
    delete menuSnapshot;
    menuSnapshot = nullptr;
    for (CPopUpMenu **menu : {&alignMenu, &locationMenu, &styleMenu}) {
        delete *menu;
        *menu = nullptr;
    }
    for (CPopUpScrollMenu **list : {&inList, &outList, &fontList}) {
        delete *list;
        *list = nullptr;
    }
    for (CFontSizeMenu **menu : {&sizeMenu, &letterMenu, &lineMenu, &shadowMenu}) {
        delete *menu;
        *menu = nullptr;
    }
    if (clipboard) {
        // The clipboard owns the records it points to, so they are deleted one by one before the
        // table is cleared.
        for (size_t i = 0; i < clipboard->Count(); ++i) delete (*clipboard)[i];
        clipboard->Clear();
        delete clipboard;
        clipboard = nullptr;
    }
    if (root && CElement::KeyFocus() == root) CElement::SetKeyFocus(nullptr);
    // Only the registered dialog may reset the shared state. An object that failed before Init
    // never registered and leaves it alone.
    if (g_textFx.dialog == this) g_textFx = CTextFxGlobals();
    valid = 0;
}

// Needs root to be set. It stops at the first missing element and leaves the later fields unbound,
// so the handlers may be installed only after it has returned 0.
long CTextFxDlg::FindElements(CElement *animateRoom, CElement *)
{
    // The order matters: central is the parent for the two searches after it, and the || chain
    // reaches them only once it is found.
    if (Find(animateRoom, "central panel|central imel", central) || Find(central, "central imel overlay", overlay) ||
        Find(central, "central imel pebbles", pageLayer))
        return kErrNotFound;
    if (Find(root, "dialog base|ok button", baseOk) || Find(root, "dialog base|cancel button", baseCancel))
        return kErrNotFound;
    // The base's own two buttons are hidden because the dialog has its own done and cancel
    // elements.
    baseOk->Hide(0);
    baseCancel->Hide(0);
    // The cancel field holds the base's cancel button until "cancel" is bound.
    cancel = baseCancel;
    if (Find(root, "done", done)) return kErrNotFound;
    done->SetButtonHandler(DonePress);

    if (Find(root, "right control panel", rightPanel)) return kErrNotFound;
    CElement *r = rightPanel;
    if (Find(r, "font select", fontSelect) || Find(r, "font color select", colourSelect) ||
        Find(r, "font size select", sizeSelect) || Find(r, "font style select", styleSelect) ||
        Find(r, "spacing select", spacingSelect) || Find(r, "line spacing select", lineSpacingSelect) ||
        Find(r, "shadow select", shadowSelect) || Find(r, "position select", positionSelect) ||
        Find(r, "align select", alignSelect))
        return kErrNotFound;
    if (Find(r, "current font", fontLabel) || Find(r, "current size", sizeLabel) ||
        Find(r, "current style", styleLabel) || Find(r, "current spacing", spacingLabel) ||
        Find(r, "current line spacing", lineSpacingLabel) || Find(r, "current shadow", shadowLabel) ||
        Find(r, "current position", positionLabel) || Find(r, "current align", alignLabel))
        return kErrNotFound;
    if (Find(r, "current color frame|current color", swatch) ||
        Find(r, "current color frame|current color split", swatchSplit))
        return kErrNotFound;
    if (Find(r, "fx in fade", inFade) || Find(r, "fx out fade", outFade) || Find(r, "fx in select", inSelect) ||
        Find(r, "fx out select", outSelect) || Find(r, "current fx in", inLabel) || Find(r, "current fx out", outLabel))
        return kErrNotFound;

    if (Find(root, "bottom control panel", bottomPanel)) return kErrNotFound;
    if (Find(bottomPanel, "background color button", backgroundColourButton) ||
        Find(bottomPanel, "templates button", templatesButton) ||
        Find(bottomPanel, "backgrounds button", backgroundsButton) || Find(bottomPanel, "apply button", applyButton))
        return kErrNotFound;
    // The picker floats above the rooms once the dialog is first bound.
    if (Find(root, "dice", dice) || Find(root, "projector", projector) ||
        (Find(root, "picker", picker) && Find(floater, "picker", picker)))
        return kErrNotFound;
    if (Find(root, "left silver", leftSilver) || Find(root, "right silver", rightSilver) ||
        Find(root, "bottom silver", bottomSilver) || Find(root, "top silver", topSilver))
        return kErrNotFound;
    // Replaces the base's button in the field, so that InstallHandlers puts CancelPress on the
    // dialog's own cancel element.
    if (Find(root, "cancel", cancel)) return kErrNotFound;
    return kNoErr;
}

// Uses the fields without null tests and therefore relies on FindElements having succeeded.
void CTextFxDlg::InstallHandlers()
{
    cancel->SetButtonHandler(CancelPress);
    root->SetButtonHandler(RootPress);
    // A selector and its label share one handler, so a press on either works alike. The casts give
    // the list a single element type; with CElement and CTxElement pointers mixed it could not be
    // deduced.
    for (CElement *e : {alignSelect, static_cast<CElement *>(alignLabel), inSelect, static_cast<CElement *>(inLabel),
                        outSelect, static_cast<CElement *>(outLabel), fontSelect, static_cast<CElement *>(fontLabel),
                        sizeSelect, static_cast<CElement *>(sizeLabel), spacingSelect,
                        static_cast<CElement *>(spacingLabel), lineSpacingSelect,
                        static_cast<CElement *>(lineSpacingLabel), positionSelect, shadowSelect,
                        static_cast<CElement *>(shadowLabel), styleSelect, static_cast<CElement *>(styleLabel)})
        e->SetButtonHandler(StyleMenuButtonPress);
    colourSelect->SetButtonHandler(TextColourPress);
    swatch->SetButtonHandler(TextColourPress);
    inFade->SetButtonHandler(FadePress);
    outFade->SetButtonHandler(FadePress);
    for (CElement *e : {alignSelect, fontSelect, sizeSelect, spacingSelect, lineSpacingSelect, positionSelect,
                        shadowSelect, styleSelect, colourSelect, static_cast<CElement *>(inFade),
                        static_cast<CElement *>(outFade)})
        e->SetHeartbeatHandler(HoverTextButton);
    for (CElement *e : {inSelect, outSelect, dice, projector}) e->SetHeartbeatHandler(HoverPictureButton);
}

long CTextFxDlg::Init(CImage *tile_, CFiveFavs *dots)
{
    CProgress progress(11);
    // Registered first so that TextFxDialog() already finds the dialog while its parts are built.
    // After a failure the destructor takes the registration back.
    g_textFx.dialog = this;
    tile = tile_;
    textDots = dots;

    CElement *map = nullptr, *animateRoom = nullptr;
    if (long code = FindAnimateRoom(animateRoom, &map)) return Failed(code);
    if (long code = TextFxParts::FindFloater(floater)) return Failed(code);
    root = animateRoom->FindByPathName("text fx dialog");
    fullRes = dynamic_cast<CImElement *>(animateRoom->FindByPathName("full res imel"));
    if (!root || !fullRes) return Failed(kErrNotFound);
    g_textFx.mapRoom = map;
    g_textFx.animateRoom = animateRoom;

    // The descendants are constructed before FindElements looks for them by path.
    if (long code = root->ConstructDescendents(1, 1)) return Failed(code);
    if (long code = FindElements(animateRoom, map)) return Failed(code);
    InstallHandlers();
    progress.Advance();

    if (!palette) {
        palette = new (std::nothrow) CDirectoryPalette();
        // Any failure of the palette's Init is reported as kErrMemory; its own code is not passed
        // on.
        if (!palette || !palette->IsValid() || palette->Init(root, PopUpMenuResources())) return Failed(kErrMemory);
        if (long code = palette->OpenCategory(0)) return Failed(code);
    }
    progress.Advance();

    backgroundColourButton->SetButtonHandler(BackgroundColourPress);
    backgroundsButton->SetButtonHandler(BackgroundsPress);
    templatesButton->SetButtonHandler(TemplatesPress);
    applyButton->SetButtonHandler(ApplyPress);
    applyButton->SetHeartbeatHandler(ApplyHeartbeat);
    dice->SetButtonHandler(DicePress);
    projector->SetButtonHandler(ProjectorPress);
    root->SetHeartbeatHandler(RootHeartbeat);
    root->SetKeyHandler(RootKey);
    progress.Advance();

    if (long code = BuildMenus()) return Failed(code);
    progress.Advance();
    if (long code = CreateTextEditor()) return Failed(code);
    progress.Advance();
    if (long code = FloatPicker()) return Failed(code);
    progress.Advance();
    if (long code = MakeScratchImage()) return Failed(code);
    progress.Advance();
    if (long code = ResetStyle()) return Failed(code);
    progress.Advance();
    // The labels come after ResetStyle because they show the style it sets up.
    UpdateLabels();
    progress.Advance();

    pageLayer->SetLink(floater);
    // Text elements are dragged by the framework; the layer's drop handler keeps the move undoable.
    pageLayer->SetDragSource(&kTextDragSource);
    pageLayer->SetDropHandler(ElementDragHook);
    progress.Advance();

    // New text starts at the middle of the page layer, 16 below its top: a width of 640 gives 320,
    // and an odd 641 also gives 320.
    caretX = pageLayer->Location().Width() / 2;
    caretY = 16;
    ResetEffectLabels();
    return kNoErr;
}

void CTextFxDlg::ResetEffectLabels()
{
    CAnimMgr *manager = GetAnimMgr();
    // The first effect in display order. Without an animation manager or a name the labels become
    // empty.
    const char *first = manager ? manager->DisplayNameAt(AnimDisplayIndex(0)) : nullptr;
    // One more than the longest label, for the terminating zero.
    char cut[kEffectLabelChars + 1];
    TruncateAtBlank(cut, first ? first : "", kEffectLabelChars);
    for (CTxElement *label : {inLabel, outLabel}) {
        if (!label) continue;
        label->SetText(cut, 0);
        label->TxChanged(1);
        // Resized last, because the element is fitted around the text it has just been given.
        label->ResizeAroundTx();
    }
}

// What Done and Cancel share once the page is gone from the screen.
void CTextFxDlg::CloseDialog()
{
    // The dialog is only hidden: the object, its editor and its menus stay for the next opening.
    // Without a root there is nothing on the screen to close.
    if (root) {
        ShowCentralFrames(1);
        if (editor) {
            editor->TeSuspend(0, kErrNo, 0);
            editor->Hide(1);
        }
        // The focus is given up before the root is hidden, so that keys do not keep going to a
        // dialog nobody sees.
        if (CElement::KeyFocus() == root) CElement::SetKeyFocus(nullptr);
        // A null override gives the favourite dots back their usual handling.
        TextFxRoom::SetDotsOverride(textDots, nullptr);
        if (CIntlSupport::language == 1) CIntlSupport::SetImeShowStatus(0);
        HideWithTransition(root, "Dissolve", 0.4f);
        TextFxRoom::SetDialogMode(0);
    }
}

// ---- the room's entry point

long MakeTextEffectsDialog(CImage *tile, CFiveFavs *textDots)
{
    // With a dialog already there the call succeeds without change, and the tile and dots passed
    // in are ignored.
    if (TextFxDialog()) return kNoErr;
    auto *made = new (std::nothrow) CTextFxDlg();
    if (!made || !made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    if (long code = made->Init(tile, textDots)) {
        // The destructor frees whatever Init had made and clears the registration, so a later call
        // can try again from the start.
        delete made;
        return code;
    }
    return kNoErr;
}

// Does nothing without a dialog, since deleting a null pointer has no effect.
void DeleteTextEffectsDialog() { delete TextFxDialog(); }

long TextFxParts::FindFloater(CElement *&floater, CElement **mapOut)
{
    floater = nullptr;
    CElement *room = nullptr, *map = nullptr;
    const long code = FindAnimateRoom(room, &map);
    if (mapOut) *mapOut = map;
    // Only the map is needed here. If it was found, a failure to find the room is ignored; if it
    // is null although the code is 0, the result is still kErrNotFound. The caller's mapOut has
    // been written in either case.
    if (!map) return code ? code : kErrNotFound;
    CElSystem *system = map->Descendency();
    // The floater is looked up by name in the map's whole element system, as it is not reached by
    // a path from the animate room.
    floater = system ? system->FindByName("floater") : nullptr;
    return floater ? kNoErr : kErrNotFound;
}
