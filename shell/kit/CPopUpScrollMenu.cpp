/*
 * Builds a scrolling list from two nested kit menus: the list menu's element slides vertically
 * inside a clipping area, which is itself an item of the outer menu. AddItem fills the list, then
 * Layout sizes the area from it and hooks up the handlers; after that, Clear has to run before
 * Layout will do anything again. Presses and heartbeats on the arrow rows end in ScrollBy, which
 * clamps the movement to the ends of the list. The free handlers find their scroll menu through
 * item data or user data and check it against a registry of live objects before using it.
 */
#include "shell/kit/CPopUpScrollMenu.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "shell/kit/CPopUpMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr long kArrowPriority = 0x6000;
constexpr long kArrowRowPriority = 0x5000;
constexpr long kAreaPriority = 4096;

// Addresses of the existing scroll menus. Lookups compare pointers without dereferencing them, so
// a handler can test one whose object may be gone.
std::set<const CPopUpScrollMenu *> &LiveScrollMenus()
{
    static std::set<const CPopUpScrollMenu *> live;
    return live;
}

// Right and bottom edges are excluded, so a point on the border of two adjoining rectangles
// belongs to one of them only.
bool Contains(const CiRect &r, C2iVector p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Deletes an element by whichever route its state allows: through its parent when it has one,
// deferred while an event dispatch is running, directly otherwise. An element that has already
// gone is only forgotten, and the caller's pointer ends up null in every case.
void Discard(CElement *&element)
{
    if (element && CElement::IsLive(element)) {
        if (CElement *parent = element->Parent()) parent->DestroyDescendent(element, 1);
        else if (CElDispatchScope::Active()) CElDispatchScope::DeferDelete(element);
        else delete element;
    }
    element = nullptr;
}

// Returns null when the resource can't be made, which stops the constructor before it sets valid.
// A successful arrow belongs to the row from here on.
CImElement *MakeArrow(CElement *row, const char *name, CResourceEnv *env, bool centred)
{
    CImElement *arrow = CImElement::CreateFromRes(name ? name : "", env);
    if (!arrow || !arrow->IsValid()) {
        delete arrow;
        return nullptr;
    }
    CPositioner p;
    p.anchor = centred ? C2Vector{0.5f, 0.5f} : C2Vector{0.5f, 1.0f};
    p.offset = centred ? C2Vector{-5.0f, -3.0f} : C2Vector{-5.0f, -5.0f};
    arrow->SetPositioner(p);
    row->AddDescendent(arrow, kArrowPriority);
    arrow->SetLocation(C2iVector{arrow->Location().left, arrow->Location().top}, 0);
    return arrow;
}

// Arrow rows reach the scroll menu through ownerObject, which Layout sets; list rows use
// contextObject instead. Null comes back for a row without item data or with another kind of
// owner.
CPopUpScrollMenu *FromRow(CElement *row)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    auto *menu = data ? dynamic_cast<CPopUpScrollMenu *>(data->ownerObject) : nullptr;
    return CPopUpScrollMenu::IsLive(menu) ? menu : nullptr;
}

// The kit's own press handling, for rows wholly inside the area only.
long ScrollListItemButton(CElement *row, CElement **taken, C2iVector pointer, const CPlatformEvent &event)
{
    // A partly hidden row still reports itself as the taker of the press, but the kit's handler
    // doesn't run, so the press starts no choice.
    if (!ScrollListItemFilter(row, pointer)) {
        if (taken) *taken = row;
        return 0;
    }
    return OnMenuItemButton(row, taken, pointer, event);
}

} // namespace

