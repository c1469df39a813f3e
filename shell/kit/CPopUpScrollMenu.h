// A list of text rows inside another menu, shown in an area of limited height with arrow rows that
// scroll it; holding an arrow repeats faster and faster, and rows partly hidden by the area do not react.
//
// The outer menu holds, in this order, the up row, the visible area (which clips the list menu), the
// down row and the bottom row; without scrolling only the area and the bottom row. The outer menu
// element's user data slot 0 holds the scroll menu.
#pragma once

#include "kelvo/app/CTimer.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CImElement;
class CPopUpMenu;
class CResourceEnv;
class CTxElement;

class CPopUpScrollMenu : public CBaseObject {
public:
    CPopUpScrollMenu(CElement *owner, long priority, CResourceEnv *env, long maxVisibleHeight, const char *upRow,
                     const char *downRow, const char *firstItemContainer, const char *itemContainer,
                     const char *bottomRow, const char *upArrow, const char *downArrow);
    ~CPopUpScrollMenu() override;
    CPopUpScrollMenu(const CPopUpScrollMenu &) = delete;
    CPopUpScrollMenu &operator=(const CPopUpScrollMenu &) = delete;

    static bool IsLive(const CPopUpScrollMenu *menu);

    long AddItem(CTxElement *firstTemplate, CTxElement *textTemplate, const char *text, long extraWidth);
    // 0, or 9 when the list menu has no rows to lay out.
    long Layout(uint8_t withBottomRow);
    void Clear();
    void SetOpen(uint8_t open, uint8_t force);
    void SetKeepVisible(uint8_t on);
    // Positive towards the first rows. 1 when the list moved.
    long ScrollBy(long pixels);
    void SnapScroll();

    CPopUpMenu *OuterMenu() const { return outerMenu; }
    CPopUpMenu *ListMenu() const { return listMenu; }
    CElement *VisibleArea() const { return visibleArea; }

    uint8_t scrolling = 1;
    uint8_t laidOut = 0;
    CResourceEnv *resEnv = nullptr;
    CElement *visibleArea = nullptr;
    CElement *upRow = nullptr;
    CElement *downRow = nullptr;
    CElement *ownerElement = nullptr;
    CImElement *upArrow = nullptr;
    CImElement *downArrow = nullptr;
    CElement *bottomRow = nullptr;
    char firstItemContainer[512] = {};
    char itemContainer[512] = {};
    char bottomRowName[512] = {};
    long maxVisibleHeight = 0;
    CTimer scrollTimer;
    CTimer holdTimer;
    uint8_t scrollingUp = 0;
    uint8_t scrollingDown = 0;
    uint8_t dragScrolling = 0;
    long minimumInterval = 10;
    long initialDelay = 250;
    long currentInterval = 250;
    long rowStep = 18;
    CPopUpMenu *outerMenu = nullptr;
    CPopUpMenu *listMenu = nullptr;

    // One arrow row's heartbeat; up is +1, down -1.
    void ArrowHeartbeat(CElement *row, C2iVector pointer, int direction);
};

long OnScrollUpRowHeartbeat(CElement *row, C2iVector pointer);
long OnScrollDownRowHeartbeat(CElement *row, C2iVector pointer);
long OnScrollUpRowButton(CElement *row, CElement **taken, C2iVector pointer, const CPlatformEvent &event);
long OnScrollDownRowButton(CElement *row, CElement **taken, C2iVector pointer, const CPlatformEvent &event);
long OnScrollMenuHeartbeat(CElement *outer, C2iVector pointer);
uint8_t ScrollListItemFilter(CElement *row, C2iVector pointer);
