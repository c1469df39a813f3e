// The text effects dialog's style menus: building them once, opening one at its select button with the
// current value marked, the outline previews of the size and spacing menus over a snapshot of the page,
// the list and toggle items, and the value setters the slider menus call.
#include "effects/CTextFxDlg.h"

#include "collect/CMainMenu.h"
#include "collect/SequenceUndo.h"
#include "effects/TextFxParts.h"
#include "effects/TextFxRoomLinks.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CAnimMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/NameText.h"
#include "shell/kit/ResourceHelpers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <new>

namespace {

using TextFxParts::Elements;

constexpr long kListPriority = 8192;
constexpr long kSliderMenuPriority = 4096;
// A list shows 15 rows of 18 pixels; one more row makes it scroll.
constexpr long kListRows = 15;
constexpr long kRowHeight = 18;
// Upper bound for a font size, applied both when a size is set and when sizes are scaled.
constexpr uint32_t kSizeLimit = 400;

CTextFxDlg *Dialog() { return TextFxDialog(); }

// The share of a width change that goes to the left edge. If a block grows by 40, the left edge
// moves by 0 when left aligned, 20 when centred and 40 when right aligned.
float AlignmentFraction(int32_t alignment)
{
    return alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f;
}

// Appends the rectangle: a full table grows by its step (at least by what is missing), and the step then
// grows by the table's factor; a table that cannot grow does not record it.
void Append(CDynTable<CiRect> &table, const CiRect &r)
{
    if (table.Count() >= table.Capacity() && table.GrowStep() == 0) return;
    table.Append(r);
}

// The row's command is the scanner index given to it in BuildMenus, which is what FontChosen
// expects.
long FontItemChosen(CElement *row)
{
    ClearUndoStep(*UndoRecord());
    CTextFxDlg *d = Dialog();
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    if (d && data) d->FontChosen(long(data->command));
    return 0;
}

long EffectItemChosen(CElement *row, uint8_t in)
{
    ClearUndoStep(*UndoRecord());
    CTextFxDlg *d = Dialog();
    if (!d) return 0;
    // The menu is closed before the effect is chosen, because EffectChosen goes on to play a
    // preview.
    d->RunStyleMenu(kMenuNone, nullptr);
    if (CMenuItemData *data = CPopUpMenu::GetItemData(row)) d->EffectChosen(long(data->command), in);
    return 0;
}

long InItemChosen(CElement *row) { return EffectItemChosen(row, 1); }
long OutItemChosen(CElement *row) { return EffectItemChosen(row, 0); }

// The item handlers look the dialog up at the time of the call and return 0 when there is none.
long BoldChosen(CElement *) { return Dialog() ? Dialog()->ToggleStyle(CTextFxDlg::kPropStyle1) : 0; }
long ItalicChosen(CElement *) { return Dialog() ? Dialog()->ToggleStyle(CTextFxDlg::kPropStyle3) : 0; }
long UnderlineChosen(CElement *) { return Dialog() ? Dialog()->ToggleStyle(CTextFxDlg::kPropStyle4) : 0; }
long LeftChosen(CElement *) { return Dialog() ? Dialog()->Align(0) : 0; }
long CentreChosen(CElement *) { return Dialog() ? Dialog()->Align(1) : 0; }
long RightChosen(CElement *) { return Dialog() ? Dialog()->Align(2) : 0; }

// The command is a grid position from 0 to 8, not the row number, because the menu has rows that
// are not positions.
long PositionChosen(CElement *row)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    return Dialog() && data ? Dialog()->PositionSelection(long(data->command)) : 0;
}

// String menus start with their title row: item n of the menu is row n + 1.
constexpr long kTitleRows = 1;

// Procedures are assigned to consecutive rows below the title, so their order must match the order
// of the strings.
long InstallItems(CPopUpMenu *menu, std::initializer_list<CMenuItemProc> procs)
{
    long n = kTitleRows;
    for (CMenuItemProc proc : procs) menu->SetItemChooseCallback(n++, proc, 0);
    return kNoErr;
}

// Builds a list of entries under the floater; names come with their command values.
template <class Add>
long FillList(CPopUpScrollMenu *list, long count, CMenuItemProc chosen, CTxElement *top, CTxElement *middle, Add add)
{
    list->scrolling = count > kListRows ? 1 : 0;
    CPopUpMenu *rows = list->ListMenu();
    add([&](const char *name, intptr_t command) {
        list->AddItem(top, middle, name, kRowHeight);
        // Read after AddItem, so the last row is the one just added. The command is kept apart
        // from the row because callers may skip entries.
        const long row = rows->ItemCount() - 1;
        rows->SetItemCommand(row, command);
    });
    // One procedure serves the list; it tells the entries apart by the command stored on the
    // chosen row.
    rows->SetItemChooseCallback(0, chosen, 1);
    return list->Layout(1);
}

} // namespace

