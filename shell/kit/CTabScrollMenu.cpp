/*
 * Fills an owner element with a sorted list of text rows and keeps track of one highlighted row.
 * The cell table feeds everything: LoadDisplayNames writes the labels, BuildItems sorts the table
 * by them and makes the rows, and each row's item data keeps the table index of its cell. That
 * fixes the order of calls, since labels loaded after the rows are built would reach neither the
 * sorting nor the drawn text. Highlight is where the selection changes, and the other selecting
 * methods end in it. Methods that read the cells hold the table through a CHolder while they do.
 */
#include "shell/kit/CTabScrollMenu.h"

#include "engine/studio/CTabCell.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CFoStyle.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/NameText.h"
#include "shell/kit/NewTextImageElement.h"
#include "shell/kit/ResourceHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kRowPriority = 0x5000;
constexpr long kTextPriority = 0x6000;
constexpr size_t kNameChars = CTabCell::kTextBytes - 1;

// Recolours the text picture itself and sets the opacity separately, so switching between normal
// and highlighted needs no new text image.
void SetLook(CImElement *text, uint32_t rgb, float opacity)
{
    if (!text || !CElement::IsLive(text)) return;
    if (CImage *im = text->Image()) im->SetIVsRGB(rgb);
    text->SetImOpacity(opacity, 0);
}

// The bar is the row's own picture.
void SetBar(CImElement *row, float opacity)
{
    if (row && CElement::IsLive(row)) row->SetImOpacity(opacity, 0);
}

} // namespace

// Without an owner the constructor stops early and listMenu stays null, which is why the other
// methods test it. The owner's user data slot 0 leads back to this object. resEnv is borrowed: the
// destructor does not free it, nor the names table.
CTabScrollMenu::CTabScrollMenu(CElement *owner, long, CResourceEnv *env, const char *rowResource_, long)
    : resEnv(env), ownerElement(owner)
{
    std::snprintf(rowResource, sizeof rowResource, "%s", rowResource_ ? rowResource_ : "");
    if (!owner) return;
    owner->SetUserData(0, reinterpret_cast<intptr_t>(this));
    owner->WantMessages(kWantHeartbeat | kWantButtons, 1);
    listMenu = new CPopUpMenu(owner, kListPriority);
    listMenu->SetNormalColor(0x000000);
    listMenu->normalOpacity = 0.3f;
    listMenu->hiliteOpacity = 0.6f;
    listMenu->SetHiliteColor(0xFFFFFF);
    valid = listMenu->IsValid() ? 1 : 0;
}

CTabScrollMenu::~CTabScrollMenu()
{
    valid = 0;
    // The slot is cleared only if it still points here, so another object that has since taken it
    // over keeps its entry.
    if (ownerElement && CElement::IsLive(ownerElement) &&
        ownerElement->UserData(0) == reinterpret_cast<intptr_t>(this))
        ownerElement->SetUserData(0, 0);
    if (listMenu) {
        // The rows were adopted: the menu only detaches them.
        std::vector<CElement *> rows;
        // The row pointers are collected first because the menu no longer lists them after
        // RemoveAllItems.
        for (long i = 0; i < listMenu->ItemCount(); ++i) rows.push_back(listMenu->ItemElement(i));
        listMenu->RemoveAllItems(0);
        for (CElement *row : rows) delete row;
        delete listMenu;
    }
    listMenu = nullptr;
}

long CTabScrollMenu::RowCount() const { return listMenu ? listMenu->ItemCount() : 0; }
CElement *CTabScrollMenu::Row(long position) const { return listMenu ? listMenu->ItemElement(position) : nullptr; }

// A missing or unusable resource file is no error: each cell then shows its internal name, as does
// a cell whose text element is missing or empty. Only a table that cannot be held gives an error
// code.
long CTabScrollMenu::LoadDisplayNames(const char *resourceFile)
{
    CHolder hold(names);
    if (!hold) return kErrMemory;
    CResourceEnv *env = nullptr;
    OpenResourceEnv("ornaos\\data\\", resourceFile, env);
    bool usable = env && env->IsValid();
    for (size_t i = 0; i < names->Count(); ++i) {
        CTabCell *cell = (*names)[i];
        if (!cell) continue;
        std::string text;
        if (usable)
            if (CTxElement *t = NewTextElementFromRes(cell->name, env)) {
                text = t->TxText();
                delete t;
            }
        if (text.empty()) text = cell->name;
        std::snprintf(cell->label, sizeof cell->label, "%.*s", int(kNameChars), text.c_str());
    }
    delete env;
    return kNoErr;
}

