/*
 * Builds the filmstrip's edit menu with its select, copy, flip, rotate and settings sub-menus, and
 * carries out the commands on the slides of the nano filmstrip. Rows carry a number as command and
 * this menu as owner, and SubChosen tells the sub-menus apart by the menu the row sits in. Copying
 * keeps a slide in pasteSource until Paste uses it; paste and delete chosen from the menu are
 * posted and check that the menu is still live when they run. The delay slider is started by a
 * press, followed by heartbeats and applied when its row is chosen.
 */
#include "collect/CEditMenu.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/FileKinds.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CTxElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/ResourceHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr long kTopPriority = 0x3fffffff;
constexpr long kSecondsString = 122;
// Seconds for the four fixed delay rows, indexed by the row less kNoDelayItem. The range checks on
// kNoDelayItem + 3 rely on there being four.
constexpr float kFixedDelays[] = {0.0f, 2.0f, 5.0f, 10.0f};

// At file scope, so the parameters outlive the function that posts them. Paste and delete have one
// each, so one waiting call does not overwrite the other's menu.
CCFEntryParms g_pasteParms;
CCFEntryParms g_deleteParms;

// Gives null when the row has no data, belongs to another kind of object or its menu is not live.
CEditMenu *MenuOf(CElement *item)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    auto *menu = data ? dynamic_cast<CEditMenu *>(data->ownerObject) : nullptr;
    return CPopUpMenu::IsLive(menu) ? menu : nullptr;
}

long CommandOf(CElement *item)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    return data ? long(data->command) : -1;
}

CNanoFilmstrip *Strip() { return NanoFilmstrip(); }

// Accepts kSelected alone, while FlipOrRotate takes any state but 0.
bool Selected(const CSeqElement *slide) { return slide && slide->selectionState == CSeqElement::kSelected; }

// A slide without a valid link counts as no still picture, and so do movies and show pages.
bool StillPicture(const CSeqElement *slide)
{
    CImLink *link = slide ? slide->ImageLink() : nullptr;
    if (!link || !link->IsValid()) return false;
    return !IsMovieFile(link->FileSpec()) && !IsShowPageFile(link->FileSpec());
}

bool MovieSlide(const CSeqElement *slide)
{
    CImLink *link = slide ? slide->ImageLink() : nullptr;
    return link && link->IsValid() && IsMovieFile(link->FileSpec());
}

void RedrawStrips()
{
    if (CFilmstrip *big = GetFilmstrip()) big->RedrawNow();
    if (CNanoFilmstrip *s = Strip()) s->RedrawNow();
}

// What a paste needs of the copied slide, in a slide of its own: links live as long as the program.
std::unique_ptr<CSeqElement> CopyForPaste(const CSeqElement &from)
{
    // Fields not listed keep a new slide's defaults, so the copy does not bring the original's
    // selection state along.
    auto copy = std::make_unique<CSeqElement>();
    copy->link = from.link;
    copy->archivedLink = from.archivedLink;
    copy->usesArchived = from.usesArchived;
    copy->displayDelay = from.displayDelay;
    copy->matrix = from.matrix;
    copy->sound = from.sound;
    std::memcpy(copy->transitionName, from.transitionName, sizeof copy->transitionName);
    copy->transitionSpeed = from.transitionSpeed;
    return copy;
}