// ---- building

long CTextFxDlg::CreateScrollMenu(CPopUpScrollMenu *&out)
{
    out = new (std::nothrow) CPopUpScrollMenu(floater, kListPriority, PopUpMenuResources(), kListRows * kRowHeight,
                                              "Solid Menu Top Container Sm", "Solid Menu Middle Container Sm",
                                              "Solid Menu Top Container", "Solid Menu Middle Container",
                                              "Solid Menu Bottom Container", "up arrow", "down arrow");
    // The allocation does not throw, so a null pointer is tested together with validity and the
    // inner menu that the following lines configure.
    if (!out || !out->IsValid() || !out->ListMenu()) return kErrMemory;
    CPopUpMenu *rows = out->ListMenu();
    rows->SetNormalColor(0x000000);
    rows->normalOpacity = 0.3f;
    rows->SetHiliteColor(0xFFFFFF);
    rows->hiliteOpacity = 0.6f;
    rows->minimumWidth = 149;
    // The limit follows the canvas but never drops below the minimum: a canvas 1024 wide allows
    // 544, while one 600 wide would give 120 and so gets 149.
    rows->maximumWidth = std::max<long>(KitCanvasRect().Width() - 480, rows->minimumWidth);
    out->initialDelay = 100;
    out->minimumInterval = 0;
    return kNoErr;
}

// Each menu is built only if its member is still null, so a later call keeps the ones that exist.
// The floater is found first because the menus are created with it.
long CTextFxDlg::BuildMenus()
{
    CProgress progress(10);
    if (long code = TextFxParts::FindFloater(floater)) return code;
    // The string resource is shared through the globals and opened once. It is stored there only
    // after a successful open; on failure the environment is deleted and the code returned.
    if (!TextFx().editMenu) {
        CResourceEnv *env = nullptr;
        const long code = OpenResourceEnv("|ornaos|data|", "editmenu.dat", env);
        if (code) {
            delete env;
            return code;
        }
        TextFx().editMenu = env;
    }
    CResourceEnv *menus = PopUpMenuResources();
    // The first field is a reference to a dialog member, so assigning s.menu in the loop fills
    // that member even though the entry itself is const.
    struct Slider {
        CFontSizeMenu *&menu;
        long kind;
        const char *set;
        uint8_t logarithmic;
        long maximum;
    };
    // Size and the two spacing menus use the logarithmic setting with a maximum of 150; shadow is
    // linear and ends at 100. Both spacing menus share one string set.
    for (const Slider &s : {Slider{sizeMenu, CFontSizeMenu::kSize, "Font Size Strings", 1, 150},
                            Slider{lineMenu, CFontSizeMenu::kLineSpacing, "Font Spacing Strings", 1, 150},
                            Slider{letterMenu, CFontSizeMenu::kLetterSpacing, "Font Spacing Strings", 1, 150},
                            Slider{shadowMenu, CFontSizeMenu::kShadow, "Font Shadow Strings", 0, 100}}) {
        if (!s.menu)
            s.menu = new (std::nothrow)
                CFontSizeMenu(s.kind, menus, floater, s.set, this, kSliderMenuPriority, s.logarithmic, s.maximum);
        if (!s.menu || !s.menu->IsValid()) return kErrMemory;
    }
    progress.Advance();

    // Two template texts for the list rows. They are owned here and released once the lists have
    // been filled.
    std::unique_ptr<CTxElement> top(NewTextElementFromRes("menuTopText", menus));
    std::unique_ptr<CTxElement> middle(NewTextElementFromRes("menuMiddleText", menus));
    if (!top || !middle) return kErrMemory;
    progress.Advance();

    if (!fontList) {
        if (long code = CreateScrollMenu(fontList)) return code;
        CFontScanner *fonts = GetFontScanner();
        const long count = fonts ? long(fonts->Count()) : 0;
        // Names are fitted to 18 pixels less than the widest row.
        const long width = fontList->ListMenu()->maximumWidth - 18;
        CProgress each(count);
        // With no scanner count is 0, so the loop that uses fonts does not run.
        if (long code = FillList(fontList, count, FontItemChosen, top.get(), middle.get(), [&](auto add) {
                for (long i = 0; i < count; ++i) {
                    const tagLOGFONTA *face = fonts->FaceRecord(i);
                    char name[sizeof face->faceName + 1] = {};
                    if (face) std::memcpy(name, face->faceName, sizeof face->faceName);
                    char cut[512];
                    FitTextToWidth(middle.get(), cut, name, width, sizeof cut);
                    // The shown name may be cut to fit, but the command keeps the face's index, so
                    // the choice does not depend on the text.
                    add(cut, i);
                    each.Advance();
                }
            }))
            return code;
    }
    progress.Advance();

    CAnimMgr *manager = GetAnimMgr();
    // The first pass builds the in list and the second the out list; the reference selects which
    // member is filled.
    for (uint8_t in : {1, 0}) {
        CPopUpScrollMenu *&list = in ? inList : outList;
        if (list) continue;
        if (long code = CreateScrollMenu(list)) return code;
        const long count = manager ? manager->DisplayCount() : 0;
        if (long code = FillList(list, count, in ? InItemChosen : OutItemChosen, top.get(), middle.get(), [&](auto add) {
                for (long i = 0; i < count; ++i) {
                    const CDisplayName *entry = manager->DisplayEntry(AnimDisplayIndex(i));
                    // An entry without a record, or one marked noRandom, gets no row; the next
                    // test leaves out effects that cannot play in this list's direction.
                    if (!entry || !entry->record || entry->record->noRandom) continue;
                    if (in ? !entry->record->canIn : !entry->record->canOut) continue;
                    // The command is the display index, not the row: if entries 0, 2 and 5 pass
                    // the tests, three successive rows carry 0, 2 and 5.
                    add(entry->name, i);
                }
            }))
            return code;
        progress.Advance();
    }
    top.reset();
    middle.reset();
    progress.Advance();

    CResourceEnv *strings = TextFx().editMenu;
    if (!styleMenu) {
        // The three tests run in order, so the menu pointer is examined only after the build
        // reported success.
        if (BuildStringMenu(styleMenu, strings, floater, "Font Style Strings", "checkedTopText", "checkedMiddleText") ||
            !styleMenu || !styleMenu->IsValid())
            return kErrMemory;
        InstallItems(styleMenu, {BoldChosen, ItalicChosen, UnderlineChosen});
    }
    progress.Advance();
    if (!alignMenu) {
        if (BuildStringMenu(alignMenu, strings, floater, "Alignment Strings", "checkedTopText", "checkedMiddleText") ||
            !alignMenu || !alignMenu->IsValid())
            return kErrMemory;
        InstallItems(alignMenu, {LeftChosen, CentreChosen, RightChosen});
        // The left item starts ticked; RunStyleMenu sets the ticks again from the selection when
        // the menu opens.
        alignMenu->CheckItem(kTitleRows + 0, 1);
    }
    progress.Advance();
    if (!locationMenu) {
        if (BuildStringMenu(locationMenu, strings, floater, "Location Strings", nullptr, nullptr) || !locationMenu ||
            !locationMenu->IsValid())
            return kErrMemory;
        long position = 0;
        // Items 3 and 7 of the string set are passed over, while the position goes on counting:
        // item 2 gets position 2, item 4 gets 3 and item 10 gets 8.
        for (long item : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
            locationMenu->SetItemChooseCallback(kTitleRows + item, PositionChosen, 0);
            locationMenu->SetItemCommand(kTitleRows + item, position++);
        }
    }
    progress.Advance();
    return kNoErr;
}