// valid is set on the last line only, so any early return leaves a partly built object whose
// remaining pointers are null. Layout tests valid, and the destructor copes with the null members.
CPopUpScrollMenu::CPopUpScrollMenu(CElement *owner, long priority, CResourceEnv *env, long maxVisible,
                                   const char *upRowName, const char *downRowName, const char *firstItem,
                                   const char *item, const char *bottomName, const char *upArrowName,
                                   const char *downArrowName)
    : resEnv(env), ownerElement(owner), maxVisibleHeight(maxVisible)
{
    LiveScrollMenus().insert(this);
    // The two item names are copied because AddItem needs them long after the constructor's
    // arguments may have gone; longer names are cut to 511 characters.
    std::snprintf(firstItemContainer, sizeof firstItemContainer, "%s", firstItem ? firstItem : "");
    std::snprintf(itemContainer, sizeof itemContainer, "%s", item ? item : "");
    std::snprintf(bottomRowName, sizeof bottomRowName, "%s", bottomName ? bottomName : "");

    outerMenu = new CPopUpMenu(owner, priority);
    if (!outerMenu->IsValid()) return;
    outerMenu->MenuElement()->SetUserData(0, reinterpret_cast<intptr_t>(this));
    outerMenu->MenuElement()->SetHeartbeatHandler(OnScrollMenuHeartbeat);

    // The size is a placeholder until Layout fits the area to the list.
    visibleArea = new CElement(std::string(), CiRect(0, 0, 100, 100));
    visibleArea->SetUserData(0, reinterpret_cast<intptr_t>(this));
    visibleArea->WantMessages(kWantHeartbeat | kWantButtons, 1);
    listMenu = new CPopUpMenu(visibleArea, 4096);
    if (!listMenu->IsValid()) return;

    upRow = CCoElement::CreateFromRes(upRowName ? upRowName : "", env);
    if (!upRow || !upRow->IsValid()) return;
    // When both arrow rows come from the same container, the up arrow is centred like the down
    // arrow; otherwise it is anchored to the bottom edge of its row.
    bool sameRows = upRowName && downRowName && std::strcmp(upRowName, downRowName) == 0;
    if (!(upArrow = MakeArrow(upRow, upArrowName, env, sameRows))) return;
    downRow = CCoElement::CreateFromRes(downRowName ? downRowName : "", env);
    if (!downRow || !downRow->IsValid()) return;
    if (!(downArrow = MakeArrow(downRow, downArrowName, env, true))) return;
    bottomRow = CCoElement::CreateFromRes(bottomRowName, env);
    if (!bottomRow || !bottomRow->IsValid()) return;
    valid = 1;
}

CPopUpScrollMenu::~CPopUpScrollMenu()
{
    valid = 0;
    // Leaving the registry first makes handlers that run during the teardown treat this menu as
    // gone.
    LiveScrollMenus().erase(this);
    // Detaches the rows and the area without deleting them, so that they outlive the outer menu
    // and are discarded below. The list menu goes before the area because its element lives inside
    // it.
    if (outerMenu) outerMenu->RemoveAllItems(0);
    delete outerMenu;
    outerMenu = nullptr;
    delete listMenu;
    listMenu = nullptr;
    // The arrows go with their rows.
    upArrow = downArrow = nullptr;
    Discard(visibleArea);
    Discard(upRow);
    Discard(downRow);
    Discard(bottomRow);
}

bool CPopUpScrollMenu::IsLive(const CPopUpScrollMenu *menu) { return menu && LiveScrollMenus().count(menu) != 0; }

// The first-row container and template are used only for the first row of a list that doesn't
// scroll; a scrolling list uses the plain ones throughout. The templates are borrowed for this
// call. The result is kNoErr even when no row was made, so callers who need to know must compare
// the item count.
long CPopUpScrollMenu::AddItem(CTxElement *firstTemplate, CTxElement *textTemplate, const char *text, long extraWidth)
{
    if (!listMenu) return kNoErr;
    listMenu->resEnv = resEnv;
    listMenu->extraWidth = extraWidth;
    long n = listMenu->ItemCount();
    bool plain = scrolling || n > 0;
    listMenu->itemTemplate = plain ? textTemplate : firstTemplate;
    listMenu->hotKeyTemplate = nullptr;
    if (listMenu->AddItem(plain ? itemContainer : firstItemContainer, text, nullptr, 1))
        listMenu->SetItemContext(listMenu->ItemCount() - 1, this);
    listMenu->itemTemplate = nullptr;
    return kNoErr;
}

