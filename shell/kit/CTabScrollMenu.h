// A sorted list of names filling an area of a dialog: one row per cell, a selection bar, keys and letters.
//
// The owner gives the cell table and the row height, then loads the display names, builds the rows and
// opens the list. Rows are chosen by the owner's button callback; the selection shows only through
// Highlight. Positions (the sorted order) are used inside the list; SelectedIndex answers with the
// number the selected cell carries.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/ui/CElement.h"

#include <cstdint>

class CImElement;
class CPopUpMenu;
class CResourceEnv;
class CTabCell;
class CTxElement;

class CTabScrollMenu : public CBaseObject {
public:
    static constexpr long kListPriority = 4096;

    CTabScrollMenu(CElement *owner, long priority, CResourceEnv *env, const char *rowResource, long unused = 0);
    ~CTabScrollMenu() override;
    CTabScrollMenu(const CTabScrollMenu &) = delete;
    CTabScrollMenu &operator=(const CTabScrollMenu &) = delete;

    // Display names from the text elements of "ornaos\data\<file>" named as the cells. 0, or 9.
    long LoadDisplayNames(const char *resourceFile);
    // Sorts the cells and makes one row per cell. 0, or 9 when the table cannot be held.
    long BuildItems(const char *textTemplateName, CElButtonProc rowButton, CBaseObject *context, long maxChars);
    CImElement *AddItem(const char *name, CTxElement *textTemplate, CImElement *&drawnText, long maxChars);

    void SetOpen(uint8_t open, uint8_t force);
    void SetModal(uint8_t on);
    void ShowAt(long dx, long dy);
    long ScrollBy(long pixels);
    void SnapScroll();

    // By sorted position; negative clears the selection.
    void Highlight(long position);
    void HighlightElement(CElement *row);
    void SelectName(const char *internalName);
    long JumpToLetter(char letter);

    // The selected cell's internal name, or null.
    const char *SelectedElement();
    // The selected cell's number; 0 when none is selected.
    long SelectedIndex() const;
    long SelectedPosition() const { return selectedPosition; }
    void SetRows(long count);

    CPopUpMenu *ListMenu() const { return listMenu; }
    long RowCount() const;
    CElement *Row(long position) const;

    uint8_t tallerThanArea = 1;
    CResourceEnv *resEnv = nullptr;
    CElement *ownerElement = nullptr;
    char rowResource[512] = {};
    CSpoolDynTable<CTabCell *> *names = nullptr;
    long rowHeight = 18;
    CImElement *selectedRow = nullptr;
    long selectedPosition = -1;
    long selectedNumber = -1;
    uint8_t convertNames = 1;
    CPopUpMenu *listMenu = nullptr;

private:
    void Unmark(CImElement *row);
    void Mark(CImElement *row);
};

// The sort order of cells: 0 when either display name is empty, else CompareNoCase of the display names.
int CompareTabCellNames(const void *a, const void *b);