// ---- which menu, which button

CPopUpMenu *CTextFxDlg::MenuOfKind(int32_t kind) const
{
    // For the three lists this is the inner menu that holds the rows; ShownMenu gives the outer
    // one that appears on the screen. An unknown kind, or a list not yet built, gives null.
    switch (kind) {
    case kMenuAlign: return alignMenu;
    case kMenuFxIn: return inList ? inList->ListMenu() : nullptr;
    case kMenuFxOut: return outList ? outList->ListMenu() : nullptr;
    case kMenuFont: return fontList ? fontList->ListMenu() : nullptr;
    case kMenuSize: return sizeMenu;
    case kMenuLetterSpacing: return letterMenu;
    case kMenuLineSpacing: return lineMenu;
    case kMenuPosition: return locationMenu;
    case kMenuShadow: return shadowMenu;
    case kMenuStyle: return styleMenu;
    default: return nullptr;
    }
}

// Null for kMenuNone, which the hover code takes as no menu being open.
CElement *CTextFxDlg::ButtonOfKind(int32_t kind) const
{
    switch (kind) {
    case kMenuAlign: return alignSelect;
    case kMenuFxIn: return inSelect;
    case kMenuFxOut: return outSelect;
    case kMenuFont: return fontSelect;
    case kMenuSize: return sizeSelect;
    case kMenuLetterSpacing: return spacingSelect;
    case kMenuLineSpacing: return lineSpacingSelect;
    case kMenuPosition: return positionSelect;
    case kMenuShadow: return shadowSelect;
    case kMenuStyle: return styleSelect;
    default: return nullptr;
    }
}