// Does nothing when already laid out or not valid. The error is returned only when the list menu
// has no element; an empty list still goes through, just without the bottom row.
long CPopUpScrollMenu::Layout(uint8_t withBottomRow)
{
    if (laidOut || !valid) return kNoErr;
    if (!listMenu->MenuElement()) return kErrMemory;
    CiRect list = listMenu->MenuElement()->Location();
    int32_t height = list.Height();
    // With a limit of 300, a list 400 high gets an area of 300 and one 200 high an area of 200.
    // Without scrolling the limit is ignored.
    if (scrolling) height = int32_t(std::min<long>(height, maxVisibleHeight));
    visibleArea->SetLocation(CiRect(0, 0, height, list.Width()), 0);

    if (scrolling) {
        outerMenu->AddElementItem(upRow, kArrowRowPriority);
        outerMenu->SetItemOwner(0, this);
        upRow->SetHeartbeatHandler(OnScrollUpRowHeartbeat);
        upRow->SetButtonHandler(OnScrollUpRowButton);
    }
    listMenu->SetOpen(1, 0);
    listMenu->keepVisible = 1;
    for (long i = 0; i < listMenu->ItemCount(); ++i) {
        // Null enter and leave callbacks keep the kit's own highlighting; only the filter is
        // added, so that clipped rows don't react.
        listMenu->SetItemHoverCallbacks(i, nullptr, nullptr, ScrollListItemFilter, 0);
        listMenu->SetItemButtonHandler(i, ScrollListItemButton);
    }
    outerMenu->AddElementItem(visibleArea, kAreaPriority);
    if (scrolling) {
        outerMenu->AddElementItem(downRow, kArrowRowPriority);
        // Index 2 relies on the order of adding: up row 0, visible area 1, down row 2.
        outerMenu->SetItemOwner(2, this);
        downRow->SetHeartbeatHandler(OnScrollDownRowHeartbeat);
        downRow->SetButtonHandler(OnScrollDownRowButton);
    }
    if (withBottomRow && listMenu->ItemCount() > 0) outerMenu->AddElementItem(bottomRow, kAreaPriority);
    outerMenu->Layout();
    laidOut = 1;
    return kNoErr;
}

// Deletes the list rows but only detaches the outer rows, which the next Layout adds again. Rows
// added since the last Clear but never laid out are left alone.
void CPopUpScrollMenu::Clear()
{
    if (!laidOut) return;
    listMenu->keepVisible = 0;
    listMenu->SetOpen(0, 1);
    listMenu->RemoveAllItems(1);
    // A rebuilt list starts at its first row.
    CiRect l = listMenu->MenuElement()->Location();
    listMenu->MenuElement()->SetLocation(CiRect(0, l.left, 0, l.right), 0);
    outerMenu->RemoveAllItems(0);
    laidOut = 0;
}

void CPopUpScrollMenu::SetOpen(uint8_t open, uint8_t force)
{
    if (!outerMenu || !listMenu) return;
    outerMenu->SetOpen(open, force);
    // The list is shown and hidden along with the outer menu that contains it, so only its flag
    // has to follow.
    listMenu->open = open;
}

void CPopUpScrollMenu::SetKeepVisible(uint8_t on)
{
    if (outerMenu) outerMenu->keepVisible = on;
}

long CPopUpScrollMenu::ScrollBy(long delta)
{
    if (!listMenu || !listMenu->MenuElement() || !visibleArea) return 0;
    CElement *list = listMenu->MenuElement();
    CiRect r = list->Location();
    int32_t visH = visibleArea->Location().Height();
    int32_t dy;
    if (delta < 0) {
        if (r.bottom <= visH) return 0;
        // The last row may not rise above the bottom of the area: with bottom 130, a visible
        // height of 120 and delta -18, the target 112 is raised to 120 and the list moves by -10.
        dy = std::max(int32_t(r.bottom + delta), visH) - r.bottom;
    } else {
        if (r.top >= 0) return 0;
        dy = std::min(int32_t(r.top + delta), 0) - r.top;
    }
    if (dy == 0) return 0;
    list->SetLocation(CiRect(r.top + dy, 0, r.bottom + dy, r.Width()), 0);
    visibleArea->Invalidated(0);
    return 1;
}

void CPopUpScrollMenu::SnapScroll()
{
    if (!listMenu || !listMenu->MenuElement() || rowStep <= 0) return;
    int32_t top = listMenu->MenuElement()->Location().top;
    // Pixels by which the top row is cut off. With top -25 and a step of 18 this is 7: scrolling
    // up goes 7 back to -18, otherwise 11 on to -36, unless the end of the list stops it sooner.
    long r = long(-top) % rowStep;
    if (top == 0 || r <= 0) return;
    if (scrollingUp) ScrollBy(r);
    else ScrollBy(-(rowStep - r));
}