// qsort passes the addresses of table slots, and the slots hold cell pointers, hence the extra
// dereference.
int CompareTabCellNames(const void *a, const void *b)
{
    const CTabCell *ca = *static_cast<CTabCell *const *>(a);
    const CTabCell *cb = *static_cast<CTabCell *const *>(b);
    if (!ca || !cb || !ca->label[0] || !cb->label[0]) return 0;
    return int(CompareNoCase(ca->label, cb->label));
}

long CTabScrollMenu::BuildItems(const char *textTemplateName, CElButtonProc rowButton, CBaseObject *context,
                                long maxChars)
{
    CHolder hold(names);
    if (!hold || !listMenu) return kErrMemory;
    // The count test also keeps (*names)[0] from being taken on an empty table.
    if (names->Count() > 1) std::qsort(&(*names)[0], names->Count(), sizeof(CTabCell *), CompareTabCellNames);
    CResourceEnv *menuEnv = PopUpMenuResources() ? PopUpMenuResources() : resEnv;
    CTxElement *textTemplate = NewTextElementFromRes(textTemplateName, menuEnv);
    // A dialog's own row text lives with the dialog.
    if (!textTemplate && resEnv && resEnv != menuEnv) textTemplate = NewTextElementFromRes(textTemplateName, resEnv);
    listMenu->extraWidth = 0;
    listMenu->resEnv = resEnv;
    listMenu->itemTemplate = textTemplate;
    listMenu->hotKeyTemplate = nullptr;
    for (size_t i = 0; i < names->Count(); ++i) {
        CTabCell *cell = (*names)[i];
        CImElement *drawn = nullptr;
        // A null cell still gets a row with empty text, so the rows after it keep their place in
        // line with the table.
        CImElement *row = AddItem(cell ? cell->label : "", textTemplate, drawn, maxChars);
        if (!row) continue;
        long n = listMenu->ItemCount();
        listMenu->AddElementItem(row, kRowPriority + long(i));
        // An unchanged count means the menu did not take the row, so it is still ours to delete.
        // Rows that were taken are deleted by the destructor.
        if (listMenu->ItemCount() == n) {
            delete row;
            continue;
        }
        if (CMenuItemData *data = CPopUpMenu::GetItemData(row)) {
            data->textElement = drawn;
            data->ownerObject = this;
            // This is the index in the sorted table, not the row position. If an earlier cell got
            // no row, the index is higher than the position.
            data->command = intptr_t(i);
            data->contextObject = context;
        }
        row->SetButtonHandler(rowButton);
    }
    tallerThanArea = ownerElement->Location().Height() < listMenu->MenuElement()->Location().Height() ? 1 : 0;
    // The menu must let go of the template before it is deleted, or it would be left with a
    // dangling pointer.
    listMenu->itemTemplate = nullptr;
    delete textTemplate;
    return kNoErr;
}