namespace {

CPopUpScrollMenu *ListOfKind(const CTextFxDlg &d, int32_t kind)
{
    // Null for a kind that is a plain menu; callers use this to choose between opening the list
    // and opening the menu.
    return kind == kMenuFxIn ? d.inList : kind == kMenuFxOut ? d.outList : kind == kMenuFont ? d.fontList : nullptr;
}

// The menu a kind shows: a list's outer menu, else the menu itself.
CPopUpMenu *ShownMenu(const CTextFxDlg &d, int32_t kind)
{
    if (CPopUpScrollMenu *list = ListOfKind(d, kind)) return list->OuterMenu();
    return d.MenuOfKind(kind);
}

} // namespace

bool StyleMenuVisible(const CTextFxDlg &d, int32_t kind)
{
    // The menu is confirmed to be live before its element is read, so the order of these tests
    // matters.
    CPopUpMenu *menu = ShownMenu(d, kind);
    return menu && CPopUpMenu::IsLive(menu) && menu->MenuElement() && menu->MenuElement()->Visible();
}

CElement *CTextFxDlg::FirstSelected() const
{
    // Selected means a text element with State0 set; the first in layer order wins.
    for (CElement *e : Elements(pageLayer))
        if (RecordOf(e) && e->State0()) return e;
    return nullptr;
}

// ---- opening

void CTextFxDlg::RunStyleMenu(int32_t kind, CElement *button)
{
    // Works in a fixed order: close the previous menu, put the central picture back, mark the new
    // menu's current values, then place and open it. With kMenuNone it only closes and restores.
    CTextFxGlobals &g = TextFx();
    const int32_t was = g.menuKind;
    if (StyleMenuVisible(*this, was)) {
        if (CPopUpScrollMenu *list = ListOfKind(*this, was)) list->SetOpen(0, 1);
        else if (CPopUpMenu *menu = MenuOfKind(was)) menu->SetOpen(0, 1);
    }
    // A slider menu closed by its own tracking has restored already; one closed here has not.
    if (was == kMenuSize || was == kMenuLetterSpacing || was == kMenuLineSpacing) RestoreMenuSnapshot();
    // Forgotten before the switch, so a kind without a menu leaves it null and nothing is opened
    // below.
    g.menu = nullptr;

    // The marks come from the first selected element's own style, not from the dialog's. With
    // nothing selected, the menu opens with its marks unchanged and no snapshot is taken.
    CElement *first = FirstSelected();
    CTxElem *record = RecordOf(first);
    const CTextInfo *s = record && record->text ? record->text->style : nullptr;
    // Turns a fraction into whole percent, cutting decimals and raising negatives to 0: 1.25
    // becomes 125 and -0.1 becomes 0.
    auto percent = [](float v) { return long(std::max(v * 100.0f, 0.0f)); };
    switch (kind) {
    case kMenuAlign:
        g.menu = alignMenu;
        if (s && alignMenu)
            for (long i = 0; i < 3; ++i) alignMenu->CheckItem(kTitleRows + i, s->alignment == i);
        break;
    case kMenuFxIn:
    case kMenuFxOut:
    case kMenuFont: g.menu = MenuOfKind(kind); break;
    case kMenuSize:
        g.menu = sizeMenu;
        if (s && sizeMenu) {
            // Taken before the menu opens, because the outlines are drawn straight into the
            // central picture and need a clean copy to return to.
            TakeMenuSnapshot();
            // The scale starts at 100 percent of the present size, while the mark below is set by
            // the size itself.
            sizeMenu->SetPercent(100);
            sizeMenu->MarkCurrentSize(s->size);
        }
        break;
    case kMenuLetterSpacing:
    case kMenuLineSpacing: {
        // Both spacing menus are handled alike; only the menu and the style field differ.
        CFontSizeMenu *m = kind == kMenuLetterSpacing ? letterMenu : lineMenu;
        g.menu = m;
        if (s && m) {
            TakeMenuSnapshot();
            const long v = percent(kind == kMenuLetterSpacing ? s->letterSpacing : s->lineSpacing);
            m->SetPercent((unsigned long)v);
            m->MarkCurrentSize(v);
        }
        break;
    }
    case kMenuPosition: g.menu = locationMenu; break;
    // No snapshot is taken for the shadow menu, and the closing step above restores none for it.
    case kMenuShadow:
        g.menu = shadowMenu;
        if (s && shadowMenu) {
            const long v = percent(s->shadowOpacity);
            shadowMenu->SetPercent((unsigned long)v);
            shadowMenu->MarkCurrentSize(v);
        }
        break;
    case kMenuStyle:
        g.menu = styleMenu;
        if (s && styleMenu) {
            // The rows follow the order in which BuildMenus installed the handlers: bold, italic,
            // underline.
            styleMenu->CheckItem(kTitleRows + 0, s->bold != 0);
            styleMenu->CheckItem(kTitleRows + 1, s->italic != 0);
            styleMenu->CheckItem(kTitleRows + 2, s->underline != 0);
        }
        break;
    default: break;
    }

    CPopUpMenu *shown = ShownMenu(*this, kind);
    if (g.menu && shown && button && shown->MenuElement()) {
        const CiRect b = button->LocalToKelvoDesktop(button->LocalLocation());
        const int32_t h = shown->MenuElement()->Location().Height();
        // Opens at the button's right edge, roughly centred on it, and no higher than 50. With a
        // menu 226 high and a button bottom at 300, y is 300 - 100 - 8 = 192; a bottom at 120
        // would give 12, so 50 is used.
        C2iVector at{b.right, std::max(b.bottom - (h - 26) / 2 - 8, 50)};
        // The point is in desktop coordinates up to here, and ShowAt is given it in those of the
        // menu's parent.
        if (CElement *parent = shown->MenuElement()->Parent()) at = parent->KelvoDesktopToLocal(at);
        shown->ShowAt(at.x, at.y, 1, 0);
        if (CPopUpScrollMenu *list = ListOfKind(*this, kind)) list->SetOpen(1, 0);
        else shown->SetOpen(1, 0);
    }
    // Remembered for the next call, which closes and restores according to it, and for the hover
    // handlers.
    g.menuKind = kind;
}