// Every numbered row of the sub-menus comes here, apart from the slider row, which has callbacks
// of its own. A row of any other menu falls through and does nothing.
long SubChosen(CElement *item)
{
    CEditMenu *menu = MenuOf(item);
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    if (!menu || !data) return 0;
    CPopUpMenu *owner = data->ownerMenu;
    long n = CommandOf(item);
    if (owner == menu->selectMenu) {
        if (n == 0) menu->SelectAll();
        else if (n == 1) menu->InvertSelection();
        else if (n == 2) {
            // The menu closes first, even when nothing is selected or a dialog then refuses the
            // deletion.
            menu->SetOpen(0, 1);
            CNanoFilmstrip *s = Strip();
            if (!s || s->FirstSelectedIndex() < 0) return 0;
            if (MenuCalls::DialogMode() != 0) {
                KelvoBeep_();
                return 0;
            }
            // The menu travels in word 3, where DeferredDeleteSelected looks for it.
            g_deleteParms.Word(3) = reinterpret_cast<intptr_t>(menu);
            CAppl::PostToASQ(DeferredDeleteSelected, &g_deleteParms);
        }
    } else if (owner == menu->copyMenu) {
        // Copy rows count from 0 and paste modes from 1, so row 0 copies in mode 1.
        menu->Copy(n + 1);
    } else if (owner == menu->flipMenu) {
        menu->FlipOrRotate(n);
    } else if (owner == menu->rotateMenu) {
        // The rotate rows carry on from the two flip rows: row 0 becomes 2, a turn by 90 degrees,
        // and row 1 becomes 3, a turn by 270.
        menu->FlipOrRotate(2 + n);
    } else if (owner == menu->settingsMenu) {
        if (n == CEditMenu::kLoopItem) menu->ToggleLoop();
        else if (n == CEditMenu::kClickItem) menu->ClickToAdvance();
        else if (n >= CEditMenu::kNoDelayItem && n <= CEditMenu::kNoDelayItem + 3) menu->SetFixedDelay(n);
    }
    return 0;
}

long OnPasteChosen(CElement *item)
{
    if (CEditMenu *menu = MenuOf(item)) {
        // The menu is closed now and the paste itself waits in the queue.
        menu->SetOpen(0, 1);
        menu->QueuePaste();
    }
    return 0;
}

long OnShortcutsChosen(CElement *item)
{
    if (MenuOf(item)) MenuCalls::ShowPlaybackShortcuts();
    return 0;
}

// Leaving the slider row changes nothing, so a drag goes on when the pointer strays off it.
long SliderLeave(CElement *) { return 0; }

// Follows a drag that began with a press on the slider row, wherever the pointer goes.
long OnDelaySliderHeartbeat(CElement *slider, C2iVector)
{
    // The constructor stored the menu in the slider's user data. The slider must also be the one
    // this menu holds now, and a drag must be under way.
    auto *menu = reinterpret_cast<CEditMenu *>(slider->UserData(0));
    if (!CPopUpMenu::IsLive(menu) || menu->delaySlider != slider || !menu->sliderDragging) return 0;
    // The button can come up away from the row, so the drag is ended from here as well as by a
    // release on the row.
    if (!CPlatform::EitherButtonDown()) menu->sliderDragging = 0;
    else menu->TrackSlider(0);
    return 0;
}

} // namespace

