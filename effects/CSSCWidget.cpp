/*
 * Runs an option panel: a row menu shows one current entry per option, choosing a row swaps it for
 * that option's choice menu, and choosing an entry writes it back and brings the rows again. The
 * chosen entry is kept in the row item's user data, which the memory dots, the stored record and
 * the getters read. Static handlers find their object through WidgetOf, so an element whose widget
 * is gone is ignored. Rows must be added before a record is decoded, since restored values reach
 * just the rows that exist.
 */
#include "effects/CSSCWidget.h"

#include "engine/common/CStack.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CUITrans.h"

#include <cstring>
#include <set>

namespace {

constexpr long kPanelPriority = 0x50000;
constexpr long kMenuPriority = 0x7000;
constexpr long kItemPriority = 8192;
constexpr float kShowSeconds = 0.2f;
constexpr float kHideSeconds = 0.4f;
constexpr int64_t kDoItFlashMs = 50;
constexpr int32_t kRowMenuExtra = 4;
// Item user data: slot 1 is the menu's item record; slot 2 the entry the item shows.
constexpr int kEntrySlot = 2;

std::set<const CSSCWidget *> &Live()
{
    // Built on first use, so it exists before the first widget registers itself, whatever the
    // order of static initialisation.
    static std::set<const CSSCWidget *> live;
    return live;
}

bool Alive(const CElement *e) { return e && CElement::IsLive(e); }

CTxElement *LabelOf(CElement *item) { return Alive(item) ? dynamic_cast<CTxElement *>(item->FindByPathName("label")) : nullptr; }
CImElement *HiliteOf(CElement *item) { return Alive(item) ? dynamic_cast<CImElement *>(item->FindByPathName("hilite")) : nullptr; }

// Takes the colour as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99. The style is
// edited in place, so TxChanged has to follow for the label to learn of it.
void Colour(CElement *item, uint32_t rgb)
{
    CTxElement *label = LabelOf(item);
    if (!label || !label->TxStyle()) return;
    label->TxStyle()->colour = CImVector(255, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    label->TxChanged(0);
}

// Record words are big-endian and signed: -1 is written as FF FF FF FF and comes back as -1, which
// currentMemory and unused memory entries rely on.
int32_t Word(const uint8_t *p) { return int32_t(ReadBE32(p)); }
void PutWord(uint8_t *p, int32_t v) { WriteBE32(p, uint32_t(v)); }

// Commands are stored as row + 1, on a row item and on all the choices of that row alike, so both
// kinds of item lead back to their row. -1 means the element is not a menu item.
long ItemRow(CElement *item)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    return data ? long(data->command) - 1 : -1;
}

} // namespace

// A menu item names its widget through its item record; the panel, its button and its dots hold
// the pointer in user data slot 0. The result is null when the element or the widget is gone.
CSSCWidget *WidgetOf(CElement *element)
{
    if (!Alive(element)) return nullptr;
    CBaseObject *object = nullptr;
    if (CMenuItemData *data = CPopUpMenu::GetItemData(element)) object = data->ownerObject;
    else object = reinterpret_cast<CBaseObject *>(element->UserData(0));
    auto *widget = static_cast<CSSCWidget *>(object);
    // The set is searched by address before the pointer is followed, so a pointer left over from a
    // destroyed widget is refused without being read.
    if (!object || !Live().count(widget) || !widget->IsValid()) return nullptr;
    return widget;
}