// ---- the snapshot and the outlines

long CTextFxDlg::TakeMenuSnapshot()
{
    // Keeps a copy of the central picture and then replaces the picture with the flattened view,
    // so that outlines can be drawn over what the user sees. RestoreMenuSnapshot undoes both.
    CImage *picture = central ? central->Image() : nullptr;
    if (!picture || !overlay) return kErrState;
    // One snapshot is held at a time; deleting a null pointer does nothing on the first call.
    delete menuSnapshot;
    menuSnapshot = new (std::nothrow) CImage(picture->Width(), picture->Height());
    if (!menuSnapshot || !menuSnapshot->IsValid()) {
        delete menuSnapshot;
        menuSnapshot = nullptr;
        return kErrMemory;
    }
    // Must come before the flattening, which overwrites the central picture.
    menuSnapshot->CopyIVs(*picture);
    // The view flattened into the central picture: page and text as they are displayed.
    CElement *mainRoot = central->Root();
    // The overlay is shown and hidden again while both flags are set; they are then cleared, the
    // root's last.
    mainRoot->SetDrawingFlag(1);
    overlay->SetImRendReverse(1);
    overlay->Show(1);
    overlay->Hide(1);
    overlay->SetImRendReverse(0);
    mainRoot->SetDrawingFlag(0);
    if (CImage *flat = overlay->Image()) {
        // The alpha is set over the whole image, so the copy placed in the central picture is
        // opaque.
        flat->ResetActiveArea();
        flat->SetIVsA(255);
        picture->CopyIVs(*flat);
    }
    return kNoErr;
}

// Does nothing without a snapshot, so the setters can call it whether or not a menu took one, and
// a second call has no effect.
long CTextFxDlg::RestoreMenuSnapshot()
{
    if (!menuSnapshot) return kNoErr;
    // If the central picture is gone the pixels are not copied, but the snapshot is still
    // released.
    if (CImage *picture = central ? central->Image() : nullptr) picture->CopyIVs(*menuSnapshot);
    delete menuSnapshot;
    menuSnapshot = nullptr;
    if (central) central->Invalidated(1);
    RelayoutSelected(0);
    return kNoErr;
}

// Draws a frame one pixel wide just inside the rectangle. Right and bottom are exclusive: with
// left 10 and right 20, the vertical lines are in columns 10 and 19.
void CTextFxDlg::DrawOutline(CImage &image, int32_t top, int32_t left, int32_t bottom, int32_t right, uint32_t colour)
{
    const CiRect keep = image.ActiveArea();
    const CImVector c = CImVector::FromWord(colour);
    for (const CiRect &band : {CiRect(top, left, top + 1, right), CiRect(top, left, bottom, left + 1),
                               CiRect(bottom - 1, left, bottom, right), CiRect(top, right - 1, bottom, right)}) {
        // An outline may reach beyond the picture, so each band is clipped and an empty one
        // skipped before it becomes the active area.
        const CiRect b = band.Intersect(image.TotalArea());
        if (b.IsEmpty()) continue;
        image.SetActiveArea(b);
        image.SetIVs(c);
    }
    // The caller's active area is put back, since the bands replaced it.
    image.SetActiveArea(keep);
}