CEditMenu::CEditMenu(CResourceEnv *env, CElement *owner, long priority) : CPopUpMenu(owner, priority)
{
    if (!valid) return;
    // Stays 0 until everything is built, so each early return below leaves a menu that reports
    // itself unusable; the destructor frees what was made.
    valid = 0;
    resEnv = env;
    if (!env) return;
    SetLook(this);
    fadeOnClose = 1;
    if (BuildFromStringSet("Filmstrip Strings", "Filmstrip Win Hot Keys", "Solid Menu", 1) != kNoErr) {
        FreeTextTemplates();
        return;
    }
    FreeTextTemplates();
    // The rows below are addressed by fixed numbers, so a string set too short to reach the
    // shortcuts row is refused.
    if (ItemCount() <= kShortcutsItem) return;
    SetItemChooseCallback(kPasteItem, OnPasteChosen, 0);
    SetItemOwner(kPasteItem, this);
    SetItemChooseCallback(kShortcutsItem, OnShortcutsChosen, 0);
    SetItemOwner(kShortcutsItem, this);

    // Holds the address of each menu pointer, because BuildSubMenu fills it and the lines after
    // read it back.
    struct Sub { CPopUpMenu **menu; const char *set, *keys; long vOffset, item, arrowOffset; };
    const Sub subs[] = {
        {&selectMenu, "Select Strings", "Select Win Hot Keys", 3, kSelectItem, -1},
        {&copyMenu, "Copy Strings", "Copy Win Hot Keys", -6, kCopyItem, -5},
        {&flipMenu, "Flip Strings", nullptr, -6, kFlipItem, -5},
        {&rotateMenu, "Rotate Strings", nullptr, -6, kRotateItem, -5},
    };
    for (const Sub &sub : subs) {
        if (BuildSubMenu(*sub.menu, env, owner, priority + 1, sub.set, sub.keys, sub.vOffset, -1) != kNoErr) return;
        if (AttachSubMenu(*sub.menu, sub.item, "right arrow", sub.arrowOffset) != kNoErr) return;
        // Every row but the bottom one is a command.
        for (long i = 0; i + 1 < (*sub.menu)->ItemCount(); ++i) {
            (*sub.menu)->SetItemChooseCallback(i, SubChosen, 0);
            (*sub.menu)->SetItemOwner(i, this);
        }
    }

    // Built by hand and not by BuildSubMenu, since its rows use the checked text templates and one
    // of them holds the slider.
    settingsMenu = new CPopUpMenu(owner, priority + 1);
    if (!settingsMenu->IsValid()) return;
    CPopUpMenu *settings = settingsMenu;
    settings->resEnv = env;
    if (settings->LoadTextTemplates("checkedTopText", "checkedMiddleText", nullptr, nullptr) != kNoErr) return;
    settings->subMenuHOffset = -30;
    settings->subMenuVOffset = -6;
    SetLook(settings);
    {
        CIxText texts(env, "Settings Strings", -1);
        if (!texts.IsValid()) return;
        settings->itemTemplate = settings->titleTextTemplate;
        if (!settings->AddItem("Solid Menu Top Container", texts.Text(0), nullptr, 1)) return;
        settings->itemTemplate = settings->itemTextTemplate;
        // The string's index is also the row number and the command, bevels included. The
        // constants for the loop, click and delay rows hold only while the string set keeps this
        // order.
        for (int32_t i = 1; i <= kDelayLabelItem; ++i) {
            const char *text = texts.Text(i);
            CElement *row = *text ? settings->AddItem("Solid Menu Middle Container", text, nullptr, 1)
                                  : settings->AddItem("Solid Menu Bevel Container", nullptr, nullptr, 0);
            if (!row) return;
            settings->SetItemCommand(settings->ItemCount() - 1, i);
        }
    }
    delaySlider = CImElement::CreateFromRes("time slider", env);
    sliderKnob = CImElement::CreateFromRes("font button", env);
    if (!delaySlider || !sliderKnob || !delaySlider->IsValid() || !sliderKnob->IsValid()) {
        // Neither element belongs to a parent yet, so both are deleted here. Once the knob is
        // inside the slider, deleting the slider is enough.
        delete delaySlider;
        delete sliderKnob;
        delaySlider = sliderKnob = nullptr;
        return;
    }
    CiRect sr = delaySlider->Location(), kr = sliderKnob->Location();
    delaySlider->AddDescendent(sliderKnob, kTopPriority);
    // Centres the knob in both directions. Only the height is kept: further down the knob goes to
    // the left end.
    sliderKnob->SetLocation(C2iVector{(sr.Width() - kr.Width()) / 2, (sr.Height() - kr.Height()) / 2}, 0);
    sliderRow = settings->AddItem("Solid Menu Middle Container", nullptr, nullptr, 0);
    if (!sliderRow) {
        delete delaySlider;
        delaySlider = sliderKnob = nullptr;
        return;
    }
    sliderRow->AddDescendent(delaySlider, kTopPriority);
    // The row just added must have landed on kSliderItem, as this and the next calls reach it by
    // that number.
    settings->SetItemOwner(kSliderItem, this);
    settings->SetItemCommand(kSliderItem, kSliderItem);
    settings->SetItemContext(kSliderItem, settings);
    settings->SetItemHoverCallbacks(kSliderItem, OnDelaySliderEnter, SliderLeave, nullptr, 0);
    settings->SetItemChooseCallback(kSliderItem, OnDelaySliderChosen, 0);
    settings->SetItemButtonHandler(kSliderItem, OnDelaySliderPress);
    // OnDelaySliderPress ends the drag on the release, so the row has to be sent it.
    sliderRow->WantMessages(kWantRelease, 1);
    // Lets the slider's heartbeat find this menu.
    delaySlider->SetUserData(0, reinterpret_cast<intptr_t>(this));
    delaySlider->SetHeartbeatHandler(OnDelaySliderHeartbeat);

    // A slider no wider than its knob has no travel to stand for seconds.
    int32_t travel = sr.Width() - kr.Width();
    if (travel <= 0) return;
    // A travel of 100 pixels over a range of 20 would give 5 pixels a second.
    pixelsPerSecond = float(travel) / float(sliderRange);
    sliderRect = delaySlider->Location();
    if (!settings->AddItem("Solid Menu Bottom Container", nullptr, nullptr, 0)) return;
    CiRect row = sliderRow->Location();
    // Centred in the row less 9 pixels at its right: a row 167 wide with a slider of 108 puts it
    // at (167 - 9 - 108) / 2 = 25.
    int32_t x = (row.Width() - 9 - sr.Width()) / 2, y = (row.Height() - sr.Height()) / 2;
    delaySlider->SetLocation(C2iVector{x, y}, 0);
    // Read again now that the slider has moved. KnobSeconds and TrackSlider take the slider's
    // width from it.
    sliderRect = delaySlider->Location();
    // The knob starts at the left end, which stands for 0 seconds.
    sliderKnob->SetLocation(C2iVector{0, sliderKnob->Location().top}, 0);
    if (AttachSubMenu(settings, kSettingsItem, "right arrow", -5) != kNoErr) return;
    // The fixed rows that answer a click through SubChosen; the slider row got its own callbacks
    // above.
    for (long i : {0L, 2L, 3L, 4L, 5L, 6L}) {
        settings->SetItemChooseCallback(i, SubChosen, 0);
        settings->SetItemOwner(i, this);
    }
    settings->FreeTextTemplates();
    valid = 1;
}