CSSCWidget::CSSCWidget(CResourceEnv *resources_, CElement *owner_, uint8_t) : owner(owner_), resources(resources_)
{
    Live().insert(this);
    for (auto &memory : memories)
        for (int32_t &v : memory) v = -1;
    // Every early return from here on leaves valid unset, and AddOptionRow then refuses to work.
    // The widget is already in the live set; its destructor takes it out again.
    if (!resources || !owner) return;
    CElement *made = nullptr;
    if (CResBuilder::CreateNamed(resources, "SSC Eset", made) != kNoErr || !made) return;
    made->SetUserData(0, reinterpret_cast<intptr_t>(this));
    made->SetKeyHandler(OnPanelKey);
    made->SetButtonHandler(OnPanelButton);
    CExSysCreation creation(CAppl::SpObjectsEnv(), CDynParms(0, 32, 1.0f));
    if (owner->AddDescendent(made, kPanelPriority, 0, nullptr, &creation) != kNoErr) {
        // The owner did not take the panel, so it is still ours to delete; the member is set just
        // after a successful attach.
        delete made;
        return;
    }
    panel = made;

    optionPanel = panel->FindByPathName("sscPanel");
    if (optionPanel) {
        // Slot 0 is the row menu and slot row + 1 the choice menu of that row. The row menu stays
        // open while the panel waits for a choice.
        auto *rowMenu = new (std::nothrow) CPopUpMenu(optionPanel, kMenuPriority);
        menus[0] = rowMenu;
        if (rowMenu) {
            rowMenu->fadeOnClose = 0;
            rowMenu->keepVisible = 1;
            rowMenu->SetOpen(1, 0);
        }
    }
    doitButton = dynamic_cast<CImElement *>(panel->FindByPathName("doit"));
    if (doitButton) {
        doitButton->SetUserData(0, reinterpret_cast<intptr_t>(this));
        doitButton->SetHeartbeatHandler([](CElement *, C2iVector) { return 0L; });
        doitButton->SetButtonHandler(OnDoItButton);
        doitButton->SetImOpacity(1.0f, 0);
    }
    for (int d = 0; d < kDots; ++d) {
        auto *dot = dynamic_cast<CImElement *>(panel->FindByPathName("memDot" + std::to_string(d + 1)));
        memoryDots[d] = dot;
        if (!dot) continue;
        dot->SetUserData(0, reinterpret_cast<intptr_t>(this));
        dot->SetUserData(1, d);
        dot->SetButtonHandler(OnMemoryDotClick);
        // The picture the resource gives a dot is its starting state; a picture number outside the
        // known states counts as empty.
        dotStates[d] = dot->ImageIndex();
        if (dotStates[d] < kDotEmpty || dotStates[d] > kDotCurrent) dotStates[d] = kDotEmpty;
    }
    valid = 1;
}

CSSCWidget::~CSSCWidget()
{
    valid = 0;
    // The menus go before the panel, because their elements were created under optionPanel, which
    // is part of it.
    for (CPopUpMenu *&menu : menus) {
        if (!menu) continue;
        menu->RemoveAllItems(1);
        delete menu;
        menu = nullptr;
    }
    openChoiceMenu = nullptr;
    if (Alive(panel)) {
        // A panel still attached is destroyed through its owner so that the owner drops it too; a
        // detached one is deleted directly. If the panel has already died, neither is done.
        if (Alive(owner) && panel->Parent() == owner) owner->DestroyDescendent(panel, 1);
        else delete panel;
    }
    panel = nullptr;
    Live().erase(this);
}

// ---- rows and items

long CSSCWidget::AddOptionRow(const char *rowResource, long)
{
    CPopUpMenu *rowMenu = RowMenu();
    // One slot of menus belongs to the row menu, so at most kMenus - 1 rows fit.
    if (!valid || !rowMenu || !rowResource || rowCount >= kMenus - 1) return kErrMemory;
    CIxText texts(resources, rowResource, -1);
    std::vector<std::string> entries;
    for (int32_t i = 0; texts.IsValid() && i < texts.Count(); ++i) entries.push_back(texts.Text(i));
    const long row = rowCount;
    // AddMenuItem looks up the resource name and the texts by row, so both lists must be filled
    // before the call, and both are popped again if the item cannot be made. This keeps their
    // indexes equal to the row numbers.
    rowNames_.push_back(rowResource);
    choices_.push_back(entries);

    CElement *item = AddMenuItem(rowMenu, row, 0, kRowLook, rowColour);
    if (!item) {
        rowNames_.pop_back();
        choices_.pop_back();
        return kErrNotFound;
    }
    // The new item is the last one, and its index equals its row. OptionValue and SetRowValue
    // depend on that when they fetch an item by row number.
    const long n = rowMenu->ItemCount() - 1;
    if (CImElement *hilite = HiliteOf(item)) hilite->SetImOpacity(0.0f, 0);
    rowMenu->SetItemHoverCallbacks(n, OnRowHoverEnter, OnRowHoverLeave, HitTestMenuItem, 0);
    rowMenu->SetItemChooseCallback(n, OnRowChosen, 0);
    rowMenu->SetItemCommand(n, row + 1);
    ++rowCount;

    auto *choiceMenu = new (std::nothrow) CPopUpMenu(optionPanel, kMenuPriority);
    if (!choiceMenu || !choiceMenu->IsValid()) {
        delete choiceMenu;
        return kErrMemory;
    }
    choiceMenu->fadeOnClose = 0;
    menus[row + 1] = choiceMenu;
    for (long i = 0; i < long(entries.size()); ++i) {
        CElement *choice = AddMenuItem(choiceMenu, row, i, kChoiceLook, choiceColour);
        // A choice that cannot be made is skipped without harm to the others: each item carries
        // its own entry number, so its position in the menu does not matter.
        if (!choice) continue;
        choiceMenu->SetItemCommand(choiceMenu->ItemCount() - 1, row + 1);
    }
    if (choiceMenu->ItemCount() > 0) {
        choiceMenu->SetItemHoverCallbacks(0, OnChoiceHoverEnter, OnChoiceHoverLeave, HitTestMenuItem, 1);
        choiceMenu->SetItemChooseCallback(0, OnChoiceChosen, 1);
    }
    // The row menu's element a little taller than its items, so the last row's mark is not cut.
    if (CElement *m = rowMenu->MenuElement()) {
        CiRect r = m->Location();
        r.bottom += kRowMenuExtra;
        m->SetLocation(r, 0);
    }
    return kNoErr;
}

