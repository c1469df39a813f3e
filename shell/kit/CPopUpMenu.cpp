/*
 * Builds menus as rows inside one container element and runs them from element callbacks. The
 * container keeps its menu in user data slot 0 and each row keeps a record in slot 1, which is how
 * a callback finds its way back. Rows are added first and stacked by Layout; SetOpen then shows
 * the menu. While it is open, the container's heartbeat decides through Track when to close, and
 * the rows' heartbeats highlight, open sub-menus and run the choose callback. Callbacks may
 * destroy menus or rows, so pointers are looked up in sets of live objects before they are
 * followed.
 */
#include "shell/kit/CPopUpMenu.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CFoStyle.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/NewTextImageElement.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

constexpr long kItemPriority = 0x6000;
// The hot-key column is at least this wide, and wider when its text needs it; a gap keeps it off the text.
constexpr long kHotKeyColumn = 40;
constexpr long kHotKeyGap = 10;
// A button still down from the click that opened the menu counts as held on a row only after this
// time, so letting go of that click sooner chooses nothing.
constexpr int64_t kHeldAfterMs = 500;

// Holds addresses only and owns nothing. A lookup compares the pointer without reading through it,
// so a pointer to a deleted menu can be tested.
std::set<const CPopUpMenu *> &LiveMenus()
{
    static std::set<const CPopUpMenu *> live;
    return live;
}

// Item records are found through user data slot 1, which other elements use for other things.
std::set<const CMenuItemData *> &LiveRecords()
{
    static std::set<const CMenuItemData *> live;
    return live;
}

CMenuItemData *NewRecord(CPopUpMenu *menu)
{
    auto *data = new CMenuItemData(menu);
    LiveRecords().insert(data);
    return data;
}

// Clears the slot as well, so a second call finds no record and returns.
void DeleteRecord(CElement *item)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    if (!data) return;
    LiveRecords().erase(data);
    delete data;
    item->SetUserData(1, 0);
}

bool Contains(const CiRect &r, C2iVector p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Menus can hang from different parents, so their rectangles are compared in desktop co-ordinates.
CiRect DesktopRect(const CElement *element)
{
    return element->LocalToKelvoDesktop(element->LocalLocation());
}

// The caller's pointer is cleared even when the child has already gone or moved to another parent;
// only a child still in this parent is destroyed.
void RemoveChild(CElement *parent, CImElement *&child)
{
    if (child && CElement::IsLive(child) && child->Parent() == parent) parent->DestroyDescendent(child, 1);
    child = nullptr;
}

// After a command: the parent menu closes (taking this one along) or this one closes.
void CloseAfterChoose(CPopUpMenu *menu)
{
    // The command that just ran may have deleted the menu, so this test comes before any field is
    // read.
    if (!CPopUpMenu::IsLive(menu)) return;
    CPopUpMenu *parent = menu->parentMenu;
    if (parent && CPopUpMenu::IsLive(parent)) parent->SetOpen(0, 1);
    else menu->SetOpen(0, 1);
}

bool ItemAlive(CElement *item) { return item && CElement::IsLive(item); }

}  // namespace

// The menu starts hidden and is valid only once the owner has accepted its container. Without an
// owner, or when adding fails, menuElement stays null, which is why the other methods test it.
CPopUpMenu::CPopUpMenu(CElement *owner, long priority) : ownerElement(owner)
{
    LiveMenus().insert(this);
    if (!owner) return;
    menuElement = new CCoElement(std::string(), CiRect(0, 0, 100, 100));
    menuElement->Hide(0);
    menuElement->SetUserData(0, reinterpret_cast<intptr_t>(this));
    menuElement->WantMessages(kWantHeartbeat | kWantButtons, 1);
    menuElement->SetHeartbeatHandler(OnPopUpMenuHeartbeat);
    if (owner->AddDescendent(menuElement, priority) != kNoErr) {
        delete menuElement;
        menuElement = nullptr;
        return;
    }
    valid = 1;
}

