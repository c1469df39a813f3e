// The show builder's panel in the in room: six option rows, each opening a menu of its choices, five
// memory dots that keep sets of choices, and the "doit" button (or Enter) that hides the panel and builds.
//
// Stored record, 288 bytes, every number a signed 32-bit big-endian word: the states of dots 1 to 5, the
// five memories (ten row values each, memory 0 and row 0 first), the current memory (-1 to 4), 64 zero
// bytes. A dot's state is the picture it shows: 0 empty, 1 holds a memory, 2 holds the current memory.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CElement;
class CImElement;
class CPopUpMenu;
class CResourceEnv;
class CStack;

class CSSCWidget : public CBaseObject {
public:
    static constexpr int kDots = 5;
    static constexpr int kMemoryRows = 10;
    static constexpr int kMenus = 10;
    static constexpr size_t kRecordBytes = 288;
    static constexpr int32_t kItemPitch = 35;
    enum : int32_t { kDotEmpty = 0, kDotStored = 1, kDotCurrent = 2 };
    enum : int32_t { kRowLook = 0, kChoiceLook = 1 };
    using BuildCallback = long (*)(CSSCWidget *widget);

    // The panel "SSC Eset" of the resources under owner; without either the widget stays invalid.
    CSSCWidget(CResourceEnv *resources, CElement *owner, uint8_t unused);
    ~CSSCWidget() override;
    CSSCWidget(const CSSCWidget &) = delete;
    CSSCWidget &operator=(const CSSCWidget &) = delete;

    // A row from the named resource: an image element of two looks (row, choice) with a "label" text and
    // a "hilite" mark, whose choices are the string set of the same name. 0; 9 when the row's choice menu
    // cannot be made (the row stays, without choices), 14 without such a resource.
    long AddOptionRow(const char *rowResource, long unused);
    // The entry row `row` shows; 0 without such a row.
    long OptionValue(long row) const;
    long RowCount() const { return rowCount; }
    long ChoiceCount(long row) const;
    // Shows the entry of the row (re-rendered); an entry the row does not have changes nothing.
    void SetRowValue(long row, long entry);

    // Nothing when the panel is already so; hiding also closes an open choice menu. 0.
    long SetPanelShown(uint8_t shown);
    bool PanelShown() const;
    // The row menu back in place of an open choice menu.
    void CloseChoiceMenu();

    // 0, or the push's code.
    long Write(CStack &stack) const;
    // 0; the pop's code; 2 for a record with a current memory outside -1 .. 4 or a dot state outside
    // 0 .. 2, of which nothing is applied.
    long Read(CStack &stack);
    void Encode(uint8_t (&record)[kRecordBytes]) const;
    long Decode(const uint8_t (&record)[kRecordBytes]);

    // A press on dot d (0 .. 4), with or without Option.
    void ClickDot(long d, bool option);
    int32_t DotState(long d) const { return d >= 0 && d < kDots ? dotStates[d] : -1; }

    // The doit button's feedback, the panel hidden, then the build callback. Its result, or 0.
    long DoIt();

    // Element handlers.
    static long OnPanelButton(CElement *panel, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnPanelKey(CElement *panel, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
    static long OnDoItButton(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnMemoryDotClick(CElement *dot, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnRowHoverEnter(CElement *item);
    static long OnRowHoverLeave(CElement *item);
    static long OnChoiceHoverEnter(CElement *item);
    static long OnChoiceHoverLeave(CElement *item);
    static long OnRowChosen(CElement *item);
    static long OnChoiceChosen(CElement *item);
    static uint8_t HitTestMenuItem(CElement *item, C2iVector local);

    CElement *owner = nullptr;
    CImElement *doitButton = nullptr;
    CImElement *memoryDots[kDots] = {};
    uint8_t builtFlag = 0;
    CElement *panel = nullptr;
    CElement *highlightedRow = nullptr;
    CElement *highlightedChoice = nullptr;
    CElement *optionPanel = nullptr;
    CPopUpMenu *menus[kMenus] = {};
    CPopUpMenu *openChoiceMenu = nullptr;
    int32_t rowCount = 0;
    C2iVector menuPosition{0, 0};
    CResourceEnv *resources = nullptr;
    BuildCallback buildCallback = nullptr;
    uint32_t rowColour = 0x333333;
    uint32_t rowColourLit = 0xD9D9D9;
    uint32_t choiceColour = 0x808080;
    uint32_t choiceColourLit = 0xD9D9D9;
    int32_t currentMemory = -1;
    int32_t memories[kDots][kMemoryRows];
    int32_t dotStates[kDots] = {};

private:
    CPopUpMenu *RowMenu() const { return menus[0]; }
    CElement *AddMenuItem(CPopUpMenu *menu, long row, long entry, int32_t look, uint32_t colour);
    void LayOutMenuItems(CPopUpMenu *menu);
    void ShowDot(long d, int32_t state);
    void HidePanel();
    void Light(CElement *item, bool on);

    // The choices of each row, from its string set.
    std::vector<std::string> rowNames_;
    std::vector<std::vector<std::string>> choices_;
};

// The widget an element of the panel serves (user data 0 of the panel, the dots and the doit button;
// the item's owner for menu items), when it is alive and valid.
CSSCWidget *WidgetOf(CElement *element);