// Row items and choice items come from the same resource, the row's own; look selects which of its
// pictures is used. Until the menu accepts the item it belongs to this method, which deletes it on
// failure.
CElement *CSSCWidget::AddMenuItem(CPopUpMenu *menu, long row, long entry, int32_t look, uint32_t colour)
{
    if (!menu || row < 0 || row >= long(rowNames_.size())) return nullptr;
    CElement *made = nullptr;
    if (CResBuilder::CreateNamed(resources, rowNames_[size_t(row)], made) != kNoErr || !made) return nullptr;
    auto *item = dynamic_cast<CImElement *>(made);
    if (!item) {
        delete made;
        return nullptr;
    }
    if (look < item->ImageCount()) item->SetImage(look, 0, 1, 1, 0);
    // The highlight follows the look: the lit row for a row item, the choice's mark for a choice item.
    if (CImElement *hilite = HiliteOf(item); hilite && look < hilite->ImageCount()) hilite->SetImage(look, 0, 1, 1, 0);
    item->SetUserData(kEntrySlot, entry);
    if (CTxElement *label = LabelOf(item)) {
        const auto &entries = choices_[size_t(row)];
        // A row without texts still gets its item, with an empty label.
        label->SetText(entry < long(entries.size()) ? entries[size_t(entry)] : std::string(), 0);
    }
    Colour(item, colour);
    if (menu->AddElementItem(item, kItemPriority + rowCount) != kNoErr) {
        delete item;
        return nullptr;
    }
    if (CElement *m = menu->MenuElement()) {
        CiRect r = m->Location();
        m->SetLocation(CiRect(menuPosition.y, menuPosition.x, menuPosition.y + r.Height(), menuPosition.x + r.Width()), 0);
    }
    const long n = menu->ItemCount() - 1;
    menu->SetItemActive(n, 1);
    menu->SetItemOwner(n, this);
    LayOutMenuItems(menu);
    return item;
}

// Stacks the live items kItemPitch apart and fits the menu's height to them. A dead or invalid
// item takes no place: with the second of three gone, the others sit at 0 and kItemPitch and the
// height is 2 * kItemPitch.
void CSSCWidget::LayOutMenuItems(CPopUpMenu *menu)
{
    CElement *m = menu ? menu->MenuElement() : nullptr;
    if (!m) return;
    int32_t k = 0;
    for (long i = 0; i < menu->ItemCount(); ++i) {
        CElement *item = menu->ItemElement(i);
        if (!Alive(item) || !item->IsValid()) continue;
        const CiRect r = item->Location();
        item->SetLocation(CiRect(kItemPitch * k, 0, kItemPitch * k + r.Height(), r.Width()), 0);
        ++k;
    }
    CiRect r = m->Location();
    // The bottom is computed afresh rather than grown, so the extra height AddOptionRow gave the
    // row menu for an earlier row does not add up.
    r.bottom = r.top + kItemPitch * k;
    m->SetLocation(r, 0);
}

// 0 is also the answer for a missing row or menu, so it cannot be told apart from the first entry.
long CSSCWidget::OptionValue(long row) const
{
    CPopUpMenu *rowMenu = RowMenu();
    if (!rowMenu || !rowMenu->MenuElement() || row < 0) return 0;
    CElement *item = rowMenu->ItemElement(row);
    return Alive(item) ? long(item->UserData(kEntrySlot)) : 0;
}

