// The text effects dialog's palette of background pictures (five categories) and page templates: a panel
// over the dialog whose open pane shows up to 20 cells; hovering one names it, pressing it puts the
// picture under the edited page or loads the template into it.
//
// The folders come from the pop-up menu resources' "win background folders" and "win template folders"
// lists, the cells' file names and descriptions from the panes' "selectLayer" and "description" text
// lists ("_strings"). Main thread only.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>

class CElement;
class CImElement;
class CIxText;
class CResourceEnv;
class CTextFxDlg;
class CTxElement;

class CDirectoryPalette : public CBaseObject {
public:
    static constexpr int kCategories = 6;
    static constexpr int kTemplates = 5;
    static constexpr int kTabs = 5;
    static constexpr int kCells = 20;
    enum : long { kStrTemplateMissing = 76, kStrBackgroundMissing = 77 };

    CDirectoryPalette();
    ~CDirectoryPalette() override;
    CDirectoryPalette(const CDirectoryPalette &) = delete;
    CDirectoryPalette &operator=(const CDirectoryPalette &) = delete;

    // Binds "palette" under the dialog root and reads the folder lists from env. 0; 9 without a usable
    // root, 6 for a root without children or a missing list, 14 for a missing element.
    long Init(CElement *dialogRoot, CResourceEnv *env);
    // Closes the open pane and opens pane n. 9 while not ready.
    long OpenCategory(long n);
    void ShowFor(CTextFxDlg *dialog, uint8_t show);
    long CurrentCategory() const { return current; }
    bool Shown() const;

    // The element handlers' work.
    long OpenCategoryPane(long n);
    long CloseCategoryPane(long n);
    long PickCell();
    void OnTab(CElement *tab);
    void OnIncludeBackground();
    void OnBack();
    void TabHover(CElement *tab, C2iVector local);
    void UpdateTitle();
    void CellHover(CImElement *shadow, C2iVector local);

    CElement *root = nullptr;
    CElement *palette = nullptr;
    CElement *panes[kCategories] = {};
    CImElement *selectLayer = nullptr;
    CElement *description = nullptr;
    CElement *shadowLayer = nullptr;
    CImElement *shadows[kCells] = {};
    uint8_t ready = 0;
    int32_t current = 0;
    CImElement *tabs[kTabs] = {};
    CImElement *backButton = nullptr;
    CTxElement *cellName = nullptr;
    CImElement *title = nullptr;
    CTextFxDlg *shownFor = nullptr;
    CIxText *backgroundFolders = nullptr;   // owned
    CIxText *templateFolders = nullptr;     // owned
    uint8_t tabHover = 0;
    CImElement *includeBackground = nullptr;

private:
    long FindShadowCells();
    void Close();
};