// Makes one row with its text as a descendant, or returns null when the row resource cannot be
// loaded. The caller owns the row until the menu takes it. A null name, or a template without a
// style, gives a row without text and leaves drawnText null.
CImElement *CTabScrollMenu::AddItem(const char *name, CTxElement *textTemplate, CImElement *&drawnText, long maxChars)
{
    drawnText = nullptr;
    if (!resEnv) return nullptr;
    char cut[CTabCell::kTextBytes] = {};
    if (name) {
        std::snprintf(cut, sizeof cut, "%s", name);
        if (convertNames) CIntlSupport::ConvertFromSys(cut, std::strlen(cut));
        // The cut comes after the conversion, so maxChars counts bytes of the converted name. A
        // negative maxChars means no cut.
        if (maxChars >= 0 && size_t(maxChars) < std::strlen(cut)) cut[maxChars] = 0;
    }
    CImElement *row = CImElement::CreateFromRes(rowResource, resEnv);
    if (!row || !row->IsValid()) {
        delete row;
        return nullptr;
    }
    CiRect r = row->Location();
    // The height comes from rowHeight, not from the resource; top, left and right are kept.
    row->SetLocation(CiRect(r.top, r.left, r.top + int32_t(rowHeight), r.right), 0);
    SetBar(row, 0.0f);
    if (name && textTemplate && textTemplate->TxStyle()) {
        CFoStyle *style = textTemplate->TxStyle();
        CiRect b = style->Bounds(cut);
        C2Vector origin = textTemplate->TxOrigin();
        CImElement *text = NewTextImageElement(cut, CiRect(0, 0, int32_t(rowHeight), b.right - b.left + int32_t(origin.x)),
                                               origin.x, origin.y, style, &listMenu->normalColour, 1.0f);
        if (text) {
            row->AddDescendent(text, kTextPriority);
            SetLook(text, listMenu->normalColour, listMenu->normalOpacity);
            drawnText = text;
        }
    }
    return row;
}

void CTabScrollMenu::SetOpen(uint8_t open, uint8_t force)
{
    if (!listMenu) return;
    listMenu->SetOpen(open, force);
    listMenu->open = open;
}

void CTabScrollMenu::SetModal(uint8_t on)
{
    if (listMenu) listMenu->keepVisible = on;
}

void CTabScrollMenu::ShowAt(long dx, long dy)
{
    if (listMenu) listMenu->ShowAt(dx, dy, 0, 0);
}

// Moves the list inside the owner, negative upwards, and returns 1 only if it moved. The move is
// limited so that no gap opens at either end: with a 360 pixel list at top 0 in a 100 pixel area,
// a delta of -300 is cut to -260, which puts the list's bottom at 100.
long CTabScrollMenu::ScrollBy(long delta)
{
    if (!listMenu || !listMenu->MenuElement()) return 0;
    CElement *list = listMenu->MenuElement();
    CiRect r = list->Location();
    int32_t areaH = ownerElement->Location().Height();
    if (r.Height() < areaH) return 0;
    int32_t dy;
    if (delta < 0) {
        if (r.bottom == areaH) return 0;
        dy = std::max(int32_t(r.bottom + delta), areaH) - r.bottom;
    } else {
        if (r.top == 0) return 0;
        dy = std::min(int32_t(r.top + delta), 0) - r.top;
    }
    if (dy == 0) return 0;
    list->OffsetLocation(0, dy, 0);
    ownerElement->Invalidated(0);
    return 1;
}

void CTabScrollMenu::SnapScroll()
{
    if (!listMenu || !listMenu->MenuElement() || rowHeight <= 0) return;
    int32_t top = listMenu->MenuElement()->Location().top;
    if (top == 0) return;
    // Completes a partly scrolled row by moving the list further up. With 18 pixel rows and top at
    // -25, r is 7 and the list moves by -11 to -36, two whole rows. At the end of the list
    // ScrollBy may stop it sooner.
    long r = (-top) % rowHeight;
    if (r > 0) ScrollBy(-(rowHeight - r));
}

void CTabScrollMenu::Unmark(CImElement *row)
{
    if (!row || !CElement::IsLive(row)) return;
    if (CMenuItemData *d = CPopUpMenu::GetItemData(row)) SetLook(d->textElement, listMenu->normalColour, listMenu->normalOpacity);
    SetBar(row, 0.0f);
    row->Invalidated(0);
}

void CTabScrollMenu::Mark(CImElement *row)
{
    if (CMenuItemData *d = CPopUpMenu::GetItemData(row)) SetLook(d->textElement, listMenu->hiliteColour, listMenu->hiliteOpacity);
    SetBar(row, 1.0f);
    row->Invalidated(0);
}