long CSSCWidget::ChoiceCount(long row) const
{
    return row >= 0 && row < long(choices_.size()) ? long(choices_[size_t(row)].size()) : 0;
}

void CSSCWidget::SetRowValue(long row, long entry)
{
    CPopUpMenu *rowMenu = RowMenu();
    CElement *item = rowMenu ? rowMenu->ItemElement(row) : nullptr;
    // Entries outside the row's texts are dropped here, which lets ClickDot and Decode pass on
    // stored values unchecked.
    if (!Alive(item) || entry < 0 || entry >= ChoiceCount(row)) return;
    item->SetUserData(kEntrySlot, entry);
    if (CTxElement *label = LabelOf(item)) label->SetText(choices_[size_t(row)][size_t(entry)], 0);
    item->Invalidated(0);
}

// ---- highlight and choosing

void CSSCWidget::Light(CElement *item, bool on)
{
    if (!Alive(item)) return;
    const bool isRow = CPopUpMenu::GetItemData(item) && CPopUpMenu::GetItemData(item)->ownerMenu == RowMenu();
    if (isRow) {
        if (CImElement *hilite = HiliteOf(item)) hilite->SetImOpacity(on ? 1.0f : 0.0f, 0);
        Colour(item, on ? rowColourLit : rowColour);
    } else {
        Colour(item, on ? choiceColourLit : choiceColour);
    }
    if (CMenuItemData *data = CPopUpMenu::GetItemData(item); data && CPopUpMenu::IsLive(data->ownerMenu)) {
        // The menu's own tracking calls the leave handler only for the item it holds as highlighted.
        if (on) data->ownerMenu->highlightedItem = item;
        else if (data->ownerMenu->highlightedItem == item) data->ownerMenu->highlightedItem = nullptr;
    }
    item->Invalidated(0);
}

long CSSCWidget::OnRowHoverEnter(CElement *item)
{
    CSSCWidget *w = WidgetOf(item);
    if (!w || item == w->highlightedRow) return 0;
    // The previous row is put out here as well as in the leave handler, so two rows are not lit
    // together if the new row's enter arrives before the old one's leave.
    if (w->highlightedRow) w->Light(w->highlightedRow, false);
    w->highlightedRow = item;
    w->Light(item, true);
    return 0;
}

long CSSCWidget::OnRowHoverLeave(CElement *item)
{
    CSSCWidget *w = WidgetOf(item);
    if (!w) return 0;
    w->Light(item, false);
    // Cleared just for the same item: a late leave from the old row must not forget the row that
    // has been entered since.
    if (w->highlightedRow == item) w->highlightedRow = nullptr;
    return 0;
}

long CSSCWidget::OnChoiceHoverEnter(CElement *item)
{
    CSSCWidget *w = WidgetOf(item);
    if (!w || item == w->highlightedChoice) return 0;
    if (w->highlightedChoice) w->Light(w->highlightedChoice, false);
    w->highlightedChoice = item;
    w->Light(item, true);
    return 0;
}

long CSSCWidget::OnChoiceHoverLeave(CElement *item)
{
    CSSCWidget *w = WidgetOf(item);
    if (!w) return 0;
    w->Light(item, false);
    if (w->highlightedChoice == item) w->highlightedChoice = nullptr;
    return 0;
}

uint8_t CSSCWidget::HitTestMenuItem(CElement *item, C2iVector local)
{
    auto *image = dynamic_cast<CImElement *>(item);
    return image && image->Image() && image->TestOpacity(local, 255) ? 1 : 0;
}

// Swaps the row menu for the row's choice menu and remembers it in openChoiceMenu, which is how a
// press on the panel knows there is something to back out of.
long CSSCWidget::OnRowChosen(CElement *item)
{
    CSSCWidget *w = WidgetOf(item);
    const long row = ItemRow(item);
    if (!w || row < 0 || row >= w->rowCount) return 0;
    CPopUpMenu *rowMenu = w->RowMenu();
    rowMenu->keepVisible = 0;
    rowMenu->SetOpen(0, 1);
    CPopUpMenu *choices = w->menus[row + 1];
    if (choices) {
        choices->keepVisible = 1;
        choices->SetOpen(1, 0);
    }
    w->openChoiceMenu = choices;
    if (w->highlightedRow) {
        w->Light(w->highlightedRow, false);
        w->highlightedRow = nullptr;
    }
    return 0;
}