// Runs on every heartbeat of an arrow row. The first branch scrolls at a speed set by the
// pointer's distance, the second repeats whole rows at a shrinking interval, and the tail resets
// the state once neither applies.
void CPopUpScrollMenu::ArrowHeartbeat(CElement *row, C2iVector pointer, int direction)
{
    bool up = direction > 0;
    uint8_t &mine = up ? scrollingUp : scrollingDown;
    uint8_t other = up ? scrollingDown : scrollingUp;
    CiRect local = row->LocalLocation();
    bool inside = Contains(local, pointer);
    bool beyond = up ? pointer.y < local.top : pointer.y >= local.bottom;
    // While the other arrow is active this row must not reach the tail, where SnapScroll would
    // disturb the scroll in progress.
    if (!CAppl::CanActivate(0) || other) return;
    bool down = CPlatform::EitherButtonDown();
    if (dragScrolling && down && (beyond || inside)) {
        mine = 1;
        if (!beyond && holdTimer.DeltaMilliSeconds() < initialDelay) return;
        // Paced without blocking the loop: a step once the interval has passed.
        if (scrollTimer.DeltaMilliSeconds() < minimumInterval) return;
        scrollTimer.Restart();
        long edge = up ? local.bottom : local.top;
        // The step grows with the distance from the row's far edge: in an up row spanning 0 to 18,
        // a pointer at -22 gives 40 * 0.25 = 10 pixels. Below the down row the result is negative,
        // which moves towards the last rows.
        ScrollBy(long(float(edge - pointer.y) * 0.25f));
        return;
    }
    if (inside && down) {
        mine = 1;
        if (holdTimer.DeltaMilliSeconds() < initialDelay) return;
        if (scrollTimer.DeltaMilliSeconds() < currentInterval) return;
        scrollTimer.Restart();
        ScrollBy(direction * rowStep);
        // Each repeat cuts the wait by a quarter, from 250 to 187, 140, 105 and so on, and it
        // stays at minimumInterval once there.
        if (currentInterval > minimumInterval)
            currentInterval = std::max(minimumInterval, long(float(currentInterval) * 0.75f));
        return;
    }
    // Has to come before the flag is cleared, since SnapScroll reads scrollingUp to pick its
    // direction. Restarting holdTimer on each idle heartbeat makes it measure the time since the
    // press.
    SnapScroll();
    mine = 0;
    scrollTimer.Restart();
    holdTimer.Restart();
    currentInterval = initialDelay;
}

long OnScrollUpRowHeartbeat(CElement *row, C2iVector pointer)
{
    if (CPopUpScrollMenu *menu = FromRow(row)) menu->ArrowHeartbeat(row, pointer, 1);
    return 0;
}

long OnScrollDownRowHeartbeat(CElement *row, C2iVector pointer)
{
    if (CPopUpScrollMenu *menu = FromRow(row)) menu->ArrowHeartbeat(row, pointer, -1);
    return 0;
}

long OnScrollUpRowButton(CElement *row, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = row;
    // Moves one row at once, without waiting for the timers; ArrowHeartbeat adds the repeats if
    // the button stays down.
    if (CPopUpScrollMenu *menu = FromRow(row)) menu->ScrollBy(menu->rowStep);
    return 0;
}

long OnScrollDownRowButton(CElement *row, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = row;
    if (CPopUpScrollMenu *menu = FromRow(row)) menu->ScrollBy(-menu->rowStep);
    return 0;
}

long OnScrollMenuHeartbeat(CElement *outer, C2iVector pointer)
{
    auto *menu = reinterpret_cast<CPopUpScrollMenu *>(outer->UserData(0));
    if (!CPopUpScrollMenu::IsLive(menu) || !menu->outerMenu || menu->outerMenu->MenuElement() != outer) return 0;
    CPopUpMenu *o = menu->outerMenu;
    bool inside = Contains(outer->LocalLocation(), pointer);
    if (!outer->Visible() || !CAppl::CanActivate(0)) return 0;
    if (CPlatform::EitherButtonDown() && !o->parentMenu) o->insideTimer.Restart();
    if (inside && o->parentMenu && CPopUpMenu::IsLive(o->parentMenu)) o->parentMenu->HighlightItem(o->itemInParent);
    uint8_t closed = o->Track(pointer);
    // Tracking can run callbacks that delete the menu, so it is looked up again before the list's
    // flag is matched to the outcome.
    if (CPopUpScrollMenu::IsLive(menu) && menu->listMenu) menu->listMenu->open = closed ? 0 : 1;
    return 0;
}

uint8_t ScrollListItemFilter(CElement *row, C2iVector)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    auto *menu = data ? dynamic_cast<CPopUpScrollMenu *>(data->contextObject) : nullptr;
    if (!CPopUpScrollMenu::IsLive(menu) || !menu->listMenu || !menu->listMenu->MenuElement()) return 0;
    CiRect r = row->Location();
    CiRect list = menu->listMenu->MenuElement()->Location();
    // Converts the row from list to area co-ordinates. A row from 36 to 54 in a list at top -40
    // lands at -4 to 14 and is refused; at top -36 it lands at 0 to 18 and counts.
    r.Offset(list.left, list.top);
    int32_t visH = menu->visibleArea->Location().Height();
    return r.top >= 0 && r.bottom <= visH ? 1 : 0;
}