CEditMenu::~CEditMenu()
{
    for (CPopUpMenu **sub : {&selectMenu, &copyMenu, &flipMenu, &rotateMenu, &settingsMenu}) {
        delete *sub;
        *sub = nullptr;
    }
    // Not deleted one by one: the row belongs to the settings menu, the slider to the row and the
    // knob to the slider.
    sliderRow = nullptr;
    delaySlider = sliderKnob = nullptr;
}

// Copies this menu's resEnv into the other, so resEnv must be set before the first call.
void CEditMenu::SetLook(CPopUpMenu *menu)
{
    menu->SetNormalColor(0x000000);
    menu->SetHiliteColor(0xFFFFFF);
    menu->normalOpacity = 0.3f;
    menu->hiliteOpacity = 0.6f;
    menu->extraWidth = 18;
    menu->resEnv = resEnv;
}

// Makes one row per string: the first with the top container, an empty one as a bevel, the others
// as middle rows, and a bottom row to close. Each string row gets its index as command. A negative
// entryCount takes the whole set; a larger count than the set holds is cut to it.
long CEditMenu::BuildSubMenu(CPopUpMenu *&out, CResourceEnv *env, CElement *owner, long priority, const char *setName,
                             const char *hotKeySetName, long verticalOffset, long entryCount)
{
    auto *menu = new CPopUpMenu(owner, priority);
    if (!menu->IsValid()) {
        delete menu;
        out = nullptr;
        return kErrMemory;
    }
    // Handed out before the rows are built, so that after a later failure the destructor still
    // finds the menu and frees it.
    out = menu;
    menu->resEnv = env;
    if (long code = menu->LoadTextTemplates("menuTopText", "menuMiddleText", "menuTopHotKey", "menuMiddleHotKey"))
        return code;
    menu->subMenuHOffset = -30;
    menu->subMenuVOffset = verticalOffset;
    SetLook(menu);
    menu->resEnv = env;
    CIxText texts(env, setName ? setName : "", -1);
    CIxText keys(env, hotKeySetName ? hotKeySetName : "", -1);
    long code = kNoErr;
    if (!texts.IsValid()) code = kErrMemory;
    int32_t count = entryCount < 0 ? texts.Count() : int32_t(std::min<long>(entryCount, texts.Count()));
    for (int32_t i = 0; code == kNoErr && i < count; ++i) {
        const char *text = texts.Text(i);
        // A row shows a hot key only when a key set was named, could be read and has a text for
        // this row.
        const char *key = hotKeySetName && keys.IsValid() && *keys.Text(i) ? keys.Text(i) : nullptr;
        CElement *row;
        if (i == 0) {
            menu->itemTemplate = menu->titleTextTemplate;
            menu->hotKeyTemplate = menu->titleHotKeyTemplate;
            row = menu->AddItem("Solid Menu Top Container", text, key, 1);
        } else if (*text) {
            menu->itemTemplate = menu->itemTextTemplate;
            menu->hotKeyTemplate = menu->itemHotKeyTemplate;
            row = menu->AddItem("Solid Menu Middle Container", text, key, 1);
        } else {
            row = menu->AddItem("Solid Menu Bevel Container", nullptr, nullptr, 0);
        }
        if (!row) code = kErrMemory;
        else menu->SetItemCommand(menu->ItemCount() - 1, i);
    }
    if (code == kNoErr && !menu->AddItem("Solid Menu Bottom Container", nullptr, nullptr, 0)) code = kErrMemory;
    menu->FreeTextTemplates();
    return code;
}

