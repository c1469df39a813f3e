// Name ordering and text cutting, and the sorted name lists with their selection, letter jumps and scrolling.
#include "popupmenu_fixture.h"

#include "engine/studio/CTabCell.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CTabScrollMenu.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/NameText.h"
#include "shell/kit/ResourceHelpers.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Tests the text helpers on plain character buffers, then name lists built over a table of cells.
// The list fixture's Build fills the table, loads display names, makes the rows and opens the
// list; tests then move the selection and read back the chosen number, the row's look and the
// scroll position. Two kinds of number are in play: Highlight and Label take a position in sorted
// order, while SelectedIndex answers the number stored in the cell. The list borrows both the
// table and the resources, so it has to be destroyed before them.
TEST(NameText, CompareNoCaseOrdersLowerCasedSignedBytes)
{
    struct Case { const char *a, *b; long want; };
    const Case cases[] = {
        {"apple", "Banana", -1}, {"Banana", "apple", 1}, {"LENS", "lens", 0}, {"", "", 0},
        {"ab", "abc", -1},       {"abc", "AB", 1},       {"\xe9t\xe9", "zoom", -1},   // 128 and up sort first
        {"Lens", "Lightburst", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(CompareNoCase(c.a, c.b), c.want) << c.a << " / " << c.b;
    // Only the first 255 characters count.
    std::string x(300, 'a'), y(300, 'a');
    // Position 280 lies past the limit, so the differing letter is not seen and the two compare
    // equal.
    y[280] = 'b';
    EXPECT_EQ(CompareNoCase(x.c_str(), y.c_str()), 0);
}

TEST(NameText, TruncateAtBlankCutsAtTheLastBlank)
{
    struct Case { const char *text; long n; const char *want; };
    // Six characters of "Page Curl" are "Page C", which is cut back to "Page". Five characters of
    // "Lightburst" hold no blank, so the word is simply cut to "Light". A limit at or beyond the
    // length keeps the whole text.
    const Case cases[] = {
        {"Page Curl", 6, "Page"}, {"Page Curl", 4, "Page"}, {"Lightburst", 5, "Light"},
        {"Page Curl", 9, "Page Curl"}, {"Page Curl", 20, "Page Curl"},
        {"Page Curl", 5, "Page "},          // its fifth character is the blank: kept as it stands
        {"A B C", 0, ""},
    };
    for (const Case &c : cases) {
        char out[32];
        // Filled with letters so that a missing end mark would show in the comparison.
        std::memset(out, 'x', sizeof out);
        TruncateAtBlank(out, c.text, c.n);
        EXPECT_STREQ(out, c.want) << c.text << " " << c.n;
    }
    // n is held to 511 characters, however long the text.
    std::string big(2000, 'q');
    // Larger than the 512 bytes that 511 characters and the end mark need, so the result shows the
    // function's own limit and not the buffer's.
    std::vector<char> out(600, 'x');
    TruncateAtBlank(out.data(), big.c_str(), 5000);
    EXPECT_EQ(std::strlen(out.data()), 511u);
}

// Holds a table of cells and the list shown over it. The table stores pointers, and the fixture
// owns the cells behind them.
class NameListTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        env = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/popupmenu.dat");
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        SetPopUpMenuResources(env.get());
        table = std::make_unique<CSpoolDynTable<CTabCell *>>(CSpoolSys::Default(), 8, 8, 1.0f, nullptr, 0x3fffffff,
                                                              TabCellTableStorage);
    }
    void TearDown() override
    {
        // The list goes first because it refers to the table and the resources. The cells are
        // deleted one by one before the table, which holds just their pointers, and the resources
        // go last, after the host's elements.
        list.reset();
        for (size_t i = 0; i < table->Count(); ++i) delete (*table)[i];
        table.reset();
        SetPopUpMenuResources(nullptr);
        KitFixture::TearDown();
        env.reset();
    }
    // The cells in the order given, numbered as given; the area shows `rows` rows of 18 pixels.
    void Build(const std::vector<std::pair<const char *, int32_t>> &cells, long rows)
    {
        for (auto &[name, number] : cells) table->Append(new CTabCell(name, number));
        // Three rows give a height of 54, from 40 to 94.
        area = new CCoElement("list area", CiRect(40, 40, 40 + 18 * int32_t(rows), 240));
        room->AddDescendent(area, 10);
        list = std::make_unique<CTabScrollMenu>(area, 0, env.get(), "scroll element");
        ASSERT_TRUE(list->IsValid());
        list->names = table.get();
        // A missing file is not an error; the labels then stay as the cells' own names. Loading
        // does not reorder the table, so the sorting comes in the steps after it.
        ASSERT_EQ(list->LoadDisplayNames("no such names.dat"), 0);
        ASSERT_EQ(list->BuildItems("menuMiddleText", nullptr, nullptr, 63), 0);
        list->SetModal(1);
        list->SetOpen(1, 0);
    }
    std::string Label(long position) { return (*table)[size_t(position)]->label; }
    // Measured inside the area: 0 at the top of the list, and negative once it is scrolled down.
    int32_t ListTop() { return list->ListMenu()->MenuElement()->Location().top; }

    std::unique_ptr<CResourceEnv> env;
    std::unique_ptr<CSpoolDynTable<CTabCell *>> table;
    std::unique_ptr<CTabScrollMenu> list;
    CCoElement *area = nullptr;
};