// Unlinks in both directions before freeing anything: the parent forgets this menu, and attached
// sub-menus lose their way back to it but are not deleted. Rows made here go with the container,
// while adopted elements are detached first and stay with whoever supplied them.
CPopUpMenu::~CPopUpMenu()
{
    valid = 0;
    FreeTextTemplates();
    // No other menu may keep pointing at this one.
    if (parentMenu && IsLive(parentMenu)) {
        if (parentMenu->openSubMenu == this) parentMenu->openSubMenu = nullptr;
        if (ItemAlive(itemInParent))
            if (CMenuItemData *d = GetItemData(itemInParent); d && d->subMenu == this) d->subMenu = nullptr;
    }
    if (menuElement && CElement::IsLive(menuElement)) {
        // A copy, because detaching adopted rows changes the container's own list during the loop.
        std::vector<CElement *> items = menuElement->Children();
        for (CElement *item : items) {
            CMenuItemData *data = GetItemData(item);
            if (data && data->subMenu && IsLive(data->subMenu) && data->subMenu->parentMenu == this) {
                data->subMenu->parentMenu = nullptr;
                data->subMenu->itemInParent = nullptr;
            }
            // Read before DeleteRecord frees the record that holds it.
            bool adopted = data && data->adopted;
            DeleteRecord(item);
            if (adopted) menuElement->DestroyDescendent(item, 0);
        }
        if (CElement *parent = menuElement->Parent()) parent->DestroyDescendent(menuElement, 1);
        else delete menuElement;
    }
    menuElement = nullptr;
    LiveMenus().erase(this);
}

bool CPopUpMenu::IsLive(const CPopUpMenu *menu) { return menu && LiveMenus().count(menu) != 0; }

// ---- templates

long CPopUpMenu::LoadTextTemplates(const char *title, const char *item, const char *titleHotKey, const char *itemHotKey)
{
    // A null name leaves its template as it was. On a failure the templates already replaced stay
    // replaced, and the one that could not be made keeps its old value.
    const char *names[4] = {title, item, titleHotKey, itemHotKey};
    CTxElement **fields[4] = {&titleTextTemplate, &itemTextTemplate, &titleHotKeyTemplate, &itemHotKeyTemplate};
    for (int i = 0; i < 4; ++i) {
        if (!names[i]) continue;
        CTxElement *made = CTxElement::CreateFromRes(names[i], resEnv);
        if (!made || !made->TxStyle() || !made->TxStyle()->IsValid()) {
            delete made;
            return kErrMemory;
        }
        // itemTemplate and hotKeyTemplate only borrow one of these four, so a borrowed pointer is
        // dropped before its target is deleted. The caller has to choose the current templates
        // again afterwards.
        if (itemTemplate == *fields[i]) itemTemplate = nullptr;
        if (hotKeyTemplate == *fields[i]) hotKeyTemplate = nullptr;
        delete *fields[i];
        *fields[i] = made;
    }
    return kNoErr;
}

void CPopUpMenu::FreeTextTemplates()
{
    CTxElement **fields[4] = {&titleTextTemplate, &itemTextTemplate, &titleHotKeyTemplate, &itemHotKeyTemplate};
    for (CTxElement **f : fields) {
        delete *f;
        *f = nullptr;
    }
    // The borrowed fields usually point at the templates just deleted.
    itemTemplate = nullptr;
    hotKeyTemplate = nullptr;
}

// ---- items

long CPopUpMenu::ItemCount() const
{
    return menuElement && CElement::IsLive(menuElement) ? long(menuElement->Children().size()) : 0;
}

CElement *CPopUpMenu::ItemElement(long n) const
{
    if (n < 0 || n >= ItemCount()) return nullptr;
    return menuElement->Children()[size_t(n)];
}

// Slot 1 of a foreign element can hold any number. The value is only compared with the known
// records, and null comes back unless it is one of them.
CMenuItemData *CPopUpMenu::GetItemData(CElement *item)
{
    if (!item) return nullptr;
    auto *data = reinterpret_cast<CMenuItemData *>(item->UserData(1));
    return data && LiveRecords().count(data) ? data : nullptr;
}

CElement *CPopUpMenu::AddItem(const char *containerName, const char *text, const char *hotKeyText, uint8_t grow)
{
    if (!resEnv || !menuElement || !containerName) return nullptr;
    CCoElement *item = CCoElement::CreateFromRes(containerName, resEnv);
    if (!item || !item->IsValid()) {
        delete item;
        return nullptr;
    }
    // The record has to exist before SetItemTexts, which refuses a row without one.
    item->SetUserData(1, reinterpret_cast<intptr_t>(NewRecord(this)));
    // The count before adding serves both as the new row's priority and as its index in the call
    // below.
    long number = ItemCount();
    menuElement->AddDescendent(item, number);
    SetItemTexts(number, text, hotKeyText, grow);
    item->SetHeartbeatHandler(OnMenuItemHeartbeat);
    item->SetButtonHandler(OnMenuItemButton);
    Layout();
    return item;
}

