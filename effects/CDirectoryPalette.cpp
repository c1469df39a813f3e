/*
 * Runs a panel whose panes are built when opened and destroyed when closed. Init binds the
 * elements and stores the palette's pointer in their user data slot 0, which the free handler
 * functions use to get back to it; slot 1 holds a tab's or cell's index. Heartbeats record
 * hovering as bits in tabHover and as shadow opacity, and the title update and the cell press read
 * that state instead of the pointer position. Init must succeed before OpenCategory works, and
 * selectLayer and description are dropped with the pane that holds them.
 */
#include "effects/CDirectoryPalette.h"

#include "effects/CTextFxDlg.h"
#include "engine/studio/CImLinkMgr.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CTxElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/CAskTablet.h"

#include <memory>
#include <new>
#include <string>

namespace {

constexpr const char *kList = "_strings";

// Turns an element back into its palette through user data slot 0. It gives null for a dead
// element, an empty slot or a palette whose valid flag is off, so each handler tests the result
// before using it.
CDirectoryPalette *PaletteOf(CElement *e)
{
    if (!e || !CElement::IsLive(e)) return nullptr;
    auto *p = reinterpret_cast<CDirectoryPalette *>(e->UserData(0));
    return p && p->IsValid() ? p : nullptr;
}

bool Inside(const CElement *e, C2iVector local)
{
    const CiRect r = e->LocalLocation();
    return r.Contains(local.x, local.y);
}

// A found element of the wrong type also counts as missing, because the dynamic_cast yields null.
// Callers can treat a nonzero result as the failure and otherwise use the pointer unchecked.
template <class T>
long FindIn(CElement *parent, const char *name, T *&out)
{
    out = parent ? dynamic_cast<T *>(parent->FindByPathName(name)) : nullptr;
    return out ? kNoErr : kErrNotFound;
}

long Taken(CElement *e, CElement **taken)
{
    if (taken) *taken = e;
    return kNoErr;
}

long TabPress(CElement *tab, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CDirectoryPalette *p = PaletteOf(tab)) p->OnTab(tab);
    return Taken(tab, taken);
}

long TabHeartbeat(CElement *tab, C2iVector local)
{
    if (CDirectoryPalette *p = PaletteOf(tab)) p->TabHover(tab, local);
    return kNoErr;
}

long PalettePress(CElement *palette, CElement **taken, C2iVector, const CPlatformEvent &)
{
    // Presses on the palette's ground go nowhere else.
    return Taken(palette, taken);
}

long PaletteHeartbeat(CElement *palette, C2iVector)
{
    if (CDirectoryPalette *p = PaletteOf(palette)) p->UpdateTitle();
    return kNoErr;
}

long BackPress(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CDirectoryPalette *p = PaletteOf(button);
    // The press is claimed before tracking starts, so it counts as taken even when tracking ends
    // without a click.
    Taken(button, taken);
    if (p && TrackButtonPress(button)) p->OnBack();
    return kNoErr;
}

long IncludePress(CElement *toggle, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CDirectoryPalette *p = PaletteOf(toggle)) p->OnIncludeBackground();
    return Taken(toggle, taken);
}

// The layer takes the press for the whole grid and ignores its position; PickCell finds the cell
// from the shadows' opacity.
long CellPress(CElement *layer, CElement **taken, C2iVector, const CPlatformEvent &)
{
    Taken(layer, taken);
    if (CDirectoryPalette *p = PaletteOf(layer)) p->PickCell();
    return kNoErr;
}

long CellHeartbeat(CElement *shadow, C2iVector local)
{
    CDirectoryPalette *p = PaletteOf(shadow);
    if (auto *image = dynamic_cast<CImElement *>(shadow); p && image) p->CellHover(image, local);
    return kNoErr;
}

void SetCellName(CTxElement *cellName, const std::string &text)
{
    // Heartbeats call this repeatedly, so unchanged text returns early and isn't set again.
    if (!cellName || cellName->TxText() == text) return;
    cellName->SetText(text, 1);
}

} // namespace

