/*
 * Builds the main pop-up menu from string resources, ties its rows to command callbacks and opens
 * it where the right button went down. Opening goes through SetOpen, which first brings labels,
 * enabled states and the CD sub menu up to date from the current show, room and undo record. A
 * chosen row's callback finds its menu through MenuOf, closes it and passes the command on through
 * MenuCalls. The global menu pointers are filled by CreateMainMenus and cleared by
 * DestroyMainMenus; clicks, queued label changes and CloseRoomPopups all consult them.
 * BuildStringMenu separately makes a plain menu from a named string set.
 */
#include "collect/CMainMenu.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/common/CCDController.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "collect/CCDMenu.h"
#include "collect/CEditMenu.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/ResourceHelpers.h"

#include <cstdio>
#include <memory>

CMainMenu *TheMainMenu = nullptr;
CEditMenu *TheEditMenu = nullptr;
uint8_t MainMenuOpenedFromName = 0;

namespace {

constexpr long kMenuPriority = 0x5002000;
constexpr long kOutRoom = 3;

// The menus' own resource file, when the room set-up installed none.
CResourceEnv *g_ownMenuEnv = nullptr;
// Static because the posted call reads it after OnFileNames has returned; a block on the stack
// would be gone by then.
CCFEntryParms g_fileNameLabelParms;

// Null when the row carries no item data or its owner is not a CMainMenu; the callbacks then
// return 0 without acting.
CMainMenu *MenuOf(CElement *item)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    auto *menu = data ? dynamic_cast<CMainMenu *>(data->ownerObject) : nullptr;
    return CPopUpMenu::IsLive(menu) ? menu : nullptr;
}

// The entry is an index into "Main Strings"; Item turns it into a row number, which differs when
// the menu has a top row.
bool ItemEnabled(CMainMenu *menu, long entry)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(menu->ItemElement(menu->Item(entry)));
    return data && data->enabled;
}

// The order matters: IsLive has to pass before IsValid may read the object.
bool Usable(const CPopUpMenu *menu) { return menu && CPopUpMenu::IsLive(menu) && menu->IsValid(); }

bool Shown(CPopUpMenu *menu) { return menu && menu->MenuElement() && menu->MenuElement()->Visible(); }

// Moves to room 0 only when NewShow returned 0 and the current room is 3; a failed or refused new
// show leaves the room alone.
long OnNew(CElement *item)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu || MenuCalls::DialogMode() != 0) return 0;
    menu->SetOpen(0, 1);
    if (MenuCalls::NewShow(1) == 0 && MenuCalls::CurrentRoom() == kOutRoom) MenuCalls::RequestRoom(0);
    return 0;
}

// After a successful open, room 0 asks for room 1, while room 3 stays and shows the nano
// filmstrip's current slide instead.
long OnOpen(CElement *item)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu || MenuCalls::DialogMode() != 0) return 0;
    menu->SetOpen(0, 1);
    if (MenuCalls::OpenShow() != 0) return 0;
    if (MenuCalls::CurrentRoom() == 0) MenuCalls::RequestRoom(1);
    if (MenuCalls::CurrentRoom() == kOutRoom)
        if (CNanoFilmstrip *strip = NanoFilmstrip()) MenuCalls::MiniTvShowSlide(strip->CurrentIndex());
    return 0;
}

// The menu closes before the enabled test, so choosing a disabled row still closes it but saves
// nothing. OnPrint tests first and leaves the menu open.
long Save(CElement *item, long saveAs)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu) return 0;
    menu->SetOpen(0, 1);
    if (!ItemEnabled(menu, saveAs ? CMainMenu::kSaveAs : CMainMenu::kSave)) return 0;
    MenuCalls::SaveShow(saveAs);
    return 0;
}

long OnSave(CElement *item) { return Save(item, 0); }
long OnSaveAs(CElement *item) { return Save(item, 1); }

long OnPageSetup(CElement *item)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu || MenuCalls::DialogMode() != 0) return 0;
    menu->SetOpen(0, 1);
    if (MenuCalls::PrintPreviewExists()) MenuCalls::PageSetup();
    return 0;
}