// Takes in an element made elsewhere and marks it adopted, so the destructor detaches it instead
// of deleting it. It gets no row handlers here and keeps its own. The narrower of element and menu
// is widened to match: an element of 160 in a menu of 100 makes the menu 160, which Layout then
// limits to the allowed range.
long CPopUpMenu::AddElementItem(CElement *element, long priority)
{
    if (!element || !menuElement) return kErrMemory;
    CMenuItemData *data = NewRecord(this);
    data->adopted = 1;
    element->SetUserData(1, reinterpret_cast<intptr_t>(data));
    CiRect e = element->Location(), m = menuElement->Location();
    if (e.Width() < m.Width()) {
        e.right = e.left + m.Width();
        element->SetLocation(e, 0);
    } else if (m.Width() < e.Width()) {
        m.right = m.left + e.Width();
        menuElement->SetLocation(m, 0);
    }
    menuElement->AddDescendent(element, priority);
    Layout();
    return kNoErr;
}

void CPopUpMenu::SetTextLook(CMenuItemData *data, uint32_t rgb, float opacity)
{
    for (CImElement *e : {data->textElement, data->hotKeyElement}) {
        if (!e || !CElement::IsLive(e)) continue;
        if (CImage *im = e->Image()) im->SetIVsRGB(rgb);
        e->SetImOpacity(opacity, 0);
    }
}

// Draws with whatever itemTemplate and hotKeyTemplate point at now, so the caller chooses those
// first. A null text changes nothing, and a null hot key leaves the present one in place. An empty
// hot key still gets a column, but adds nothing to the width the menu needs.
long CPopUpMenu::SetItemTexts(long n, const char *text, const char *hotKeyText, uint8_t grow)
{
    CElement *item = ItemElement(n);
    CMenuItemData *data = GetItemData(item);
    if (!data) return kErrMemory;
    if (!text) return kNoErr;
    if (!itemTemplate || !itemTemplate->TxStyle()) return kErrMemory;
    int32_t itemH = item->Location().Height();

    RemoveChild(item, data->textElement);
    CFoStyle *style = itemTemplate->TxStyle();
    CiRect bounds = style->Bounds(text);
    int32_t textW = bounds.right - bounds.left;
    C2Vector origin = itemTemplate->TxOrigin();
    // The picture carries the full coverage; the element's opacity gives the normal or highlight look,
    // so it is applied once and highlighting never redraws the text.
    CImElement *textEl = NewTextImageElement(text, CiRect(0, 0, itemH, textW + int32_t(origin.x)), origin.x,
                                             origin.y, style, &normalColour, 1.0f);
    if (!textEl) return kErrMemory;
    item->AddDescendent(textEl, kItemPriority);
    data->textElement = textEl;

    bool hotKeyGiven = hotKeyText && *hotKeyText;
    long hotKeyWidth = kHotKeyColumn;
    if (hotKeyText && hotKeyTemplate && hotKeyTemplate->TxStyle()) {
        RemoveChild(item, data->hotKeyElement);
        C2Vector ho = hotKeyTemplate->TxOrigin();
        // The column takes the whole label ("Shift+Ctrl+S" is wider than the 40 px of a plain key).
        const CiRect hb = hotKeyTemplate->TxStyle()->Bounds(hotKeyText);
        const long column = std::max<long>(kHotKeyColumn, hb.right - hb.left);
        hotKeyWidth = long(std::lround(ho.x)) + column;
        CImElement *hk = NewTextImageElement(hotKeyText, CiRect(0, 0, itemH, int32_t(hotKeyWidth)), ho.x, ho.y,
                                             hotKeyTemplate->TxStyle(), &normalColour, 1.0f);
        if (!hk) return kErrMemory;
        CPositioner keepRight;
        // Anchored to the row's right edge and 18 pixels in from it, so the column keeps its place
        // when the row is widened.
        keepRight.anchor = C2Vector{1.0f, 0.0f};
        keepRight.offset = C2Vector{-18.0f, 0.0f};
        hk->SetPositioner(keepRight);
        item->AddDescendent(hk, kItemPriority);
        hk->SetLocation(C2iVector{hk->Location().left, hk->Location().top}, 0);
        data->hotKeyElement = hk;
    }
    SetTextLook(data, normalColour, data->enabled ? normalOpacity : normalOpacity * 0.5f);

    // For a text 90 wide at origin 20, no extra width, and a label 72 wide at origin 6, the hot
    // key takes 78 and the row needs 90 + 20 + 78 + 10 = 198.
    long needed = grow ? textW + long(std::lround(origin.x)) + extraWidth + (hotKeyGiven ? hotKeyWidth + kHotKeyGap : 0)
                       : item->Location().Width();
    CiRect m = menuElement->Location();
    // The menu only grows here; the rows take on the new width at the next Layout.
    if (m.Width() < needed) {
        m.right = m.left + int32_t(needed);
        menuElement->SetLocation(m, 0);
    }
    item->Invalidated(0);
    return kNoErr;
}