namespace {

// Each selected element's outline: computed, drawn into the central picture in its text colour and
// appended. The computation may skip an element (false) or fail (its code).
template <class Compute>
long Collect(CTextFxDlg &d, CDynTable<CiRect> &table, Compute compute)
{
    CImage *picture = d.central ? d.central->Image() : nullptr;
    // No layer or no picture means there is nothing to outline, which does not count as an error.
    if (!d.pageLayer || !picture) return kNoErr;
    for (CElement *e : Elements(d.pageLayer)) {
        CTxElem *record = CTextFxDlg::RecordOf(e);
        if (!record || !e->State0() || !record->text || !record->text->style) continue;
        // The computation works on this copy, so the element itself is not moved by a preview.
        CiRect r = e->Location();
        long code = kNoErr;
        // False with a zero code passes over this element; false with a code stops the walk.
        // Outlines already appended then remain in the table.
        if (!compute(*record, r, code)) {
            if (code) {
                err_ = code;
                return code;
            }
            continue;
        }
        // The stored colour's alpha is overridden, so the outline is opaque.
        const uint32_t colour = record->text->style->colour | 0xFF000000u;
        CTextFxDlg::DrawOutline(*picture, r.top, r.left, r.bottom, r.right, colour);
        Append(table, r);
    }
    return kNoErr;
}

} // namespace

// Scales from the top edge down and sideways according to the alignment. A centred block at left
// 100, 200 wide, with scale 1.5 becomes 300 wide; g is 100, so left becomes 50 and right 350.
long CTextFxDlg::CollectScaledOutlines(CDynTable<CiRect> &table, float scale, uint8_t heightOnly)
{
    return Collect(*this, table, [&](CTxElem &record, CiRect &r, long &) {
        const float f = AlignmentFraction(record.text->style->alignment);
        const int32_t w = r.Width(), h = r.Height();
        const float W = scale * float(w);
        const int32_t g = int32_t(W - float(w));
        if (!heightOnly) {
            r.left = int32_t(float(r.left) - f * float(g));
            // Uses the left edge just computed, so these two lines cannot change places.
            r.right = int32_t(float(r.left) + W);
        }
        r.bottom = int32_t(float(r.top) + scale * float(h));
        return true;
    });
}

// Estimates the new rectangle by arithmetic from the present one, without measuring the text
// again. For line spacing value is a percentage; otherwise it is the new font size.
long CTextFxDlg::CollectResizedOutlines(CDynTable<CiRect> &table, long value, uint8_t lineSpacing)
{
    return Collect(*this, table, [&](CTxElem &record, CiRect &r, long &) {
        const CAnimString &string = *record.text;
        const CTextInfo &s = *string.style;
        if (lineSpacing) {
            const float L = float(string.lineHeight);
            // The change per line gap. With a line height of 20, a spacing of 1.0 and a value of
            // 150, it is 30 - 20 = 10, so four lines grow by 3 * 10 = 30.
            const int32_t step = int32_t(float(value) * L / 100.0f - s.lineSpacing * L);
            // The lower bound of 0 keeps a string without lines from counting as minus one gap.
            r.bottom += std::max(string.lineCount - 1, 0) * step;
            return true;
        }
        // A block without a size has no ratio to grow by.
        if (s.size <= 0) return false;
        const float f = AlignmentFraction(s.alignment);
        // Going from size 20 to 30 gives 1.5; width and height grow by this ratio, the width
        // spread by the alignment.
        const float ratio = float(value) / float(s.size);
        const float w = float(r.Width()), h = float(r.Height());
        const int32_t g = int32_t(ratio * w - w);
        const int32_t left = int32_t(float(r.left) - float(g) * f);
        r.right = int32_t(float(left) + ratio * w);
        r.left = left;
        r.bottom = int32_t(float(r.top) + ratio * h);
        return true;
    });
}