long OnPrint(CElement *item)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu || MenuCalls::DialogMode() != 0 || !ItemEnabled(menu, CMainMenu::kPrint)) return 0;
    menu->SetOpen(0, 1);
    if (MenuCalls::PrintPreviewExists()) MenuCalls::PrintSlides(-1);
    return 0;
}

// Serves both the undo and the redo row. The record is not told which one was chosen, so the
// direction has to come from its own state.
long OnUndo(CElement *item)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu) return 0;
    menu->SetOpen(0, 1);
    if (CUndoData *record = MenuCalls::UndoRecord(); record && record->perform) record->perform(record);
    return 0;
}

// The pointer is compared with TheMainMenu before it is used, so a menu deleted while the call was
// queued is never touched.
long SetFileNameLabelLater(CCFEntryParms *parms)
{
    auto *menu = reinterpret_cast<CMainMenu *>(parms->Word(3));
    if (menu == TheMainMenu && Usable(menu)) menu->SetFileNameItemText(menu->showFileNames ? 0 : 1);
    return 0;
}

long OnFileNames(CElement *item)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu) return 0;
    menu->SetOpen(0, 1);
    menu->showFileNames = menu->showFileNames ? 0 : 1;
    // The menu travels in word 3, where SetFileNameLabelLater looks for it. The flag is already
    // flipped, so the queued call picks the label from the new value.
    g_fileNameLabelParms.Word(3) = reinterpret_cast<intptr_t>(menu);
    CAppl::PostToASQ(SetFileNameLabelLater, &g_fileNameLabelParms);
    return 0;
}

long OnQuit(CElement *item)
{
    CMainMenu *menu = MenuOf(item);
    if (!menu || MenuCalls::DialogMode() != 0) return 0;
    // A show the builder has just made counts as unchanged until now: quitting must ask about it.
    if (MenuCalls::TakeBuilderJustBuiltMark()) SetSequenceChangedFlag();
    menu->SetOpen(0, 1);
    MenuCalls::Quit();
    return 0;
}

} // namespace

// Validity is dropped at once and restored only on the last line, so every early return leaves a
// menu that Usable turns away.
CMainMenu::CMainMenu(CResourceEnv *env, CElement *owner, long priority, uint8_t topRow)
    : CPopUpMenu(owner, priority), withTopRow(topRow ? 1 : 0)
{
    if (!valid) return;
    valid = 0;
    resEnv = env;
    if (!env || LoadTextTemplates("menuTopText", "menuMiddleText", "menuTopHotKey", "menuMiddleHotKey")) return;
    subMenuHOffset = -30;
    subMenuVOffset = -6;
    fadeOnClose = 1;
    minimumWidth = 149;
    normalOpacity = 0.6f;
    hiliteOpacity = 1.0f;
    SetNormalColor(0xFFFFFF);
    SetHiliteColor(0xFFFFFF);
    extraWidth = 18;
    CIxText texts(env, "Main Strings", -1);
    CIxText keys(env, "Main Win Hot Keys", -1);
    if (!texts.IsValid() || !keys.IsValid()) {
        FreeTextTemplates();
        return;
    }
    // An empty hot key string becomes null, so the row is built without a key text.
    auto hotKey = [&](int32_t i) -> const char * { return *keys.Text(i) ? keys.Text(i) : nullptr; };
    bool built = true;
    // With a top row, an empty cap takes row 0 and the first string goes to row 1. Without it the
    // first string sits on the top container itself, in the title's text style.
    if (withTopRow) {
        built = AddItem("Clear Menu Top Container", nullptr, nullptr, 0) != nullptr;
        itemTemplate = itemTextTemplate;
        hotKeyTemplate = itemHotKeyTemplate;
        built = built && AddItem("Clear Menu Middle Container", texts.Text(0), hotKey(0), 1);
    } else {
        itemTemplate = titleTextTemplate;
        hotKeyTemplate = titleHotKeyTemplate;
        built = AddItem("Clear Menu Top Container", texts.Text(0), hotKey(0), 1) != nullptr;
    }
    itemTemplate = itemTextTemplate;
    hotKeyTemplate = itemHotKeyTemplate;
    // String 0 is already placed. An empty string becomes a bevel but still takes a row, which
    // keeps strings and rows in step: with the top row, string 4 is always row 5.
    for (int32_t i = 1; built && i < texts.Count(); ++i) {
        if (*texts.Text(i)) built = AddItem("Clear Menu Middle Container", texts.Text(i), hotKey(i), 1) != nullptr;
        else built = AddItem("Clear Menu Bevel Container", nullptr, nullptr, 0) != nullptr;
    }
    built = built && AddItem("Clear Menu Bottom Container", nullptr, nullptr, 0);
    FreeTextTemplates();
    // A string set too short to reach the quit row stops here, before callbacks are set on rows
    // that do not exist.
    if (!built || ItemCount() <= Item(kQuit)) return;

    const struct { long entry; CMenuItemProc proc; } commands[] = {
        {kNew, OnNew}, {kOpen, OnOpen}, {kSave, OnSave}, {kSaveAs, OnSaveAs}, {kPageSetup, OnPageSetup},
        {kPrint, OnPrint}, {kUndo, OnUndo}, {kRedo, OnUndo}, {kFileNames, OnFileNames}, {kQuit, OnQuit},
    };
    // The owner set here is what MenuOf reads back from the row's data when the callback runs.
    for (const auto &c : commands) {
        SetItemChooseCallback(Item(c.entry), c.proc, 0);
        SetItemOwner(Item(c.entry), this);
    }
    EnableItem(Item(kUndo), 0);
    EnableItem(Item(kRedo), 0);
    SetFileNameItemText(0);

    // Kept in the member even when the checks below fail, so the destructor still deletes it.
    cdMenu = new CCDMenu(env, owner, kMenuPriority);
    if (!cdMenu->IsValid()) return;
    if (AttachSubMenu(cdMenu, Item(kCD), "right arrow white", -5) != kNoErr) return;
    valid = 1;
}