// Moves the selection to a row, or clears it for a negative position. A position past the end, or
// the row already selected, changes nothing. The old row is unmarked before the new one is marked,
// so one bar shows at a time.
void CTabScrollMenu::Highlight(long position)
{
    if (!listMenu) return;
    if (position < 0) {
        Unmark(selectedRow);
        selectedRow = nullptr;
        selectedPosition = -1;
        selectedNumber = -1;
        return;
    }
    if (position >= RowCount()) return;
    auto *row = static_cast<CImElement *>(Row(position));
    if (!row || row == selectedRow) return;
    Unmark(selectedRow);
    Mark(row);
    selectedRow = row;
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    selectedPosition = data ? long(data->command) : position;
    selectedNumber = -1;
    if (CHolder hold(names); hold && selectedPosition >= 0 && size_t(selectedPosition) < names->Count())
        if (CTabCell *cell = (*names)[size_t(selectedPosition)]) selectedNumber = cell->index;
    // Into view, in the owner's co-ordinates.
    CiRect listRect = listMenu->MenuElement()->Location();
    CiRect r = row->Location();
    r.Offset(listRect.left, listRect.top);
    int32_t areaH = ownerElement->Location().Height();
    // Scrolls just far enough: in a 100 pixel area, a row whose bottom is at 144 asks for -44 and
    // ends flush with the lower edge. A row above the area is brought to the top edge.
    if (r.bottom > areaH) ScrollBy(areaH - r.bottom);
    else if (r.top < 0) ScrollBy(-r.top);
}

void CTabScrollMenu::HighlightElement(CElement *row)
{
    if (!row || !listMenu) return;
    for (long i = 0; i < RowCount(); ++i)
        if (Row(i) == row) {
            Highlight(i);
            return;
        }
}

// Compares the internal name exactly, including case, and not the label on display. An unknown
// name leaves the selection as it was.
void CTabScrollMenu::SelectName(const char *internalName)
{
    CHolder hold(names);
    if (!hold || !internalName) return;
    for (size_t i = 0; i < names->Count(); ++i)
        if (CTabCell *cell = (*names)[i]; cell && std::strcmp(cell->name, internalName) == 0) {
            Highlight(long(i));
            return;
        }
}

// Steps through the names that begin with a letter, relying on the sorting to keep them together.
// With Anna, Bert, Bob and Carl, first is 1 and last is 2 for b: from Anna it goes to Bert, then
// to Bob, then back to Bert. Only A to Z are folded to lower case. Returns 0 when nothing matches.
long CTabScrollMenu::JumpToLetter(char letter)
{
    CHolder hold(names);
    if (!hold) return 0;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    char typed = lower(letter);
    long first = -1, last = -1;
    for (size_t i = 0; i < names->Count(); ++i) {
        CTabCell *cell = (*names)[i];
        if (!cell || lower(cell->label[0]) != typed || !cell->label[0]) continue;
        if (first < 0) first = long(i);
        last = long(i);
    }
    if (first < 0) return 0;
    long target = first;
    if (selectedPosition >= first && selectedPosition <= last && selectedPosition + 1 <= last)
        target = selectedPosition + 1;
    Highlight(target);
    return 1;
}

const char *CTabScrollMenu::SelectedElement()
{
    CHolder hold(names);
    if (!hold || selectedPosition < 0 || size_t(selectedPosition) >= names->Count()) return nullptr;
    CTabCell *cell = (*names)[size_t(selectedPosition)];
    return cell ? cell->name : nullptr;
}

long CTabScrollMenu::SelectedIndex() const
{
    if (selectedPosition < 0 || !names) return 0;
    CHolder hold(names);
    if (!hold) return 0;
    // A cell that carries the number 0 gives the same answer as no selection; SelectedPosition
    // tells the two apart, being -1 when nothing is selected.
    return selectedNumber < 0 ? 0 : selectedNumber;
}

// Resizes the owner, not the list, to show count whole rows: 6 rows of 18 pixels make it 108 high.
// Its top edge stays in place.
void CTabScrollMenu::SetRows(long count)
{
    if (!ownerElement) return;
    CiRect r = ownerElement->Location();
    r.bottom = r.top + int32_t(count * rowHeight);
    ownerElement->SetLocation(r, 0);
}