CDirectoryPalette::CDirectoryPalette() { valid = 1; }

CDirectoryPalette::~CDirectoryPalette()
{
    // The two folder lists are all the palette owns; the element pointers are borrowed from the
    // dialog's tree and are not deleted here.
    ready = 0;
    valid = 0;
    delete backgroundFolders;
    backgroundFolders = nullptr;
    delete templateFolders;
    templateFolders = nullptr;
}

long CDirectoryPalette::Init(CElement *dialogRoot, CResourceEnv *env)
{
    if (!dialogRoot || !CElement::IsLive(dialogRoot)) {
        valid = 0;
        return kErrMemory;
    }
    CResourceEnv *own = nullptr;
    if (long code = dialogRoot->LastSetupResEnv(own)) return code;
    if (!dialogRoot->Descendency()) {
        valid = 0;
        return kErrNothing;
    }
    root = dialogRoot;
    if (FindIn(root, "palette", palette)) return kErrNotFound;
    // Panes 0 to 4 are the background categories and share their index with the tabs; pane 5, the
    // templates, has no tab.
    for (int n = 0; n < kCategories; ++n)
        if (FindIn(palette, ("category" + std::to_string(n)).c_str(), panes[n])) return kErrNotFound;
    for (int n = 0; n < kTabs; ++n)
        if (FindIn(palette, ("cat" + std::to_string(n)).c_str(), tabs[n])) return kErrNotFound;
    if (FindIn(palette, "cellName", cellName) || FindIn(palette, "backButton", backButton) ||
        FindIn(palette, "paletteTitle", title) || FindIn(palette, "includeBackground", includeBackground) ||
        FindIn(palette, "shadowLayer", shadowLayer))
        return kErrNotFound;
    if (long code = FindShadowCells()) return code;

    const intptr_t self = reinterpret_cast<intptr_t>(this);
    for (CElement *e : {palette, static_cast<CElement *>(backButton), static_cast<CElement *>(includeBackground)})
        e->SetUserData(0, self);
    includeBackground->SetButtonHandler(IncludePress);
    palette->SetButtonHandler(PalettePress);
    palette->SetHeartbeatHandler(PaletteHeartbeat);
    for (int n = 0; n < kTabs; ++n) {
        tabs[n]->SetUserData(0, self);
        tabs[n]->SetUserData(1, n);
        tabs[n]->SetButtonHandler(TabPress);
        tabs[n]->SetHeartbeatHandler(TabHeartbeat);
    }
    backButton->SetButtonHandler(BackPress);

    // Freeing the old lists first lets Init run again without leaking them.
    delete backgroundFolders;
    delete templateFolders;
    backgroundFolders = new (std::nothrow) CIxText(env, "win background folders", -1);
    templateFolders = new (std::nothrow) CIxText(env, "win template folders", -1);
    if (!backgroundFolders || !backgroundFolders->IsValid() || !templateFolders || !templateFolders->IsValid())
        return kErrNothing;
    // Set last, so a first Init that fails part way leaves OpenCategory and OnTab refusing to work
    // with half-bound elements.
    ready = 1;
    return kNoErr;
}

long CDirectoryPalette::FindShadowCells()
{
    for (int i = 0; i < kCells; ++i) {
        if (FindIn(shadowLayer, ("shadow" + std::to_string(i)).c_str(), shadows[i])) return kErrNotFound;
        shadows[i]->SetUserData(0, reinterpret_cast<intptr_t>(this));
        shadows[i]->SetUserData(1, i);
        shadows[i]->SetHeartbeatHandler(CellHeartbeat);
    }
    return kNoErr;
}

bool CDirectoryPalette::Shown() const { return palette && CElement::IsLive(palette) && palette->Visible(); }

long CDirectoryPalette::OpenCategory(long n)
{
    if (!ready || n < 0 || n >= kCategories) return kErrMemory;
    CloseCategoryPane(current);
    return OpenCategoryPane(n);
}