// Opening is not forced and closing is. A dialog refuses both with a beep.
void CEditMenu::UserSetOpen(uint8_t openIt)
{
    if (MenuCalls::DialogMode() != 0) {
        KelvoBeep_();
        return;
    }
    SetOpen(openIt, openIt ? 0 : 1);
}

void CEditMenu::SetOpen(uint8_t openIt, uint8_t force)
{
    if (!openIt) {
        // Closing ends a slider drag too, and is not held up by a dialog as opening is.
        sliderDragging = 0;
        CPopUpMenu::SetOpen(0, force);
        return;
    }
    if (MenuCalls::DialogMode() != 0) {
        KelvoBeep_();
        return;
    }
    CNanoFilmstrip *s = Strip();
    long selected = 0, firstSelected = -1;
    bool anyStill = false;
    // Surveys the selection before the menu shows. Without a strip the loop does not run, the
    // counts stay 0 and the rows that need a slide are switched off.
    for (long i = 0; s && i < s->SlotCount(); ++i) {
        CSeqElement *slide = s->SlideAt(i);
        if (!Selected(slide)) continue;
        if (firstSelected < 0) firstSelected = i;
        ++selected;
        anyStill = anyStill || StillPicture(slide);
    }
    bool used = s && s->LastUsedIndex() >= 0;
    EnableItem(kSelectItem, used);
    EnableItem(kCopyItem, selected == 1);
    // Pasting needs a mode, a copied slide and at least one selected slide to go to.
    EnableItem(kPasteItem, pasteMode != kPasteNothing && pasteSource && selected >= 1);
    // One still picture in the selection is enough, because FlipOrRotate passes over the slides it
    // cannot turn.
    EnableItem(kFlipItem, selected >= 1 && anyStill);
    EnableItem(kRotateItem, selected >= 1 && anyStill);
    if (selectMenu) {
        selectMenu->EnableItem(0, used);
        selectMenu->EnableItem(1, used);
        selectMenu->EnableItem(2, selected >= 1);
    }
    // The count is tested first: only when it is 1 are the strip and firstSelected sure to be
    // usable. A movie slide switches this row off.
    if (copyMenu) copyMenu->EnableItem(1, selected == 1 && !MovieSlide(s->SlideAt(firstSelected)));
    RefreshPasteItems(pasteMode);
    if (settingsMenu && s) {
        bool click = s->clickToAdvance != 0;
        settingsMenu->CheckItem(kLoopItem, s->loop != 0);
        settingsMenu->CheckItem(kClickItem, click);
        // Click to advance takes the check mark off the delay rows without forgetting delayChoice.
        // Otherwise the one row equal to delayChoice is checked.
        for (long i = kNoDelayItem; i <= kNoDelayItem + 3; ++i) settingsMenu->CheckItem(i, delayChoice == i && !click);
        settingsMenu->CheckItem(kDelayLabelItem, delayChoice == kDelayLabelItem && !click);
    }
    CPopUpMenu::SetOpen(1, force);
}

// The paste row's text is picked from its string set by the paste mode, so the set needs a string
// for each mode, the empty one included.
void CEditMenu::RefreshPasteItems(long mode)
{
    std::unique_ptr<CTxElement> text(NewTextElementFromRes("menuMiddleText", resEnv));
    std::unique_ptr<CTxElement> key(NewTextElementFromRes("menuMiddleHotKey", resEnv));
    if (!text || !key || !resEnv) return;
    CIxText paste(resEnv, "Paste Strings", -1), keys(resEnv, "Filmstrip Win Hot Keys", -1);
    if (!paste.IsValid() || !keys.IsValid()) return;
    itemTemplate = text.get();
    hotKeyTemplate = key.get();
    SetItemTexts(kPasteItem, paste.Text(int32_t(mode)), keys.Text(kPasteItem), 1);
    // The templates belong to this function and go when it returns, so the menu must not keep
    // pointing at them.
    itemTemplate = hotKeyTemplate = nullptr;
    Layout();
}