CMainMenu::~CMainMenu()
{
    delete cdMenu;
    cdMenu = nullptr;
}

bool CMainMenu::Refusing() const
{
    return MenuCalls::SettingsDialogShown() && MenuCalls::CurrentRoom() == kOutRoom;
}

// Closing is forced and opening is not. While Refusing holds, even a close only beeps, whereas
// SetOpen(0, ...) called directly still closes.
void CMainMenu::UserSetOpen(uint8_t openIt)
{
    if (Refusing()) {
        KelvoBeep_();
        return;
    }
    SetOpen(openIt, openIt ? 0 : 1);
}

// Closing goes straight to the base class. Opening refreshes every changeable row first, so the
// menu never appears with stale labels or states.
void CMainMenu::SetOpen(uint8_t openIt, uint8_t force)
{
    if (!openIt) {
        CPopUpMenu::SetOpen(0, force);
        return;
    }
    if (Refusing()) {
        KelvoBeep_();
        return;
    }
    CUndoData *record = MenuCalls::UndoRecord();
    // The kind -1 asks for the plain label, used when there is no record or it cannot go in that
    // direction.
    SetUndoItemText(record && record->canUndo ? long(record->kind) : -1);
    SetRedoItemText(record && record->canRedo ? long(record->kind) : -1);

    bool noDialog = MenuCalls::DialogMode() == 0;
    CNanoFilmstrip *strip = NanoFilmstrip();
    CFilmstrip *big = GetFilmstrip();
    long room = MenuCalls::CurrentRoom();
    EnableItem(Item(kNew), noDialog);
    EnableItem(Item(kOpen), noDialog);
    EnableItem(Item(kQuit), noDialog);
    // Saving depends on used slides in the nano filmstrip, printing on the last used index of the
    // big one; either strip may be missing, which disables its rows.
    bool slides = strip && strip->CountUsedSlides() != 0;
    EnableItem(Item(kSave), slides);
    EnableItem(Item(kSaveAs), slides);
    EnableItem(Item(kPrint), big && big->LastUsedIndex() >= 0);
    EnableItem(Item(kUndo), record && record->perform && record->canUndo);
    EnableItem(Item(kRedo), record && record->perform && record->canRedo);
    EnableItem(Item(kFileNames), room == 0 || room == 1);

    CCDController *cd = MenuCalls::CDController();
    bool cdOn = false;
    if (cdMenu) cdMenu->cdController = cd;
    if (cd) {
        if (!cd->IsOpen()) {
            // The controller was closed, so the known count is reset before RebuildTracks runs and
            // tracks from an earlier disc are not taken as current.
            if (cdMenu) cdMenu->knownTrackCount = 0;
            cd->Open();
        }
        if (cd->IsOpen()) {
            if (cd->HasAudioTracks()) {
                cdOn = true;
                if (cdMenu) cdMenu->RebuildTracks();
            } else {
                // A disc without audio tracks is not kept open; the CD row stays disabled and the
                // next opening of the menu tries again.
                cd->Close();
            }
        }
    }
    EnableItem(Item(kCD), cdOn);
    CPopUpMenu::SetOpen(1, force);
}