long CDirectoryPalette::OpenCategoryPane(long n)
{
    CElement *pane = panes[n];
    // A pane that already has descendants is open, so it isn't built again and just becomes
    // current.
    if (!pane->Descendency()) {
        if (long code = pane->ConstructDescendents(1, 1)) return code;
        title->SetImage(int32_t(n), 0, 1, 1, 1);
        if (n < kTabs) tabs[n]->SetImage(1, 0, 1, 1, 1);
        pane->Show(1);
        // These two live inside the pane, so they can be looked up only after its descendants are
        // constructed, and anew on each opening.
        if (FindIn(pane, "selectLayer", selectLayer) || FindIn(pane, "description", description)) return kErrNotFound;
        selectLayer->SetUserData(0, reinterpret_cast<intptr_t>(this));
        selectLayer->SetButtonHandler(CellPress);
        if (n == kTemplates) {
            for (CImElement *tab : tabs) tab->Hide(1);
            includeBackground->Show(1);
            // The freshly built layer takes its image from the toggle, which outlives the pane, so
            // the user's choice survives closing and reopening.
            selectLayer->SetImage(includeBackground->ImageIndex() == 1 ? 1 : 0, 0, 1, 1, 1);
        } else {
            for (CImElement *tab : tabs) tab->Show(1);
            includeBackground->Hide(1);
        }
        SetCellName(cellName, "");
        backButton->SetImage(0, 0, 1, 1, 1);
        palette->Invalidated(1);
    }
    current = int32_t(n);
    return kNoErr;
}

long CDirectoryPalette::CloseCategoryPane(long n)
{
    // An index out of range is ignored with success, so callers can pass current without checking
    // it.
    if (n < 0 || n >= kCategories) return kNoErr;
    CElement *pane = panes[n];
    if (pane->Descendency()) {
        pane->Hide(1);
        pane->DestroyDescendents();
        if (n < kTabs) tabs[n]->SetImage(0, 0, 1, 1, 1);
        // Both pointed into the descendants just destroyed; nulling them makes the later null
        // checks in hovering and picking work.
        selectLayer = nullptr;
        description = nullptr;
    }
    return kNoErr;
}

void CDirectoryPalette::ShowFor(CTextFxDlg *dialog, uint8_t show)
{
    if (!palette) return;
    if (show) {
        shownFor = dialog;
        palette->Show(1);
        if (dialog) dialog->HideControls(1);
    } else {
        palette->Hide(1);
    }
}

void CDirectoryPalette::Close()
{
    if (palette) palette->Hide(1);
    // The remembered dialog is compared with the present one before use, so a dialog that has
    // since gone or been replaced is not touched.
    if (shownFor && shownFor == TextFxDialog()) shownFor->ShowControls(1);
}

void CDirectoryPalette::OnTab(CElement *tab)
{
    const long t = long(tab->UserData(1));
    if (t != current && ready) {
        CloseCategoryPane(current);
        OpenCategoryPane(t);
    }
}

void CDirectoryPalette::OnBack()
{
    backButton->SetImage(0, 0, 1, 1, 1);
    Close();
}

void CDirectoryPalette::OnIncludeBackground()
{
    // Image 1 means the template's background is included. The toggle and the template layer
    // change together, and PickCell reads the toggle when it loads a page.
    const int32_t now = includeBackground->ImageIndex() == 1 ? 0 : 1;
    includeBackground->SetImage(now, 0, 1, 1, 1);
    if (selectLayer && CElement::IsLive(selectLayer)) selectLayer->SetImage(now, 0, 1, 1, 1);
}

void CDirectoryPalette::TabHover(CElement *tab, C2iVector local)
{
    // One bit per tab: tab 3 gives 1 << 3 = 8. Five tabs fit in the byte.
    const uint8_t bit = uint8_t(1u << tab->UserData(1));
    if (Inside(tab, local)) tabHover |= bit;
    else tabHover &= uint8_t(~bit);
}