long CSSCWidget::OnChoiceChosen(CElement *item)
{
    CSSCWidget *w = WidgetOf(item);
    const long row = ItemRow(item);
    if (!w || row < 0 || row >= w->rowCount) return 0;
    if (CMenuItemData *data = CPopUpMenu::GetItemData(item)) {
        data->ownerMenu->keepVisible = 0;
        data->ownerMenu->SetOpen(0, 1);
    }
    w->openChoiceMenu = nullptr;
    // The choice's entry number becomes the row's value. The memories are not touched: a dot takes
    // the rows' values just when it is clicked while empty.
    w->SetRowValue(row, long(item->UserData(kEntrySlot)));
    w->RowMenu()->keepVisible = 1;
    w->RowMenu()->SetOpen(1, 0);
    if (w->highlightedChoice) {
        w->Light(w->highlightedChoice, false);
        w->highlightedChoice = nullptr;
    }
    return 0;
}

// Backs out of a choice without changing the row's value. The row menu is reopened even when no
// choice menu was open, so the panel is left showing its rows.
void CSSCWidget::CloseChoiceMenu()
{
    if (openChoiceMenu && CPopUpMenu::IsLive(openChoiceMenu)) {
        if (highlightedChoice) {
            Light(highlightedChoice, false);
            highlightedChoice = nullptr;
        }
        openChoiceMenu->keepVisible = 0;
        openChoiceMenu->SetOpen(0, 1);
    }
    openChoiceMenu = nullptr;
    if (CPopUpMenu *rowMenu = RowMenu()) {
        rowMenu->keepVisible = 1;
        rowMenu->SetOpen(1, 0);
    }
}

// ---- the panel

bool CSSCWidget::PanelShown() const { return Alive(panel) && panel->Visible(); }

void CSSCWidget::HidePanel()
{
    if (!PanelShown()) return;
    HideWithTransition(panel, "Dissolve", kHideSeconds);
    // Done after the dissolve, so the return to the rows is not seen and the next showing starts
    // from them.
    CloseChoiceMenu();
}

long CSSCWidget::SetPanelShown(uint8_t shown)
{
    // shown is reduced to true or false first, so any nonzero value matches a visible panel and
    // nothing is replayed.
    if (!Alive(panel) || PanelShown() == (shown != 0)) return kNoErr;
    if (shown) ShowWithTransition(panel, "Dissolve", kShowSeconds);
    else HidePanel();
    return kNoErr;
}

long CSSCWidget::OnPanelButton(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSSCWidget *w = WidgetOf(element);
    if (!w) return 0;
    if (taken) *taken = element;
    // A press on the panel itself while choices are open cancels them.
    if (w->openChoiceMenu) w->CloseChoiceMenu();
    return 0;
}

long CSSCWidget::OnPanelKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CSSCWidget *w = WidgetOf(element);
    if (!w) return 0;
    // Return and Escape have the same number as key and as character (13 and 27), so one test
    // serves both messages.
    const int32_t code = key.message == kMsgKeyDown ? key.vk : key.ch;
    if (code != kVkReturn && code != kVkEscape) return 0;
    if (taken) *taken = element;
    // A key comes as its key-down and then its character: the key-down acts, the character is only taken.
    if (key.message != kMsgKeyDown) return 0;
    if (code == kVkReturn) return w->DoIt();
    w->HidePanel();
    return 0;
}

long CSSCWidget::OnDoItButton(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CSSCWidget *w = WidgetOf(button);
    if (!w) return 0;
    if (taken) *taken = button;
    if (!TrackButtonPress(button)) return 0;
    if (!Alive(w->doitButton) || !WidgetOf(button)) return 0;
    w->doitButton->SetImage(0, 0, 1, 1, 1);
    w->doitButton->SetState0(0, 0);
    return w->DoIt();
}

// Shows the button pressed, hides the panel and then calls buildCallback, whose result is
// returned; without a callback the result is kNoErr.
long CSSCWidget::DoIt()
{
    if (Alive(doitButton) && doitButton->ImageCount() > 1) doitButton->SetImage(1, 0, 1, 1, 1);
    // With the mouse still down the pressed picture stays until release. From the keyboard there
    // is no release to wait for, so it is held for 50 ms, passed as 50000 microseconds.
    if (CPlatform::ButtonDown()) {
        while (CPlatform::ButtonDown()) CAppl::WaitForInput(CAppl::kIdleMicros);
    } else {
        CTimer::SleepMicros(uint64_t(kDoItFlashMs) * 1000);
    }
    if (Alive(doitButton)) doitButton->SetImage(0, 0, 1, 1, 1);
    HidePanel();
    return buildCallback ? buildCallback(this) : kNoErr;
}