// Joins the row's own string and the word for the kind: "Undo" and "Move" would give "Undo Move".
// Labels longer than 255 characters are cut.
void CMainMenu::SetUndoRedoText(long entry, long kind)
{
    std::unique_ptr<CTxElement> text(NewTextElementFromRes("menuMiddleText", resEnv));
    std::unique_ptr<CTxElement> key(NewTextElementFromRes("menuMiddleHotKey", resEnv));
    if (!text || !key || !resEnv) return;
    CIxText main(resEnv, "Main Strings", -1), undo(resEnv, "Undo Strings", -1), keys(resEnv, "Main Win Hot Keys", -1);
    if (!main.IsValid() || !undo.IsValid() || !keys.IsValid()) return;
    char label[256];
    // A kind without a word of its own reads as the plain label.
    if (kind < 0 || kind >= undo.Count() || !*undo.Text(int32_t(kind)))
        std::snprintf(label, sizeof label, "%s", main.Text(int32_t(entry)));
    else
        std::snprintf(label, sizeof label, "%s %s", main.Text(int32_t(entry)), undo.Text(int32_t(kind)));
    // The templates are only lent to the menu and die with this call, so both pointers must be
    // cleared before returning.
    itemTemplate = text.get();
    hotKeyTemplate = key.get();
    SetItemTexts(Item(entry), label, keys.Text(int32_t(entry)), 1);
    itemTemplate = nullptr;
    hotKeyTemplate = nullptr;
    Layout();
}

void CMainMenu::SetUndoItemText(long kind) { SetUndoRedoText(kUndo, kind); }
void CMainMenu::SetRedoItemText(long kind) { SetUndoRedoText(kRedo, kind); }

// Here n is an index into "Filename Strings": SetFileNameLabelLater passes 0 while file names are
// shown and 1 while they are not.
void CMainMenu::SetFileNameItemText(long n)
{
    std::unique_ptr<CTxElement> text(NewTextElementFromRes("menuMiddleText", resEnv));
    if (!text || !resEnv) return;
    CIxText names(resEnv, "Filename Strings", -1);
    if (!names.IsValid()) return;
    itemTemplate = text.get();
    hotKeyTemplate = nullptr;
    SetItemTexts(Item(kFileNames), names.Text(int32_t(n)), nullptr, 1);
    itemTemplate = nullptr;
    Layout();
}

// Uses the installed menu resources, or else opens its own file once and keeps it. If that fails,
// env is null, the main menu stays invalid, and the result is still 0.
long CreateMainMenus(CElement *owner)
{
    CResourceEnv *env = PopUpMenuResources();
    if (!env) {
        if (!g_ownMenuEnv && OpenResourceEnv("ornaos\\data\\", "popupmenu.dat", g_ownMenuEnv) != kNoErr) {
            delete g_ownMenuEnv;
            g_ownMenuEnv = nullptr;
        }
        env = g_ownMenuEnv;
    }
    TheMainMenu = new CMainMenu(env, owner, kMenuPriority, 1);
    if (TheMainMenu) TheEditMenu = new CEditMenu(env, owner, kMenuPriority);
    return 0;
}

// The menus go first because they hold a pointer to the resource file. Clearing TheMainMenu also
// makes a label change still in the queue do nothing.
long DestroyMainMenus()
{
    delete TheEditMenu;
    TheEditMenu = nullptr;
    delete TheMainMenu;
    TheMainMenu = nullptr;
    delete g_ownMenuEnv;
    g_ownMenuEnv = nullptr;
    return 0;
}