void CEditMenu::SelectAll()
{
    CNanoFilmstrip *s = Strip();
    long last = s ? s->LastUsedIndex() : -1;
    // An empty strip has last used index -1 and is left alone.
    if (last < 0) return;
    MenuCalls::SelectAllPebbles(0);
    for (long i = 0; i <= last; ++i)
        if (CSeqElement *slide = s->SlideAt(i)) slide->selectionState = CSeqElement::kSelected;
    RedrawStrips();
}

void CEditMenu::InvertSelection()
{
    CNanoFilmstrip *s = Strip();
    if (!s) return;
    long current = s->CurrentIndex();
    for (long i = 0, last = s->LastUsedIndex(); i <= last; ++i) {
        CSeqElement *slide = s->SlideAt(i);
        if (!slide) continue;
        bool was = slide->selectionState == 1 || slide->selectionState == 2;
        // The current slide always ends up selected, so the selection is never left empty while
        // there is one. With slides 0 to 2, 0 and 1 selected and 0 current, the result is 0 and 2.
        slide->selectionState = (was && i != current) ? CSeqElement::kNotSelected : CSeqElement::kSelected;
    }
    RedrawStrips();
}

void CEditMenu::DeleteSelectedNow()
{
    // A deletion also drops the copied slide, so paste is off until the next copy, even when there
    // is no strip to delete from.
    pasteSource.reset();
    pasteMode = kPasteNothing;
    CNanoFilmstrip *s = Strip();
    if (!s) return;
    s->DeleteSelectedSlides();
    RedrawStrips();
    s->GoToFirst();
    if (CFilmstrip *big = GetFilmstrip()) big->UpdateCounters();
    MenuCalls::PostPanelRefresh();
}

void CEditMenu::Copy(long mode)
{
    SetOpen(0, 1);
    CNanoFilmstrip *s = Strip();
    CSeqElement *first = nullptr;
    // Takes the first selected slide in strip order. With none it beeps and the earlier copy
    // stays.
    for (long i = 0; s && i < s->SlotCount() && !first; ++i)
        if (Selected(s->SlideAt(i))) first = s->SlideAt(i);
    if (!first) {
        KelvoBeep_();
        return;
    }
    // The same fields are copied for every mode; the mode only tells Paste which of them to use.
    pasteSource = CopyForPaste(*first);
    pasteMode = mode;
}

// Stricter than Copy: it wants exactly one selected slide, beeps otherwise, and always copies for
// pasting a whole slide. It leaves the menu as it is.
long CEditMenu::CopySingleSelection()
{
    CNanoFilmstrip *s = Strip();
    long selected = 0;
    for (long i = 0; s && i < s->SlotCount(); ++i) selected += Selected(s->SlideAt(i)) ? 1 : 0;
    long first = s ? s->FirstSelectedIndex() : -1;
    if (selected != 1 || first < 0) {
        KelvoBeep_();
        return 0;
    }
    pasteSource = CopyForPaste(*s->SlideAt(first));
    pasteMode = kPasteSlide;
    return 0;
}

long CEditMenu::Paste()
{
    CNanoFilmstrip *s = Strip();
    if (!s || !pasteSource) return 0;
    bool any = false;
    // With nothing selected the paste is dropped and the show is not marked as changed.
    for (long i = 0; i < s->SlotCount() && !any; ++i) any = Selected(s->SlideAt(i));
    if (!any) return 0;
    if (pasteMode == kPasteSlide) {
        // The strip is given only a pointer; the copy stays here, so it can be pasted again.
        s->DuplicateSlide(pasteSource.get());
    } else if (pasteMode == kPasteSound || pasteMode == kPasteTransition) {
        for (long i = 0; i < s->SlotCount(); ++i) {
            CSeqElement *slide = s->SlideAt(i);
            if (!Selected(slide)) continue;
            if (pasteMode == kPasteSound) {
                slide->SetSoundFx(pasteSource->sound);
            } else {
                // The old name is wiped first and at most kNameRead - 1 bytes are copied, so a
                // shorter name leaves no tail of the old one and the byte after the copy stays
                // zero.
                std::memset(slide->transitionName, 0, sizeof slide->transitionName);
                std::memcpy(slide->transitionName, pasteSource->transitionName, CSeqElement::kNameRead - 1);
                slide->transitionSpeed = pasteSource->transitionSpeed;
            }
        }
    }
    s->changed = 1;
    return 0;
}