void CDirectoryPalette::UpdateTitle()
{
    if (tabHover == 0) {
        // The name is cleared only when the title really changes back; clearing it on every
        // heartbeat would wipe the name CellHover has just shown.
        if (title->ImageIndex() != current) {
            title->SetImage(current, 0, 1, 1, 1);
            SetCellName(cellName, "");
        }
        return;
    }
    // Exactly one tab under the pointer names its category; overlapping tabs leave the title alone.
    if (tabHover & (tabHover - 1)) return;
    // One bit is set here, so the loop ends: 8 gives n = 3. A value of 10, tabs 1 and 3, left
    // above because 10 & 9 is 8.
    int n = 0;
    while (!(tabHover & (1u << n))) ++n;
    if (title->ImageIndex() != n) {
        title->SetImage(n, 0, 1, 1, 1);
        SetCellName(cellName, tabs[n]->ListText(kList, 0));
    }
}

void CDirectoryPalette::CellHover(CImElement *shadow, C2iVector local)
{
    const int32_t c = int32_t(shadow->UserData(1));
    if (Inside(shadow, local)) {
        // Opacity doubles as the hover flag: 0 under the pointer, 1 elsewhere. Testing it first
        // makes the work happen once on entering and once on leaving, not on every heartbeat.
        if (shadow->ImOpacity() > 0.0f) {
            shadow->SetImOpacity(0.0f, 1);
            SetCellName(cellName, description && CElement::IsLive(description) ? description->ListText(kList, c) : "");
        }
    } else if (shadow->ImOpacity() < 1.0f) {
        shadow->SetImOpacity(1.0f, 1);
        SetCellName(cellName, "");
    }
}

long CDirectoryPalette::PickCell()
{
    // The first cell below full opacity is the hovered one; if two are lit, the lower index wins.
    // No lit cell, or a cell without a file name, just closes the palette.
    int lit = -1;
    for (int i = 0; i < kCells && lit < 0; ++i)
        if (shadows[i]->ImOpacity() < 1.0f) lit = i;
    const std::string name = lit >= 0 && selectLayer ? selectLayer->ListText(kList, lit) : "";
    if (name.empty()) {
        Close();
        return kNoErr;
    }
    const bool isTemplate = current == kTemplates;
    const CIxText *folders = isTemplate ? templateFolders : backgroundFolders;
    // Backgrounds use the folder entry of the open category, so category 2 reads entry 2;
    // templates share entry 0.
    const std::string relative = std::string(folders->Text(isTemplate ? 0 : current)) + "\\" + name;
    CFileSp spec;
    CTextFxDlg *dialog = TextFxDialog();
    // Exists returns a result code, so kNoErr means the file is there.
    if (CPlatform::ResolveApplRelative(relative.c_str(), spec) == kNoErr && CFile::Exists(spec) == kNoErr) {
        // The palette is gone before the page changes, so the page is seen as it becomes.
        Close();
        if (!dialog) return kNoErr;
        if (isTemplate) return dialog->LoadPage(&spec, includeBackground->ImageIndex() == 1 ? 1 : 0);
        CImLink *link = nullptr;
        if (CImLink::Acquire(link, spec) || !link) return kErrMemory;
        // Only a file that reads as a picture becomes the background.
        CImage *probe = nullptr;
        const long readable = link->LoadImage(probe);
        delete probe;
        if (readable) {
            delete link;
            return readable;
        }
        CImLinkMgr *links = GetImLinkMgr();
        // Until AddLink succeeds the link belongs to this method, which deletes it on each failure
        // after acquiring it; afterwards it must not be deleted here.
        if (!links || links->AddLink(link)) {
            delete link;
            return kErrMemory;
        }
        return dialog->SetBackgroundImage(link);
    }
    // Reached when the path can't be resolved or the file is absent: the palette closes first,
    // then the user is told which kind of file is missing.
    Close();
    const std::string text = AppStringCopy(isTemplate ? kStrTemplateMissing : kStrBackgroundMissing);
    TellOnAskTablet(text.c_str());
    return kErrNo;
}