// Letter spacing changes the width in a way a ratio does not give, so the new value is put into
// the style for a moment, the string is measured, and everything is put back.
long CTextFxDlg::CollectSpacedOutlines(CDynTable<CiRect> &table, float letterSpacing)
{
    const C2Vector scale = central && central->Image()
                               ? TextFxParts::PageScale(central->Image()->Width(), central->Image()->Height())
                               : C2Vector{1.0f, 1.0f};
    return Collect(*this, table, [&](CTxElem &record, CiRect &r, long &) {
        CAnimString &string = *record.text;
        CTextInfo &s = *string.style;
        const float old = s.letterSpacing;
        // The bounds in use before the trial, needed both as the base for the growth and for the
        // restoring below.
        const CiRect stored = string.glyphBounds;
        const CiRect storedShadow = string.shadowBounds;
        s.letterSpacing = letterSpacing;
        // ComputeBounds runs only after the lines were measured with the trial spacing.
        bool measured = string.MeasureLines(scale) == kNoErr;
        CiRect glyphs, shadow;
        if (measured) measured = string.ComputeBounds(glyphs, shadow) == kNoErr;
        if (measured) {
            const float f = AlignmentFraction(s.alignment);
            // The growth is shared out by alignment. With r.left 100, stored.left 5 and the width
            // going from 200 to 240, a centred block gets left 105 - 20 = 85 and right 325.
            const int32_t g = glyphs.Width() - stored.Width();
            const int32_t top = r.top;
            r.top = top + stored.top;
            // The vertical extent comes from the stored bounds, as letter spacing is previewed as
            // a change of width only.
            r.bottom = top + stored.bottom;
            r.left = int32_t(float(r.left + stored.left) - float(g) * f);
            r.right = r.left + glyphs.Width();
        }
        // Runs after a failed measurement too. The old spacing goes back first, because the second
        // MeasureLines call must rebuild the line data from it.
        s.letterSpacing = old;
        string.MeasureLines(scale);
        string.glyphBounds = stored;
        string.shadowBounds = storedShadow;
        // A failed measurement leaves the code at zero, so Collect skips this element and goes on.
        return measured;
    });
}

// ---- the value setters

namespace {

// What every setter ends with: the selection laid out, the page redrawn, the edited text and the labels.
long SetterTail(CTextFxDlg &d)
{
    d.RelayoutSelected(0);
    if (d.central) d.central->Invalidated(1);
    const long code = d.RefreshEditedText();
    // The labels are updated even if the text refresh failed; that code is still returned.
    d.UpdateLabels();
    return code;
}

} // namespace

// Like the two spacing setters, it puts the picture back first, so that the preview outlines are
// gone before the page is laid out and redrawn.
long CTextFxDlg::SetFontSize(unsigned long points)
{
    RestoreMenuSnapshot();
    if (!style) return kNoErr;
    style->prevSize = style->size;
    // The limit is applied to the unsigned value before the cast, so a huge number becomes 400 and
    // cannot turn negative.
    style->size = int32_t(std::min<unsigned long>(points, kSizeLimit));
    SetPropertyOnSelected(kPropSize);
    TextFxRoom::UnmarkDots(textDots);
    return SetterTail(*this);
}

// Scales each selected element from its own size, so a mixed selection keeps its proportions up to
// the limit. The dialog's own style is not written directly.
long CTextFxDlg::ScaleFontSizes(float percent)
{
    RestoreMenuSnapshot();
    for (CElement *e : Elements(pageLayer)) {
        CTxElem *record = RecordOf(e);
        if (!record || !e->State0() || !record->text || !record->text->style) continue;
        CTextInfo &s = *record->text->style;
        const double scaled = std::max(double(s.size) * double(percent) / 100.0, 0.0);
        s.prevSize = s.size;
        // The fraction is cut, then the limit applied: 25 at 50 percent gives 12, and 300 at 150
        // percent gives 400 in place of 450.
        s.size = int32_t(std::min<double>(std::trunc(scaled), kSizeLimit));
    }
    return SetterTail(*this);
}

long CTextFxDlg::SetLetterSpacing(unsigned long percent)
{
    RestoreMenuSnapshot();
    if (!style) return kNoErr;
    style->prevLetterSpacing = style->letterSpacing;
    // The style holds a fraction, so 125 is stored as 1.25; RunStyleMenu multiplies by 100 when it
    // marks the menu.
    style->letterSpacing = float(percent) / 100.0f;
    SetPropertyOnSelected(kPropLetterSpacing);
    return SetterTail(*this);
}

long CTextFxDlg::SetLineSpacing(unsigned long percent)
{
    RestoreMenuSnapshot();
    if (!style) return kNoErr;
    // The previous spacing is kept before the new one is written, as the other setters do for
    // their own fields.
    style->prevLineSpacing = style->lineSpacing;
    style->lineSpacing = float(percent) / 100.0f;
    SetPropertyOnSelected(kPropLineSpacing);
    TextFxRoom::UnmarkDots(textDots);
    return SetterTail(*this);
}

// Has no picture to restore, because RunStyleMenu takes no snapshot for the shadow menu.
long CTextFxDlg::SetShadow(unsigned long percent)
{
    if (!style) return kNoErr;
    style->prevShadowOpacity = style->shadowOpacity;
    style->shadowOpacity = float(percent) / 100.0f;
    SetPropertyOnSelected(kPropShadow);
    return SetterTail(*this);
}

// ---- list and toggle items