long CEditMenu::QueuePaste()
{
    // DeferredPaste reads the menu from the same word, and does nothing if the menu is no longer
    // live by then.
    g_pasteParms.Word(3) = reinterpret_cast<intptr_t>(this);
    CAppl::PostToASQ(DeferredPaste, &g_pasteParms);
    return 0;
}

void CEditMenu::FlipOrRotate(long which)
{
    SetOpen(0, 1);
    CNanoFilmstrip *s = Strip();
    if (!s) return;
    bool any = false;
    for (long i = 0, last = s->LastUsedIndex(); i <= last; ++i) {
        CSeqElement *slide = s->SlideAt(i);
        // Any state but 0 counts as selected here. Movies, show pages and empty slots are passed
        // over.
        if (!slide || slide->selectionState == 0 || !StillPicture(slide)) continue;
        switch (which) {
        case 0: slide->FlipHorizontal(); break;
        case 1: slide->FlipVertical(); break;
        case 2: slide->Rotate90(); break;
        default: slide->Rotate270(); break;
        }
        slide->redraw = 1;
        any = true;
    }
    // The show counts as changed only if some slide was turned; the strips are redrawn either way.
    if (any) s->changed = 1;
    RedrawStrips();
    MenuCalls::PostPanelRefresh();
}

void CEditMenu::ToggleLoop()
{
    SetOpen(0, 1);
    if (CNanoFilmstrip *s = Strip()) {
        s->loop = s->loop ? 0 : 1;
        s->changed = 1;
    }
}

void CEditMenu::ClickToAdvance()
{
    // Records the choice for the check marks. The slides keep their delays, since only the strip's
    // flag decides here.
    delayChoice = kClickItem;
    SetOpen(0, 1);
    if (CNanoFilmstrip *s = Strip()) {
        s->clickToAdvance = 1;
        s->changed = 1;
    }
}

// Sets the delay for the strip and for every slide in it, replacing delays set one by one, and
// turns click to advance off. The fixed rows and the slider both end here.
void CEditMenu::SetDelay(float seconds)
{
    CNanoFilmstrip *s = Strip();
    if (!s) return;
    s->clickToAdvance = 0;
    s->delay = seconds;
    for (long i = 0; i < s->SlotCount(); ++i)
        if (CSeqElement *slide = s->SlideAt(i)) slide->displayDelay = seconds;
    s->changed = 1;
}

void CEditMenu::SetFixedDelay(long item)
{
    // A row outside the four would read past the table. The third delay row, kNoDelayItem + 2,
    // gives 5 seconds.
    if (item < kNoDelayItem || item > kNoDelayItem + 3) return;
    delayChoice = item;
    SetOpen(0, 1);
    SetDelay(kFixedDelays[item - kNoDelayItem]);
}

// Whole seconds, rounded down. With a travel of 100 and a range of 20, a knob at 50 gives 10, at
// 99 gives 19 and at 100 the full 20. Without a slider or any travel the answer is 0.
long CEditMenu::KnobSeconds() const
{
    int32_t travel = sliderKnob ? sliderRect.Width() - sliderKnob->Location().Width() : 0;
    if (travel <= 0 || pixelsPerSecond <= 0.0f) return 0;
    // left / (travel / range) in whole numbers: a float quotient can land just below the full range.
    return long(sliderKnob->Location().left) * sliderRange / travel;
}

void CEditMenu::ApplySliderDelay() { SetDelay(float(KnobSeconds())); }

