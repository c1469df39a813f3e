// The authoring program's command menu (new, open, save, print, undo, file names, CD, quit), the global
// main and edit menus with the right-button dispatch the rooms call, and plain menus from string sets.
//
// Every opening re-labels undo and redo and enables the items from the program's state. The hot-key
// labels only show the shortcuts; the keys are handled elsewhere.
#pragma once

#include "shell/kit/CPopUpMenu.h"

#include <cstdint>

class CCDMenu;
class CEditMenu;

class CMainMenu : public CPopUpMenu {
public:
    // Entry numbers of "Main Strings"; with the top row, entry k is item k + 1.
    enum : long {
        kNew = 0, kOpen = 1, kSave = 2, kSaveAs = 3, kPageSetup = 5, kPrint = 6, kUndo = 8, kRedo = 9,
        kFileNames = 11, kCD = 13, kQuit = 15,
    };

    CMainMenu(CResourceEnv *env, CElement *owner, long priority, uint8_t withTopRow);
    ~CMainMenu() override;

    // While the show settings dialog is up in the out room an opening is refused with a beep; closing
    // always goes through (the user's own close is refused by UserSetOpen).
    void SetOpen(uint8_t open, uint8_t force) override;
    // The user's open or close: refused with a beep while the show settings dialog holds the menu.
    void UserSetOpen(uint8_t open);
    bool Refusing() const;

    void SetFileNameItemText(long n);
    void SetUndoItemText(long kind);
    void SetRedoItemText(long kind);
    // The item number of an entry.
    long Item(long entry) const { return entry + (withTopRow ? 1 : 0); }

    uint8_t withTopRow = 0;
    uint8_t showFileNames = 1;
    CCDMenu *cdMenu = nullptr;

private:
    void SetUndoRedoText(long entry, long kind);
};

// Valid only while the in room exists.
extern CMainMenu *TheMainMenu;
extern CEditMenu *TheEditMenu;
// 1 when the main menu was last opened from the application name, 0 from a right-button press.
extern uint8_t MainMenuOpenedFromName;

// The main menu and the edit menu under owner (the "map room" element). 0.
long CreateMainMenus(CElement *owner);
long DestroyMainMenus();
// Closes the main menu and the filmstrip edit menu at once when they are open.
void CloseRoomPopups();
// The rooms' button callbacks pass every press here and claim it when the answer is non-zero.
uint8_t HandleMainMenuClick(CElement **claimed, C2iVector pointer, const CPlatformEvent &event);
// A plain black-on-clear menu from the string set of env: the title from entry 0, separators for empty
// entries; rows, templates and check marks from the pop-up menu resources (env while none are set).
// 0, or 9 when the menu, a template or the set cannot be had.
long BuildStringMenu(CPopUpMenu *&out, CResourceEnv *env, CElement *owner, const char *setName,
                     const char *titleTemplate, const char *itemTemplate);