// Stacks the rows from the top and sizes the container to fit them. The width is held between
// minimumWidth and maximumWidth, which must not be crossed, as std::clamp requires them in order.
void CPopUpMenu::Layout()
{
    if (!menuElement) return;
    CiRect m = menuElement->Location();
    int32_t width = int32_t(std::clamp<long>(m.Width(), minimumWidth, maximumWidth));
    const std::vector<CElement *> items = menuElement->Children();
    int32_t y = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        CElement *item = items[i];
        int32_t h = item->Location().Height();
        // Rows span the menu, so their backgrounds and right-anchored marks follow its width.
        item->SetLocation(CiRect(y, 0, y + h, width), 0);
        int32_t step = h;
        // A row taller than maximumItemStep is overlapped by the next, while the last one counts
        // in full. With a step of 20, heights of 20, 24 and 24 start at 0, 20 and 40 and give a
        // total of 64.
        if (i + 1 < items.size()) step = int32_t(std::min<long>(h, maximumItemStep));
        y += step;
    }
    menuElement->SetLocation(CiRect(m.top, m.left, m.top + y, m.left + width), 0);
}

// Cuts the ties to a row that is about to go. It reads the sub-menu from the row's record, so it
// has to run before DeleteRecord. The sub-menu is closed and unlinked but not deleted.
void CPopUpMenu::ForgetItem(CElement *item)
{
    if (highlightedItem == item) highlightedItem = nullptr;
    CMenuItemData *data = GetItemData(item);
    if (!data || !data->subMenu || !IsLive(data->subMenu)) return;
    CPopUpMenu *sub = data->subMenu;
    if (openSubMenu == sub) {
        sub->SetOpen(0, 1);
        openSubMenu = nullptr;
    }
    if (sub->itemInParent == item) {
        sub->itemInParent = nullptr;
        sub->parentMenu = nullptr;
    }
}

// The flag covers adopted rows too: with 1 they are deleted like the others, and with 0 even rows
// made by AddItem are only detached and left to the caller.
void CPopUpMenu::RemoveAllItems(uint8_t deleteElements)
{
    long count = ItemCount();
    for (long i = 0; i < count; ++i) {
        // Always the first row, since the list shrinks with each pass.
        CElement *item = ItemElement(0);
        if (!item) break;
        ForgetItem(item);
        DeleteRecord(item);
        menuElement->DestroyDescendent(item, deleteElements ? 1 : 0);
    }
    highlightedItem = nullptr;
}

// An inactive row loses its handlers and ignores the pointer, with no change in its look; a
// disabled one still answers a click with a beep. Switching a row on installs the standard
// handlers, replacing one set through SetItemButtonHandler.
void CPopUpMenu::SetItemActive(long n, uint8_t on)
{
    CElement *item = ItemElement(n);
    if (!item) return;
    item->SetHeartbeatHandler(on ? OnMenuItemHeartbeat : nullptr);
    item->SetButtonHandler(on ? OnMenuItemButton : nullptr);
}

long CPopUpMenu::SetItemButtonHandler(long n, CElButtonProc proc)
{
    CElement *item = ItemElement(n);
    if (!item) return kErrMemory;
    item->SetButtonHandler(proc);
    return kNoErr;
}

// With all set, n is ignored. The loop stops at the first row without a record, and rows before it
// keep the new callback. A row whose callback is null just closes the menu when chosen.
long CPopUpMenu::SetItemChooseCallback(long n, CMenuItemProc proc, uint8_t all)
{
    if (ItemCount() == 0) return kErrMemory;
    for (long i = all ? 0 : n; i < (all ? ItemCount() : n + 1); ++i) {
        CMenuItemData *data = GetItemData(ItemElement(i));
        if (!data) return kErrMemory;
        data->choose = proc;
    }
    return kNoErr;
}

long CPopUpMenu::SetItemHoverCallbacks(long n, CMenuItemProc enter, CMenuItemProc leave, CMenuHoverFilter filter,
                                       uint8_t all)
{
    // An enter callback replaces the standard highlight and runs on every heartbeat while the
    // pointer is over the enabled row, so it must bear repeating. The leave callback runs only for
    // the row held in highlightedItem, so enter has to call HighlightItem if leave is to follow,
    // and leave has to call UnhighlightItem to clear that field.
    if (ItemCount() == 0) return kErrMemory;
    for (long i = all ? 0 : n; i < (all ? ItemCount() : n + 1); ++i) {
        CMenuItemData *data = GetItemData(ItemElement(i));
        if (!data) return kErrMemory;
        data->hoverEnter = enter;
        data->hoverLeave = leave;
        data->hoverFilter = filter;
    }
    return kNoErr;
}