void CEditMenu::TrackSlider(uint8_t stopOutside)
{
    // Nothing moves unless a mouse button is down, so merely passing over the row leaves the knob
    // alone.
    if (!delaySlider || !sliderKnob || !settingsMenu || !CPlatform::EitherButtonDown()) return;
    C2iVector desk = CPlatform::PointerLoc();
    // Asked for on entering the row, where a pointer outside it is ignored. A drag passes 0 and
    // goes on outside.
    if (stopOutside && sliderRow && !sliderRow->LocalLocation().Contains(sliderRow->KelvoDesktopToLocal(desk).x,
                                                                         sliderRow->KelvoDesktopToLocal(desk).y))
        return;
    C2iVector p = delaySlider->KelvoDesktopToLocal(desk);
    CiRect k = sliderKnob->Location();
    // The knob's middle follows the pointer and is held within the slider. With a knob of 10 in a
    // slider of 110, a pointer at 3 gives 0 and one at 200 gives 100.
    int32_t x = std::max(p.x - k.Width() / 2, 0);
    x = std::min(x, sliderRect.Width() - k.Width());
    sliderKnob->SetLocation(C2iVector{x, k.top}, 0);
    delaySlider->Invalidated(0);
    // The label follows the knob where it now is, so it always shows the delay a release applies.
    if (x != labelledKnobPosition) {
        std::unique_ptr<CTxElement> text(NewTextElementFromRes("checkedMiddleText", resEnv));
        // Returns before the position is recorded, so the label is tried again at the next move.
        if (!text) return;
        char label[256];
        std::snprintf(label, sizeof label, "%ld %s", KnobSeconds(), AppStringCopy(kSecondsString, "s").c_str());
        settingsMenu->itemTemplate = text.get();
        settingsMenu->hotKeyTemplate = nullptr;
        settingsMenu->SetItemTexts(kDelayLabelItem, label, nullptr, 1);
        // The template is freed at the end of this block, so the menu lets go of it first.
        settingsMenu->itemTemplate = nullptr;
        labelledKnobPosition = x;
    }
}

long DeferredPaste(CCFEntryParms *parms)
{
    auto *menu = reinterpret_cast<CEditMenu *>(parms->Word(3));
    // The menu may have been destroyed while the call was waiting, so this is asked before it is
    // used.
    if (!CPopUpMenu::IsLive(menu)) return 0;
    menu->Paste();
    MenuCalls::PostPanelRefresh();
    return 0;
}

long DeferredDeleteSelected(CCFEntryParms *parms)
{
    auto *menu = reinterpret_cast<CEditMenu *>(parms->Word(3));
    if (CPopUpMenu::IsLive(menu)) menu->DeleteSelectedNow();
    return 0;
}

long OnDelaySliderEnter(CElement *row)
{
    CEditMenu *menu = MenuOf(row);
    if (!menu || !menu->settingsMenu) return 0;
    // The kit un-highlights whatever was lit before.
    menu->settingsMenu->HighlightItem(row);
    // Entering the row already makes the slider the chosen delay for the check marks; the show's
    // delay changes only when the row is chosen.
    menu->delayChoice = CEditMenu::kDelayLabelItem;
    menu->TrackSlider(1);
    return 0;
}

long OnDelaySliderPress(CElement *row, CElement **taken, C2iVector pointer, const CPlatformEvent &event)
{
    CEditMenu *menu = MenuOf(row);
    if (!menu || !menu->settingsMenu) return 0;
    if (taken) *taken = row;
    if (event.message == kMsgLButtonDown || event.message == kMsgRButtonDown) {
        menu->settingsMenu->HighlightItem(row);
        menu->delayChoice = CEditMenu::kDelayLabelItem;
        // From here OnDelaySliderHeartbeat keeps moving the knob until the button is up.
        menu->sliderDragging = 1;
        menu->TrackSlider(0);
        return 0;
    }
    // Released: the drag is over and the row is chosen.
    menu->sliderDragging = 0;
    // The kit's own handler deals with the release as with any other row, which is how
    // OnDelaySliderChosen comes to be called.
    return OnMenuItemButton(row, taken, pointer, event);
}

// Reads the delay from where the knob stands, by the same KnobSeconds that wrote the label.
long OnDelaySliderChosen(CElement *row)
{
    if (CEditMenu *menu = MenuOf(row)) menu->ApplySliderDelay();
    return 0;
}