TEST_F(NameListTest, SortedWithoutCaseAndNothingSelectedAnswersZero)
{
    Build({{"Zoom", 0}, {"blinds", 1}, {"Lightburst", 7}, {"apple", 4}, {"Lens", 3}}, 3);
    const char *want[] = {"apple", "blinds", "Lens", "Lightburst", "Zoom"};
    for (long i = 0; i < 5; ++i) EXPECT_EQ(Label(i), want[i]) << i;
    EXPECT_EQ(list->RowCount(), 5);
    // The answer 0 is also the number of the cell "Zoom", so the null element below is what tells
    // that nothing is selected.
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(list->SelectedElement(), nullptr);
    // Five rows of 18 pixels need 90, and the area has 54.
    EXPECT_TRUE(list->tallerThanArea);
    EXPECT_EQ(CompareTabCellNames(&(*table)[0], &(*table)[1]), -1);
    CTabCell empty("", 9);
    CTabCell *e = &empty;
    EXPECT_EQ(CompareTabCellNames(&e, &(*table)[4]), 0) << "an empty name compares equal to anything";
}

TEST_F(NameListTest, LettersWalkThroughTheNamesThatBeginWithThem)
{
    Build({{"Lightburst", 7}, {"Zoom", 0}, {"Lens", 3}}, 3);
    // Lens, Lightburst, Zoom. Each step: the letter typed, what it reports, the name and number selected.
    struct Step { char letter; long reported; const char *name; long number; };
    // A repeated letter moves on to the next name that begins with it and returns to the first
    // after the last, in either case of letter. With a single match, as for "z", it stays there
    // and still reports 1.
    const Step steps[] = {
        {'l', 1, "Lens", 3}, {'L', 1, "Lightburst", 7}, {'l', 1, "Lens", 3},
        {'q', 0, "Lens", 3},           // no name begins with it: nothing changes
        {'z', 1, "Zoom", 0}, {'z', 1, "Zoom", 0},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(list->JumpToLetter(s.letter), s.reported) << s.letter;
        ASSERT_NE(list->SelectedElement(), nullptr);
        EXPECT_STREQ(list->SelectedElement(), s.name) << s.letter;
        EXPECT_EQ(list->SelectedIndex(), s.number) << s.letter;
    }
    // The names themselves keep their case.
    EXPECT_EQ(Label(0), "Lens");
    EXPECT_EQ(Label(1), "Lightburst");
}