void CPopUpMenu::SetItemOwner(long n, CBaseObject *object)
{
    if (CMenuItemData *d = GetItemData(ItemElement(n))) d->ownerObject = object;
}

void CPopUpMenu::SetItemCommand(long n, intptr_t value)
{
    if (CMenuItemData *d = GetItemData(ItemElement(n))) d->command = value;
}

void CPopUpMenu::SetItemContext(long n, CBaseObject *object)
{
    if (CMenuItemData *d = GetItemData(ItemElement(n))) d->contextObject = object;
}

// Only the flag and the opacity change. A normal opacity of 0.8 becomes 0.4, and the handlers stay
// so that a click can be refused with a beep.
void CPopUpMenu::EnableItem(long n, uint8_t on)
{
    CElement *item = ItemElement(n);
    CMenuItemData *data = GetItemData(item);
    if (!data) return;
    data->enabled = on ? 1 : 0;
    float opacity = on ? normalOpacity : normalOpacity * 0.5f;
    for (CImElement *e : {data->textElement, data->hotKeyElement})
        if (e && CElement::IsLive(e)) e->SetImOpacity(opacity, 0);
    item->Invalidated(1);
}

// The mark is made on first use and afterwards only shown or hidden. It shares its field with the
// sub-menu arrow, so a row carries one or the other.
void CPopUpMenu::CheckItem(long n, uint8_t on)
{
    CElement *item = ItemElement(n);
    CMenuItemData *data = GetItemData(item);
    if (!data) return;
    if (!data->markElement) {
        if (CImElement *mark = CImElement::CreateFromRes("check", resEnv)) {
            CiRect r = mark->Location();
            int32_t itemH = item->Location().Height();
            item->AddDescendent(mark, kItemPriority);
            // For a row 20 high and a mark of 10 by 10 at left 0, this gives top 7, bottom 20,
            // left 15 and right 25.
            mark->SetLocation(CiRect(itemH - r.Height() - 3, r.left + 15, itemH, r.right + 15), 0);
            data->markElement = mark;
        }
    }
    data->checked = on ? 1 : 0;
    if (data->markElement) {
        if (on) data->markElement->Show(0);
        else data->markElement->Hide(0);
    }
}

// Links menu and sub-menu both ways without taking ownership. An existing check mark is removed,
// because the arrow takes over its field.
long CPopUpMenu::AttachSubMenu(CPopUpMenu *subMenu, long n, const char *arrowName, long verticalOffset)
{
    CElement *item = ItemElement(n);
    CMenuItemData *data = GetItemData(item);
    if (!data || !subMenu) return kErrMemory;
    data->subMenu = subMenu;
    subMenu->parentMenu = this;
    subMenu->itemInParent = item;
    RemoveChild(item, data->markElement);
    CImElement *arrow = CImElement::CreateFromRes(arrowName ? arrowName : "right arrow", resEnv);
    if (!arrow) return kErrMemory;
    CPositioner p;
    p.anchor = C2Vector{1.0f, 0.5f};
    p.offset = C2Vector{-22.0f, float(verticalOffset)};
    arrow->SetPositioner(p);
    item->AddDescendent(arrow, kItemPriority);
    arrow->SetLocation(C2iVector{arrow->Location().left, arrow->Location().top}, 0);
    data->markElement = arrow;
    return kNoErr;
}