void CTextFxDlg::EffectInternalName(const SAnimRec *record, char (&name)[65])
{
    // Zeroing the buffer first ends the name in either branch. A null record or an empty name
    // yields kNoAnimationName, so the result is not left blank.
    std::memset(name, 0, sizeof name);
    if (record && record->name[0]) std::memcpy(name, record->name, strnlen(record->name, sizeof record->name));
    else std::memcpy(name, kNoAnimationName, std::strlen(kNoAnimationName));
}

long CTextFxDlg::EffectChosen(long displayIndex, uint8_t in)
{
    CAnimMgr *manager = GetAnimMgr();
    const CDisplayName *entry = manager ? manager->DisplayEntry(AnimDisplayIndex(displayIndex)) : nullptr;
    // An index that no longer has an entry changes nothing.
    if (!entry) return kNoErr;
    // sizeof does not evaluate its operand, so a null record is harmless here; EffectInternalName
    // deals with it.
    char internal[sizeof entry->record->name + 1];
    EffectInternalName(entry->record, internal);
    SetEffectOnSelected(internal, in);
    char cut[kEffectLabelChars + 1];
    TruncateAtBlank(cut, entry->name, kEffectLabelChars);
    if (CTxElement *label = in ? inLabel : outLabel) {
        label->SetText(cut, 0);
        label->TxChanged(1);
        label->ResizeAroundTx();
    }
    // The edited element previews the chosen direction on itself, so no sample is needed.
    if (TextFx().edited) return PreviewElementEffect(TextFx().edited, in, in ? 0 : 1, 1);
    // The sample plays its effect and goes, so that it never joins the page.
    CElement *sample = nullptr;
    const long code = PreviewEffect(&sample, internal, in, 0);
    // Tested by record and not by code, so a sample is deleted even when its preview reported an
    // error.
    if (CTxElem *record = RecordOf(sample)) DeleteTextElement(record);
    if (central) central->Invalidated(1);
    return code;
}

long CTextFxDlg::ToggleStyle(long code)
{
    if (!style) return kNoErr;
    // The switch points these at one style flag and its saved copy, so the exchange below is
    // written once for the three styles.
    uint8_t *flag = nullptr, *previous = nullptr;
    long item = 0;
    switch (code) {
    case kPropStyle1: flag = &style->bold; previous = &style->prevBold; item = 0; break;
    case kPropStyle3: flag = &style->italic; previous = &style->prevItalic; item = 1; break;
    case kPropStyle4: flag = &style->underline; previous = &style->prevUnderline; item = 2; break;
    // Other property codes are not toggles and leave the style untouched.
    default: return kNoErr;
    }
    *previous = *flag;
    *flag = *flag ? 0 : 1;
    // The tick follows the new value; the title row shifts the item by one.
    if (styleMenu) styleMenu->CheckItem(kTitleRows + item, *flag);
    SetPropertyOnSelected(code);
    RelayoutSelected(0);
    if (pageLayer) pageLayer->Invalidated(1);
    const long result = RefreshEditedText();
    UpdateLabels();
    return result;
}

// ---- the select buttons

long StyleMenuButtonPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CTextFxDlg *d = Dialog();
    if (!d) return kNoErr;
    // The press is claimed before the kind is known, so it counts as handled even when no menu
    // opens.
    if (taken) *taken = element;
    int32_t kind = kMenuNone;
    // Finds the kind by comparing the pressed element with each select button and its label, so a
    // press on the value text opens the same menu.
    for (int32_t k : {kMenuAlign, kMenuFxIn, kMenuFxOut, kMenuFont, kMenuSize, kMenuLetterSpacing,
                      kMenuLineSpacing, kMenuPosition, kMenuShadow, kMenuStyle}) {
        CElement *label = nullptr;
        switch (k) {
        case kMenuAlign: label = d->alignLabel; break;
        case kMenuFxIn: label = d->inLabel; break;
        case kMenuFxOut: label = d->outLabel; break;
        case kMenuFont: label = d->fontLabel; break;
        case kMenuSize: label = d->sizeLabel; break;
        case kMenuLetterSpacing: label = d->spacingLabel; break;
        case kMenuLineSpacing: label = d->lineSpacingLabel; break;
        case kMenuShadow: label = d->shadowLabel; break;
        case kMenuStyle: label = d->styleLabel; break;
        // The position kind has no label here and is matched by its button alone.
        default: break;
        }
        if (element == d->ButtonOfKind(k) || (label && element == label)) kind = k;
    }
    // Ends the press quietly when the element belongs to no kind or its menu has not been built.
    if (kind == kMenuNone || !d->MenuOfKind(kind)) return kNoErr;
    // A menu already shown keeps its own tracking.
    if (StyleMenuVisible(*d, kind)) return kNoErr;
    // The pressed element is passed on, so the menu is placed beside the label when the label was
    // pressed.
    d->RunStyleMenu(kind, element);
    return kNoErr;
}