TEST_F(NameListTest, SelectionMarksOneRowAndBringsItIntoView)
{
    std::vector<std::pair<const char *, int32_t>> cells;
    const char *names[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
    // Numbers start at 100 so that a position cannot be mistaken for a cell's number: row 5 must
    // answer 105.
    for (int i = 0; i < 8; ++i) cells.push_back({names[i], 100 + i});
    Build(cells, 3);
    auto bar = [&](long i) { return static_cast<CImElement *>(list->Row(i))->ImOpacity(); };
    auto text = [&](long i) { return CPopUpMenu::GetItemData(list->Row(i))->textElement; };

    list->Highlight(5);   // below the area: its bottom meets the area's bottom
    // The bottom of row 5 lies at 108 and the area is 54 high, so the list moves up by 54.
    EXPECT_EQ(ListTop(), 3 * 18 - 6 * 18);
    EXPECT_EQ(bar(5), 1.0f);
    EXPECT_FLOAT_EQ(text(5)->ImOpacity(), 0.6f);
    // The mask drops the top byte and leaves the colour: white for the selected row's text, black
    // once it is deselected.
    EXPECT_EQ(text(5)->Image()->At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(list->SelectedIndex(), 105);

    list->Highlight(1);   // above it: scrolled to the top
    // Row 1 begins at 18, so moving the list to -18 puts that row at the top of the area.
    EXPECT_EQ(ListTop(), -18);
    EXPECT_EQ(bar(5), 0.0f);
    EXPECT_FLOAT_EQ(text(5)->ImOpacity(), 0.3f);
    EXPECT_EQ(text(5)->Image()->At(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(bar(1), 1.0f);

    list->SelectName("A8");
    EXPECT_EQ(list->SelectedIndex(), 107);
    list->SelectName("a8");   // exact names only
    EXPECT_EQ(list->SelectedIndex(), 107);
    list->Highlight(99);      // past the rows: nothing
    EXPECT_EQ(list->SelectedIndex(), 107);
    // Unlike a position past the end, -1 clears the selection, and the number falls back to 0.
    list->Highlight(-1);
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(bar(7), 0.0f);

    // Scrolling stops at both ends; snapping moves on to the next whole row.
    while (list->ScrollBy(-7)) {}
    EXPECT_EQ(ListTop(), 3 * 18 - 8 * 18);
    EXPECT_EQ(list->ScrollBy(-7), 0);
    // Moves from -90 to -85, in the middle of a row, and snapping brings it back to -90.
    list->ScrollBy(5);
    list->SnapScroll();
    EXPECT_EQ(ListTop(), 3 * 18 - 8 * 18);
    while (list->ScrollBy(7)) {}
    EXPECT_EQ(ListTop(), 0);
    list->SetRows(2);
    EXPECT_EQ(area->Location().Height(), 36);
}

TEST_F(NameListTest, DisplayNamesComeFromTheResourceFileCutAt63)
{
    auto folder = std::filesystem::temp_directory_path() / ("vorn_names_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "ornaos" / "data");
    std::string longName(80, 'w');
    std::ofstream(folder / "ornaos" / "data" / "names.dat")
        << "{\"format\": \"vorn-resources\", \"version\": 1, \"elements\": {"
           "\"fx_blinds\": {\"kind\": \"text\", \"rect\": [0, 0, 20, 100], \"text\": \"Venetian Blinds\"},"
           "\"fx_long\": {\"kind\": \"text\", \"rect\": [0, 0, 20, 100], \"text\": \"" + longName + "\"},"
           "\"fx_empty\": {\"kind\": \"text\", \"rect\": [0, 0, 20, 100], \"text\": \"\"}}}";
    CFileSp::SetApplicationFolder(folder.string());
    // Each cell's name is the key looked up in the file; "fx_none" has no entry there.
    for (const char *n : {"fx_blinds", "fx_long", "fx_empty", "fx_none"}) table->Append(new CTabCell(n, 0));
    area = new CCoElement("list area", CiRect(0, 0, 90, 200));
    room->AddDescendent(area, 10);
    list = std::make_unique<CTabScrollMenu>(area, 0, env.get(), "scroll element");
    // BuildItems is not called here, so the table keeps this order and can be checked by position.
    list->names = table.get();
    EXPECT_EQ(list->LoadDisplayNames("names.dat"), 0);
    // Restored before the checks, so that a failing one cannot leave the setting behind.
    CFileSp::SetApplicationFolder("");
    std::filesystem::remove_all(folder);
    EXPECT_STREQ((*table)[0]->label, "Venetian Blinds");
    EXPECT_EQ(std::string((*table)[1]->label), std::string(63, 'w'));
    // An empty text in the file counts as none, and the cell's name is shown instead.
    EXPECT_STREQ((*table)[2]->label, "fx_empty");
    EXPECT_STREQ((*table)[3]->label, "fx_none");
    // Only the label takes the display text; the name stays usable as a key.
    EXPECT_STREQ((*table)[0]->name, "fx_blinds");
}

TEST_F(NameListTest, FitTextToWidthReportsTheCharactersKept)
{
    std::unique_ptr<CTxElement> tpl(NewTextElementFromRes("menuMiddleText", env.get()));
    ASSERT_NE(tpl, nullptr);
    char out[64];
    EXPECT_EQ(FitTextToWidth(tpl.get(), out, "Page Curl", 1000, sizeof out), 9);
    EXPECT_STREQ(out, "Page Curl");
    // Too narrow for the whole: cut back at the blank, and the count is what was kept.
    CiRect page = tpl->TxStyle()->Bounds("Page");
    // The same sum as for a drawn label: the bounds plus the left offset. Two spare pixels let
    // "Page" fit without making room for the next word.
    long pageWidth = page.right - page.left + long(tpl->TxOrigin().x);
    long kept = FitTextToWidth(tpl.get(), out, "Page Curl Wide", pageWidth + 2, sizeof out);
    EXPECT_STREQ(out, "Page");
    // The count leaves out the blank and the end mark.
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(FitTextToWidth(tpl.get(), out, "Lightburst", 0, sizeof out), 0);
    EXPECT_STREQ(out, "");
    // A destination smaller than the text is never overrun.
    char tiny[5];
    // The width would take all ten letters, so here the buffer sets the limit: five bytes hold
    // four characters and the end mark.
    EXPECT_LE(FitTextToWidth(tpl.get(), tiny, "Lightburst", 1000, sizeof tiny), 4);
    EXPECT_LE(std::strlen(tiny), 4u);
}

} // namespace