// The first string becomes the title row, an empty one a bevel and any other a middle row. Each
// row's command is its string's index, bevels included: "File", "Open", "", "Quit" give commands 0
// to 3, with 2 on the bevel. The bottom row gets no command from here. After an error the rows
// already added remain.
long CPopUpMenu::BuildFromStringSet(const char *setName, const char *hotKeySetName, const char *family, uint8_t withBottom)
{
    if (!resEnv || !setName || !family) return kErrMemory;
    CIxText texts(resEnv, setName, -1);
    if (!texts.IsValid()) return kErrMemory;
    CIxText hotKeys(resEnv, hotKeySetName ? hotKeySetName : "", -1);
    if (long code = LoadTextTemplates("menuTopText", "menuMiddleText", "menuTopHotKey", "menuMiddleHotKey"))
        return code;
    std::string f(family);
    for (int32_t i = 0; i < texts.Count(); ++i) {
        const char *text = texts.Text(i);
        const char *hk = hotKeys.IsValid() && *hotKeys.Text(i) ? hotKeys.Text(i) : nullptr;
        CElement *row;
        if (i == 0) {
            // AddItem draws with these borrowed pointers, so they are switched before each row
            // that has text.
            itemTemplate = titleTextTemplate;
            hotKeyTemplate = titleHotKeyTemplate;
            row = AddItem((f + " Top Container").c_str(), text, hk, 1);
        } else if (!*text) {
            row = AddItem((f + " Bevel Container").c_str(), nullptr, nullptr, 0);
        } else {
            itemTemplate = itemTextTemplate;
            hotKeyTemplate = itemHotKeyTemplate;
            row = AddItem((f + " Middle Container").c_str(), text, hk, 1);
        }
        if (!row) return kErrMemory;
        SetItemCommand(ItemCount() - 1, i);
    }
    if (withBottom && !AddItem((f + " Bottom Container").c_str(), nullptr, nullptr, 0)) return kErrMemory;
    return kNoErr;
}

// ---- showing and tracking

void CPopUpMenu::SetOpen(uint8_t openIt, uint8_t force)
{
    // Opening an already open menu just restarts its timers. Closing without force is refused
    // until the pointer has been away for longer than closeDelay.
    if (!menuElement) return;
    if (openIt) {
        open = 1;
        if (!menuElement->Visible()) menuElement->Show(1);
        for (long i = 0; i < ItemCount(); ++i)
            if (CMenuItemData *d = GetItemData(ItemElement(i))) d->held = 0;
        insideTimer.Restart();
        openTimer.Restart();
        return;
    }
    if (!force && insideTimer.DeltaMilliSeconds() <= closeDelay) return;
    if (openSubMenu) {
        // The field is cleared before the call, so the sub-menu, which looks at its parent's
        // openSubMenu while closing, finds the link already gone.
        CPopUpMenu *sub = openSubMenu;
        openSubMenu = nullptr;
        if (IsLive(sub)) sub->SetOpen(0, 1);
    }
    if (highlightedItem) {
        CElement *item = highlightedItem;
        highlightedItem = nullptr;
        if (ItemAlive(item)) UnhighlightItem(item);
    }
    if (parentMenu && IsLive(parentMenu) && parentMenu->openSubMenu == this) parentMenu->openSubMenu = nullptr;
    if (!keepVisible) {
        open = 0;
        if (menuElement->Visible()) {
            if (fadeOnClose) HideWithTransition(menuElement, "Dissolve", UITransHideSeconds);
            else menuElement->Hide(1);
        }
        return;
    }
    // A menu kept visible stays open and starts afresh. Clearing held stops the release of the
    // click that just chose a row from choosing it again, and restarting openTimer gives that
    // button 500 ms to come up.
    for (long i = 0; i < ItemCount(); ++i)
        if (CMenuItemData *d = GetItemData(ItemElement(i))) d->held = 0;
    insideTimer.Restart();
    openTimer.Restart();
}

// Takes the pointer in the menu's own co-ordinates and returns 1 when it closed something. An open
// sub-menu counts as the pointer being inside, so a parent does not close under it.
uint8_t CPopUpMenu::Track(C2iVector pointer)
{
    if (Contains(menuElement->LocalLocation(), pointer) || openSubMenu) {
        insideTimer.Restart();
        return 0;
    }
    // A sub-menu waits out closeDelay after the pointer leaves, which leaves time to cross back to
    // the parent. A top-level menu with no button down waits only while newly opened: with a delay
    // of 300, one opened 1000 ms ago closes as soon as the pointer is outside.
    if (CPlatform::EitherButtonDown() || parentMenu) {
        if (insideTimer.DeltaMilliSeconds() <= closeDelay) return 0;
    } else if (openTimer.DeltaMilliSeconds() <= closeDelay && insideTimer.DeltaMilliSeconds() <= closeDelay) {
        return 0;
    }
    if (parentMenu && IsLive(parentMenu) && parentMenu->menuElement) {
        C2iVector desk = menuElement->LocalToKelvoDesktop(pointer);
        // Away from both menus the parent closes and takes this one along; over the parent, only
        // this one closes.
        if (!Contains(DesktopRect(parentMenu->menuElement), desk)) parentMenu->SetOpen(0, 1);
        else SetOpen(0, 1);
    } else {
        SetOpen(0, 1);
    }
    return 1;
}

