// An in-canvas pop-up menu: rows made from resource containers, texts drawn once, driven by the pointer.
//
// The menu element is a hidden container under the owner element; each child of it is an item whose user
// data slot 1 holds its CMenuItemData, and an item's number is its order of adding. The menu follows the
// pointer through heartbeats: it highlights the item under the pointer, opens an item's sub-menu after a
// hover, chooses on a click or on a press-drag-release, and closes once the pointer has left it.
#pragma once

#include "kelvo/app/CTimer.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CCoElement;
class CElement;
class CImElement;
class CPopUpMenu;
class CResourceEnv;
class CTxElement;

// The item's command and hover callbacks receive the item element.
using CMenuItemProc = long (*)(CElement *item);
// May veto that the pointer (item's local co-ordinates) counts as inside; non-zero lets it count.
using CMenuHoverFilter = uint8_t (*)(CElement *item, C2iVector pointer);

class CMenuItemData : public CBaseObject {
public:
    explicit CMenuItemData(CPopUpMenu *owner) : ownerMenu(owner) { valid = 1; }

    CPopUpMenu *ownerMenu;
    CPopUpMenu *subMenu = nullptr;          // not owned
    CImElement *textElement = nullptr;
    CImElement *hotKeyElement = nullptr;
    CImElement *markElement = nullptr;      // the check mark or the sub-menu arrow
    CMenuItemProc choose = nullptr;
    CMenuItemProc hoverEnter = nullptr;     // replaces highlighting when set
    CMenuItemProc hoverLeave = nullptr;     // replaces un-highlighting when set
    CMenuHoverFilter hoverFilter = nullptr;
    uint8_t held = 0;
    uint8_t enabled = 1;
    uint8_t checked = 0;
    uint8_t adopted = 0;                    // made elsewhere: detached, not deleted, with the menu
    CBaseObject *ownerObject = nullptr;
    intptr_t command = 0;                   // pointer-sized, so callers may keep a pointer here
    CBaseObject *contextObject = nullptr;
};

class CPopUpMenu : public CBaseObject {
public:
    CPopUpMenu(CElement *owner, long priority);
    ~CPopUpMenu() override;
    CPopUpMenu(const CPopUpMenu &) = delete;
    CPopUpMenu &operator=(const CPopUpMenu &) = delete;

    // True while the menu object exists; callers check it after running a callback.
    static bool IsLive(const CPopUpMenu *menu);

    // ---- templates
    long LoadTextTemplates(const char *title, const char *item, const char *titleHotKey, const char *itemHotKey);
    void FreeTextTemplates();

    // ---- items
    CElement *AddItem(const char *containerName, const char *text, const char *hotKeyText, uint8_t grow);
    long AddElementItem(CElement *element, long priority);
    long SetItemTexts(long n, const char *text, const char *hotKeyText, uint8_t grow);
    void Layout();
    void RemoveAllItems(uint8_t deleteElements);
    long ItemCount() const;
    CElement *ItemElement(long n) const;
    static CMenuItemData *GetItemData(CElement *item);
    void SetItemActive(long n, uint8_t on);
    long SetItemButtonHandler(long n, long (*proc)(CElement *, CElement **, C2iVector, const CPlatformEvent &));
    long SetItemChooseCallback(long n, CMenuItemProc proc, uint8_t all);
    long SetItemCallback(CMenuItemProc proc, long n, uint8_t all) { return SetItemChooseCallback(n, proc, all); }
    long SetItemHoverCallbacks(long n, CMenuItemProc enter, CMenuItemProc leave, CMenuHoverFilter filter, uint8_t all);
    void SetItemOwner(long n, CBaseObject *object);
    void SetItemCommand(long n, intptr_t value);
    void SetItemContext(long n, CBaseObject *object);
    void EnableItem(long n, uint8_t on);
    void CheckItem(long n, uint8_t on);
    long AttachSubMenu(CPopUpMenu *subMenu, long n, const char *arrowName, long verticalOffset);
    void SetNormalColor(unsigned long rgb) { normalColour = uint32_t(rgb & 0xFFFFFF); }
    void SetHiliteColor(unsigned long rgb) { hiliteColour = uint32_t(rgb & 0xFFFFFF); }

    // Rows from a string set: entry 0 the title in "<family> Top Container", other entries items in the
    // middle container (an empty one a separator in the bevel container), hot-key labels from the parallel
    // set, and the bottom container when asked. Each row's command value is its entry number. family is
    // "Clear Menu" or "Solid Menu". 9 or 14 on failure; the rows made so far stay.
    long BuildFromStringSet(const char *setName, const char *hotKeySetName, const char *family, uint8_t withBottom);

    // ---- showing and tracking
    virtual void SetOpen(uint8_t open, uint8_t force);
    // Pointer in the menu element's local co-ordinates; 1 when it closed something.
    virtual uint8_t Track(C2iVector pointer);
    // With keep inside: the menu at the point (parent's co-ordinates) kept inside the main canvas, to the
    // left of the point when it would pass the right edge and flip left is set. Without: moved by (x, y).
    void ShowAt(long x, long y, uint8_t keepInside, uint8_t flipLeft);
    void Bounds(CiRect &out) const;
    void HighlightItem(CElement *item);
    void UnhighlightItem(CElement *item);
    void HoverSubMenu(CElement *item);
    void PlaceSubMenu(CElement *item);

    CCoElement *MenuElement() const { return menuElement; }
    bool IsOpen() const { return open != 0; }

    // ---- fields, in the order the kit keeps them
    uint8_t keepVisible = 0;
    uint8_t open = 1;
    CElement *ownerElement = nullptr;
    CPopUpMenu *parentMenu = nullptr;
    CElement *itemInParent = nullptr;
    CPopUpMenu *openSubMenu = nullptr;
    CElement *highlightedItem = nullptr;
    uint32_t normalColour = 0x7E7E7E;
    uint32_t hiliteColour = 0xFFFFFF;
    float normalOpacity = 0.4f;
    float hiliteOpacity = 0.8f;
    long maximumWidth = 480;
    long minimumWidth = 30;
    long maximumItemStep = 600;
    CTimer openTimer;
    CTimer hoverTimer;
    long subMenuDelay = 250;
    long closeDelay = 1500;
    long subMenuHOffset = 10;
    long subMenuVOffset = 10;
    uint8_t fadeOnClose = 0;
    CTxElement *itemTemplate = nullptr;     // borrowed
    CTxElement *hotKeyTemplate = nullptr;   // borrowed
    long extraWidth = 0;
    CResourceEnv *resEnv = nullptr;
    CTxElement *titleTextTemplate = nullptr;
    CTxElement *itemTextTemplate = nullptr;
    CTxElement *titleHotKeyTemplate = nullptr;
    CTxElement *itemHotKeyTemplate = nullptr;
    CTimer insideTimer;
    CCoElement *menuElement = nullptr;

private:
    void SetTextLook(CMenuItemData *data, uint32_t rgb, float opacity);
    void ForgetItem(CElement *item);
};

long OnPopUpMenuHeartbeat(CElement *menuElement, C2iVector pointer);
long OnMenuItemHeartbeat(CElement *item, C2iVector pointer);
long OnMenuItemButton(CElement *item, CElement **taken, C2iVector pointer, const CPlatformEvent &event);