// Returns 1 when a right press was dealt with, 9 when it came without a usable menu, and 0
// otherwise. Any other event closes whichever menus are open and still reports 0.
uint8_t HandleMainMenuClick(CElement **, C2iVector, const CPlatformEvent &event)
{
    CMainMenu *menu = TheMainMenu;
    CPopUpMenu *edit = TheEditMenu;
    if (!Usable(menu)) return event.message == kMsgRButtonDown ? 9 : 0;
    if (event.message == kMsgRButtonDown) {
        if (Shown(menu)) {
            menu->UserSetOpen(0);
            return 1;
        }
        // Tested before ShowAt, so a refused click does not move the menu.
        if (menu->Refusing()) {
            KelvoBeep_();
            return 1;
        }
        C2iVector at = event.where;
        // ShowAt gets coordinates local to the menu element's parent; without a parent the event's
        // position is used as it is.
        if (CElement *parent = menu->MenuElement()->Parent()) at = parent->KelvoDesktopToLocal(at);
        menu->ShowAt(at.x, at.y, 1, 1);
        MainMenuOpenedFromName = 0;
        if (Usable(edit) && Shown(edit)) edit->SetOpen(0, 1);
        menu->SetOpen(1, 0);
        return 1;
    }
    if (Shown(menu)) menu->SetOpen(0, 1);
    if (Usable(edit) && Shown(edit)) edit->SetOpen(0, 1);
    return 0;
}

// The menu is handed out before the first check, so the caller has it to delete even when an error
// code comes back. An empty string set gives only the bottom container and no error.
long BuildStringMenu(CPopUpMenu *&out, CResourceEnv *env, CElement *owner, const char *setName,
                     const char *titleTemplate, const char *itemTemplateName)
{
    auto *menu = new CPopUpMenu(owner, 0x2000);
    out = menu;
    if (!menu->IsValid()) return kErrMemory;
    CResourceEnv *menuEnv = PopUpMenuResources() ? PopUpMenuResources() : env;
    std::unique_ptr<CTxElement> title(NewTextElementFromRes(titleTemplate ? titleTemplate : "menuTopText", menuEnv));
    std::unique_ptr<CTxElement> item(NewTextElementFromRes(itemTemplateName ? itemTemplateName : "menuMiddleText", menuEnv));
    if (!title || !item) return kErrMemory;
    menu->normalOpacity = 0.3f;
    menu->hiliteOpacity = 0.6f;
    menu->SetNormalColor(0);
    menu->SetHiliteColor(0xFFFFFF);
    // Rows and check marks come from the menu resources; the texts may lie elsewhere.
    menu->resEnv = menuEnv;
    menu->extraWidth = 18;
    CIxText texts(env, setName ? setName : "", -1);
    if (!texts.IsValid()) return kErrMemory;
    long code = kNoErr;
    for (int32_t i = 0; i < texts.Count() && code == kNoErr; ++i) {
        const char *text = texts.Text(i);
        menu->hotKeyTemplate = nullptr;
        CElement *row;
        // The first string gets the title row even when empty; only later empty strings become
        // bevels.
        if (i == 0) {
            menu->itemTemplate = title.get();
            row = menu->AddItem("Solid Menu Top Container", text, nullptr, 1);
        } else if (*text) {
            menu->itemTemplate = item.get();
            row = menu->AddItem("Solid Menu Middle Container", text, nullptr, 1);
        } else {
            row = menu->AddItem("Solid Menu Bevel Container", nullptr, nullptr, 0);
        }
        if (!row) code = kErrMemory;
    }
    if (code == kNoErr && !menu->AddItem("Solid Menu Bottom Container", nullptr, nullptr, 0)) code = kErrMemory;
    // The title and item templates are freed on return, so the menu must not keep pointing at
    // them.
    menu->itemTemplate = nullptr;
    return code;
}

void CloseRoomPopups()
{
    for (CPopUpMenu *menu : {static_cast<CPopUpMenu *>(TheMainMenu), static_cast<CPopUpMenu *>(TheEditMenu)})
        if (menu && menu->MenuElement() && menu->MenuElement()->Visible()) menu->SetOpen(0, 1);
}