void CPopUpMenu::ShowAt(long x, long y, uint8_t keepInside, uint8_t flipLeft)
{
    if (!menuElement) return;
    CiRect m = menuElement->Location();
    // Here x and y are added to the present position, so repeated calls move the menu further each
    // time; with keepInside they are the point to open at.
    if (!keepInside) {
        menuElement->OffsetLocation(int32_t(x), int32_t(y), 0);
        return;
    }
    int32_t w = m.Width(), h = m.Height();
    CiRect canvas = KitCanvasRect();
    if (CElement *parent = menuElement->Parent()) canvas = parent->KelvoDesktopToLocal(canvas);
    int32_t left;
    // With a canvas right edge of 800, a width of 150 and x at 700, the menu would end at 851.
    // Flipped, it spans 549 to 699; otherwise it is pushed back to start at 650.
    if (x + w + 1 <= canvas.right) left = int32_t(x) + 1;
    else if (flipLeft) left = int32_t(x) - 1 - w;
    else left = canvas.right - w;
    int32_t bottom = std::min(int32_t(y) + h + 1, canvas.bottom);
    menuElement->SetLocation(CiRect(bottom - h, left, bottom, left + w), 0);
}

void CPopUpMenu::Bounds(CiRect &out) const { out = menuElement ? menuElement->Location() : CiRect(); }

void CPopUpMenu::HighlightItem(CElement *item)
{
    if (!ItemAlive(item)) return;
    // Must come before highlightedItem changes: HoverSubMenu compares the two to tell a hover that
    // has just begun from one that continues.
    HoverSubMenu(item);
    if (item == highlightedItem) return;
    // The old row is restored before the new one is recorded, because UnhighlightItem clears
    // highlightedItem.
    if (CElement *previous = highlightedItem; ItemAlive(previous)) {
        CMenuItemData *pd = GetItemData(previous);
        if (pd && pd->hoverLeave) pd->hoverLeave(previous);
        else UnhighlightItem(previous);
    }
    CMenuItemData *data = GetItemData(item);
    if (!data) return;
    SetTextLook(data, hiliteColour, hiliteOpacity);
    highlightedItem = item;
    item->Invalidated(0);
}

void CPopUpMenu::UnhighlightItem(CElement *item)
{
    if (!ItemAlive(item)) return;
    CMenuItemData *data = GetItemData(item);
    if (data) SetTextLook(data, normalColour, data->enabled ? normalOpacity : normalOpacity * 0.5f);
    if (highlightedItem == item) highlightedItem = nullptr;
    item->Invalidated(0);
}

void CPopUpMenu::HoverSubMenu(CElement *item)
{
    CMenuItemData *data = GetItemData(item);
    if (!data) return;
    CPopUpMenu *sub = data->subMenu;
    // Resting on the row that owns the open sub-menu keeps it open, although the pointer is
    // outside the sub-menu itself.
    if (sub && sub == openSubMenu) {
        sub->insideTimer.Restart();
        return;
    }
    // Moving to a row without a sub-menu does not close an open one here; that menu's own Track
    // does so once closeDelay has passed.
    if (!sub || !IsLive(sub)) return;
    // The hover is timed from the moment the item became the highlighted one, so the sub-menu opens on
    // the first heartbeat after the delay of continuous hovering.
    if (item != highlightedItem) {
        hoverTimer.Restart();
        return;
    }
    if (hoverTimer.DeltaMilliSeconds() > subMenuDelay) {
        // The other sub-menu closes first, since closing it clears openSubMenu, which is then set
        // for the new one.
        if (openSubMenu && IsLive(openSubMenu)) openSubMenu->SetOpen(0, 1);
        PlaceSubMenu(item);
        sub->SetOpen(1, 0);
        openSubMenu = sub;
    }
}

void CPopUpMenu::PlaceSubMenu(CElement *item)
{
    CMenuItemData *data = GetItemData(item);
    if (!data || !data->subMenu || !data->subMenu->menuElement) return;
    CPopUpMenu *sub = data->subMenu;
    // The row's location is in the container's co-ordinates. Placing is worked out on the desktop
    // and converted for the sub-menu's own parent at the end.
    CiRect itemDesk = menuElement->LocalToKelvoDesktop(item->Location());
    CiRect s = sub->menuElement->Location();
    int32_t w = s.Width(), h = s.Height();
    CiRect canvas = KitCanvasRect();
    int32_t left;
    // For a row from 300 to 450, an offset of 2, a width of 200 and a canvas right edge of 600,
    // the right side would reach 652, so the sub-menu goes left and starts at 98. Both offsets
    // come from the sub-menu, not from this menu.
    if (itemDesk.right + sub->subMenuHOffset + w > canvas.right) left = itemDesk.left - int32_t(sub->subMenuHOffset) - w;
    else left = itemDesk.right + int32_t(sub->subMenuHOffset);
    int32_t bottom = std::min(itemDesk.top + int32_t(sub->subMenuVOffset) + h, canvas.bottom);
    CiRect place(bottom - h, left, bottom, left + w);
    if (CElement *parent = sub->menuElement->Parent()) place = parent->KelvoDesktopToLocal(place);
    sub->menuElement->SetLocation(place, 0);
}