// ---- memory dots

void CSSCWidget::ShowDot(long d, int32_t state)
{
    dotStates[d] = state;
    if (CImElement *dot = memoryDots[d]; Alive(dot) && state < dot->ImageCount()) dot->SetImage(state, 0, 1, 1, 1);
}

// A plain click stores the rows in an empty dot or recalls a filled one, and makes it current.
// Click empty dot 0 with a row at 2, change the row to 3, click empty dot 1: dot 0 keeps 2 and dot
// 1 takes 3. Clicking dot 0 again brings back 2.
void CSSCWidget::ClickDot(long d, bool option)
{
    if (d < 0 || d >= kDots) return;
    if (option) {
        // Emptying changes just the state; the old values stay in the memory until the next plain
        // click on this dot overwrites them.
        ShowDot(d, kDotEmpty);
        if (currentMemory == d) currentMemory = -1;
        return;
    }
    if (currentMemory == d) return;
    if (currentMemory >= 0) ShowDot(currentMemory, kDotStored);
    if (dotStates[d] != kDotEmpty) {
        for (long row = 0; row < rowCount && row < kMemoryRows; ++row) SetRowValue(row, memories[d][row]);
    } else {
        const bool rows = RowMenu() && RowMenu()->MenuElement();
        // Places for rows that do not exist are stored as 0.
        for (long row = 0; row < kMemoryRows; ++row) memories[d][row] = rows && row < rowCount ? int32_t(OptionValue(row)) : 0;
    }
    ShowDot(d, kDotCurrent);
    currentMemory = int32_t(d);
}

long CSSCWidget::OnMemoryDotClick(CElement *dot, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    CSSCWidget *w = WidgetOf(dot);
    if (!w) return 0;
    if (taken) *taken = dot;
    const CiRect r = dot->LocalLocation();
    if (!r.Contains(local.x, local.y)) return 0;
    w->ClickDot(long(dot->UserData(1)), CPlatform::OptionDown());
    return 0;
}

// ---- the stored record

void CSSCWidget::Encode(uint8_t (&record)[kRecordBytes]) const
{
    std::memset(record, 0, sizeof record);
    uint8_t *p = record;
    for (int d = 0; d < kDots; ++d, p += 4) PutWord(p, dotStates[d]);
    for (int m = 0; m < kDots; ++m)
        for (int row = 0; row < kMemoryRows; ++row, p += 4) PutWord(p, memories[m][row]);
    PutWord(p, currentMemory);
}

// Dot states and the current memory are checked before anything is changed, so a record refused
// with kErrBadData leaves the widget as it was.
long CSSCWidget::Decode(const uint8_t (&record)[kRecordBytes])
{
    const uint8_t *p = record;
    int32_t dots[kDots];
    for (int d = 0; d < kDots; ++d, p += 4) {
        dots[d] = Word(p);
        if (dots[d] < kDotEmpty || dots[d] > kDotCurrent) return kErrBadData;
    }
    // This is the word Encode writes after the memories. The fixed offset fits while kDots * (1 +
    // kMemoryRows) is 55, as 55 * 4 = 220; changing either count moves the word.
    const int32_t current = Word(record + 220);
    if (current < -1 || current >= kDots) return kErrBadData;
    for (int m = 0; m < kDots; ++m)
        for (int row = 0; row < kMemoryRows; ++row, p += 4) memories[m][row] = Word(p);
    currentMemory = current;
    for (int d = 0; d < kDots; ++d) ShowDot(d, dots[d]);
    // With no current memory (-1) the rows keep the values they have.
    if (currentMemory >= 0)
        for (long row = 0; row < rowCount && row < kMemoryRows; ++row) SetRowValue(row, memories[currentMemory][row]);
    return kNoErr;
}

long CSSCWidget::Write(CStack &stack) const
{
    uint8_t record[kRecordBytes];
    Encode(record);
    return stack.Push(record, sizeof record);
}

long CSSCWidget::Read(CStack &stack)
{
    uint8_t record[kRecordBytes];
    if (long err = stack.Pop(record, sizeof record)) return err;
    return Decode(record);
}