// ---- callbacks

long OnPopUpMenuHeartbeat(CElement *menuElement, C2iVector pointer)
{
    auto *menu = reinterpret_cast<CPopUpMenu *>(menuElement->UserData(0));
    // The slot may still hold a menu that has been deleted, so it is looked up before its fields
    // are read.
    if (!CPopUpMenu::IsLive(menu) || menu->menuElement != menuElement) return 0;
    bool inside = Contains(menuElement->LocalLocation(), pointer);
    if (!menu->open || !menuElement->Visible() || !CAppl::CanActivate(0)) return 0;
    // A top-level menu never closes by tracking while a button is held.
    if (CPlatform::EitherButtonDown() && !menu->parentMenu) menu->insideTimer.Restart();
    // While the pointer is in a sub-menu, the row that opened it stays highlighted in the parent,
    // and the same call restarts the sub-menu's insideTimer.
    if (inside && menu->parentMenu && CPopUpMenu::IsLive(menu->parentMenu))
        menu->parentMenu->HighlightItem(menu->itemInParent);
    menu->Track(pointer);
    return 0;
}

// Handles choosing by press, drag and release. A button down over the row sets held, and the first
// heartbeat that finds it up again runs the command. Leaving the row clears held, so a release
// elsewhere does not choose it.
long OnMenuItemHeartbeat(CElement *item, C2iVector pointer)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    if (!data || !CPopUpMenu::IsLive(data->ownerMenu)) return 0;
    CPopUpMenu *menu = data->ownerMenu;
    bool inside = Contains(item->LocalLocation(), pointer);
    if (!menu->menuElement || !menu->menuElement->Visible() || !menu->open || !CAppl::CanActivate(0)) return 0;
    // A filter can only narrow the row's active area, never extend it beyond the row.
    if (data->hoverFilter) inside = inside && data->hoverFilter(item, pointer);
    if (CPopUpMenu *sub = menu->openSubMenu; sub && CPopUpMenu::IsLive(sub) && sub->menuElement) {
        // The parent's rows ignore a pointer that is over the open sub-menu.
        if (Contains(DesktopRect(sub->menuElement), item->LocalToKelvoDesktop(pointer))) return 0;
    }
    if (!inside) {
        data->held = 0;
        if (menu->highlightedItem == item) {
            if (data->hoverLeave) data->hoverLeave(item);
            else menu->UnhighlightItem(item);
        }
        return 0;
    }
    bool down = CPlatform::EitherButtonDown();
    if (down && menu->openTimer.DeltaMilliSeconds() > kHeldAfterMs) data->held = 1;
    if (data->enabled) {
        if (data->hoverEnter) data->hoverEnter(item);
        else menu->HighlightItem(item);
    }
    // A hover callback may have removed the item.
    if (!CElement::IsLive(item) || CPopUpMenu::GetItemData(item) != data || down || !data->held) return 0;
    // Released over a held item.
    if (data->choose) {
        if (!data->enabled) {
            KelvoBeep_();
            menu->SetOpen(0, 1);
            return 0;
        }
        // Cleared before the callback, so a heartbeat arriving while the command runs does not
        // choose the row again.
        data->held = 0;
        data->choose(item);
    }
    CloseAfterChoose(menu);
    return 0;
}

// Chooses on the press itself, without waiting for the release. A disabled row beeps and closes
// its menu, and a row with a sub-menu runs no command here.
long OnMenuItemButton(CElement *item, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    if (!data || !CPopUpMenu::IsLive(data->ownerMenu)) return 0;
    CPopUpMenu *menu = data->ownerMenu;
    if (!menu->open) return 0;
    if (taken) *taken = item;
    if (!data->enabled) {
        KelvoBeep_();
        menu->SetOpen(0, 1);
        return 0;
    }
    data->held = 1;
    if (data->subMenu) return 0;
    // The command may delete the row or its menu, so nothing is read from the record afterwards,
    // and the menu pointer saved above is checked again before closing.
    if (data->choose) data->choose(item);
    CloseAfterChoose(menu);
    return 0;
}
