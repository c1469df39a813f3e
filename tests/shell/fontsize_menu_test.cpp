// The font size menu: preset numbers, the knob on the logarithmic and the linear scale, the marks under
// the pointer, the live preview on the screen, and drags that enter the slider row or start on it.
#include "popupmenu_fixture.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/CFontSizeMenu.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The tests compare Screen() with the low 24 bits of these two colours, so the colours must differ
// in red, green or blue and not in alpha alone.
constexpr uint32_t kPageGrey = 0xFF707070u;
constexpr uint32_t kOutline = 0xFFFF0000u;
// Its spans, 10 to 30 and 20 to 60, lie inside the 200 by 100 page picture, since Outline writes
// its pixels through At at these coordinates.
const CiRect kOutlineRect(10, 20, 30, 60);

// Stands for the text effects dialog: every collect draws one red outline into the page picture.
struct FakeOwner : CFontSizeOwner {
    // Both elements are made and placed in the room by the fixture's SetUp, which sets these
    // pointers before a menu exists.
    CImElement *page = nullptr, *clean = nullptr;
    // Previews and applied values share this log in the order they arrive. A test can therefore
    // take the last entry as the applied value and the count as proof that nothing else was asked
    // for.
    std::vector<std::string> calls;
    // Counted apart from the log, so putting the page back never changes calls.size().
    int restores = 0;

    long Outline(CDynTable<CiRect> &table, const std::string &what)
    {
        // The request is logged before drawing, so each preview leaves exactly one entry.
        calls.push_back(what);
        CImage &im = *page->Image();
        const CiRect &r = kOutlineRect;
        // Right and bottom are exclusive, hence the - 1. Each chained assignment paints two
        // opposite sides in one pass.
        for (int32_t x = r.left; x < r.right; ++x) im.At(x, r.top) = im.At(x, r.bottom - 1) = kOutline;
        for (int32_t y = r.top; y < r.bottom; ++y) im.At(r.left, y) = im.At(r.right - 1, y) = kOutline;
        // The table is how the caller learns which part of the page picture was drawn on.
        table.Append(r);
        return 0;
    }
    // Turns a fraction into whole hundredths, rounded to the nearest, so that float noise can't
    // change the logged text: 0.11 becomes "11".
    static std::string F(float v) { return std::to_string(int(v * 100.0f + 0.5f)); }
    long RestoreMenuSnapshot() override { ++restores; return 0; }
    // The three collect methods differ only in the text they log. The trailing flag of the scaled
    // and resized ones is logged too, because it tells a size preview ("resized 11 0") from a line
    // spacing preview ("resized 11 1").
    long CollectScaledOutlines(CDynTable<CiRect> &t, float s, uint8_t h) override
    {
        return Outline(t, "scaled " + F(s) + " " + std::to_string(h));
    }
    long CollectResizedOutlines(CDynTable<CiRect> &t, long v, uint8_t l) override
    {
        return Outline(t, "resized " + std::to_string(v) + " " + std::to_string(l));
    }
    long CollectSpacedOutlines(CDynTable<CiRect> &t, float x) override { return Outline(t, "spaced " + F(x)); }
    // The setters change nothing on the page. They log the number they were given under a word of
    // their own, so a test sees both which setter ran and with what value.
    long SetFontSize(unsigned long n) override { calls.push_back("size " + std::to_string(n)); return 0; }
    long ScaleFontSizes(float p) override { calls.push_back("scale " + std::to_string(int(p))); return 0; }
    long SetLetterSpacing(unsigned long p) override { calls.push_back("letter " + std::to_string(p)); return 0; }
    long SetLineSpacing(unsigned long p) override { calls.push_back("line " + std::to_string(p)); return 0; }
    long SetShadow(unsigned long p) override { calls.push_back("shadow " + std::to_string(p)); return 0; }
    CImElement *PageElement() override { return page; }
    CImElement *PreviewSourceElement() override { return clean; }
};

// Holds what a menu needs to run: data files in a folder of its own, a page with a hidden clean
// twin, and the fake owner. Menus are made through Make, shown through Open and driven with Move
// or with Script.
class FontSizeMenuTest : public KitFixture {
protected:
    void SetUp() override
    {
        // The base must run first, because the elements below are added to its room.
        KitFixture::SetUp();
        // The process number and the test name keep tests that run at the same time out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("vorn_fontmenu_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process number would make creating the
        // symlink fail.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string data = std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data";
        // Env writes its data files into dir, so the art folder is linked in beside them.
        std::filesystem::create_directory_symlink(data + "/menuart", dir / "menuart");
        std::ifstream in(data + "/popupmenu.dat");
        doc = nlohmann::json::parse(in);
        // Covers each sort of entry: plain numbers, two texts without a number, an empty string
        // that becomes the separator, and a number after the separator.
        doc["stringSets"]["Test Sizes"] = {"10", "11", "12", "13", "14", "big", "%%", "", "20"};
        env = Env(doc, "popupmenu.dat");

        page = new CImElement("page", CiRect(100, 100, 200, 300));
        page->SetImage(Picture(200, 100), 0, 1, 1, 1, 0);
        room->AddDescendent(page, 10);
        clean = new CImElement("clean", CiRect(0, 0, 100, 200));
        clean->SetImage(Picture(200, 100), 0, 1, 1, 1, 0);
        clean->Hide(0);
        room->AddDescendent(clean, 11);
        owner.page = page;
        owner.clean = clean;
        Beat();
    }
    void TearDown() override
    {
        // The order matters. The menus hold plain pointers to the environments, the room and the
        // owner, so they go first, and the environments go only after the base has taken its part
        // down.
        menus.clear();
        KitFixture::TearDown();
        envs.clear();
        // remove_all deletes the menuart link itself and doesn't follow it, so the source data
        // stays.
        std::filesystem::remove_all(dir);
    }
    static CImage *Picture(int32_t w, int32_t h)
    {
        auto *im = new CImage(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) im->At(x, y) = kPageGrey;
        return im;
    }
    // Writes the JSON to a file and loads it from there, so later changes to the document don't
    // reach an environment already made. Each variant needs its own file name. The fixture keeps
    // ownership and the pointer is good until TearDown.
    CResourceEnv *Env(const nlohmann::json &d, const std::string &name)
    {
        std::ofstream(dir / name) << d.dump();
        envs.push_back(std::make_unique<CResourceEnv>((dir / name).string()));
        EXPECT_TRUE(envs.back()->IsValid()) << envs.back()->Problem();
        return envs.back().get();
    }
    // A null environment means the one made in SetUp. The menu comes back unchecked, because some
    // tests want an invalid one; the others must assert IsValid before using it. The fixture owns
    // the menu until TearDown.
    CFontSizeMenu *Make(long kind, const char *set = "Test Sizes", uint8_t log = 1, long max = 150,
                        CResourceEnv *e = nullptr)
    {
        menus.push_back(std::make_unique<CFontSizeMenu>(kind, e ? e : env, room, set, &owner, 0x1000, log, max));
        return menus.back().get();
    }
    void Open(CFontSizeMenu *m)
    {
        // The menu is placed before it is opened, and the beat lets the program take up the change
        // before the pointer moves.
        m->ShowAt(420, 40, 1, 0);
        m->SetOpen(1, 0);
        Beat();
    }
    // Gives a desktop point at half the row's height and dx pixels from its left edge.
    C2iVector RowPoint(CFontSizeMenu *m, long n, int32_t dx = 30)
    {
        CElement *row = m->ItemElement(n);
        return row->LocalToKelvoDesktop(C2iVector{dx, row->Location().Height() / 2});
    }
    // A desktop point over the slider at the knob position x.
    C2iVector SliderPoint(CFontSizeMenu *m, int32_t x)
    {
        // A knob position is the knob's left edge, while the pointer holds the knob by its middle.
        // Adding half the knob's width makes a press at SliderPoint(m, 10) stand for a knob whose
        // left edge is at 10.
        const int32_t half = m->Knob()->Location().Width() / 2;
        return m->Slider()->LocalToKelvoDesktop(C2iVector{x + half, m->Slider()->Location().Height() / 2});
    }
    static uint32_t Rgb(CElement *row)
    {
        CImElement *text = CPopUpMenu::GetItemData(row)->textElement;
        // The mask drops the alpha byte, so only the text's colour is compared; how strongly it
        // shows is read separately by Opacity.
        return text->Image()->At(0, 0) & 0xFFFFFF;
    }
    static float Opacity(CElement *row) { return CPopUpMenu::GetItemData(row)->textElement->ImOpacity(); }
    // Plays pointer input from a script file and returns when the script is done. The assertions
    // here leave only this helper and not the calling test, which goes on with its own checks.
    void Script(const std::string &text)
    {
        const std::string path = (dir / "input.vs").string();
        std::ofstream(path) << text << "\n";
        std::string error;
        ASSERT_EQ(Off().LoadScript(path, error), 0) << error;
        // The limit of 2000 beats turns a script that never ends into a failure instead of a hang.
        for (int i = 0; i < 2000 && !Off().ScriptDone(); ++i) Beat(1);
        ASSERT_TRUE(Off().ScriptDone());
    }
    static std::string At(C2iVector p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    std::filesystem::path dir;
    nlohmann::json doc;
    std::vector<std::unique_ptr<CResourceEnv>> envs;
    CResourceEnv *env = nullptr;
    CImElement *page = nullptr, *clean = nullptr;
    // Make hands out the address of this member, which is why TearDown clears the menus while it
    // is still alive.
    FakeOwner owner;
    std::vector<std::unique_ptr<CFontSizeMenu>> menus;
};

TEST_F(FontSizeMenuTest, PresetsTakeTheirNumberFromTheTextOrTheRowBefore)
{
    CFontSizeMenu *m = Make(CFontSizeMenu::kSize);
    ASSERT_TRUE(m->IsValid());
    // Rows: nine entries, the separator, the percent row, the slider row and the bottom.
    ASSERT_EQ(m->ItemCount(), 13);
    // "big" and "%%" have no number and take 14 from the row before. The separator has 0, "20" is
    // read from its own text, and the last four rows, which the menu adds itself, have 0.
    const long want[] = {10, 11, 12, 13, 14, 14, 14, 0, 20, 0, 0, 0, 0};
    for (long i = 0; i < 13; ++i) EXPECT_EQ(CFontSizeMenu::RowNumber(m->ItemElement(i)), want[i]) << i;
    EXPECT_EQ(m->PercentRow(), 10);
    EXPECT_EQ(m->SliderRow(), m->ItemElement(11));
    EXPECT_GE(m->MenuElement()->Location().Width(), m->Slider()->Location().Width() + 38);

    // A first preset without a number stands for 0.
    doc["stringSets"]["Words"] = {"big", "12"};
    // The new string set is only in the JSON, so it needs a fresh environment; the one from SetUp
    // was loaded before the change.
    CFontSizeMenu *words = Make(CFontSizeMenu::kSize, "Words", 1, 150, Env(doc, "words.dat"));
    ASSERT_TRUE(words->IsValid());
    EXPECT_EQ(CFontSizeMenu::RowNumber(words->ItemElement(0)), 0);
    EXPECT_EQ(CFontSizeMenu::RowNumber(words->ItemElement(1)), 12);
}

TEST_F(FontSizeMenuTest, AMenuThatCannotBeMadeWholeIsInvalid)
{
    EXPECT_FALSE(Make(CFontSizeMenu::kSize, "No Such Strings")->IsValid());
    // A slider no wider than its knob has no travel.
    nlohmann::json narrow = doc;
    // The changes are made on copies of the document, so the narrow slider and the missing knob
    // can't mix with each other.
    narrow["elements"]["font slider"]["rect"] = {0, 0, 12, 8};
    CFontSizeMenu *m = Make(CFontSizeMenu::kSize, "Test Sizes", 1, 150, Env(narrow, "narrow.dat"));
    EXPECT_FALSE(m->IsValid());
    nlohmann::json noKnob = doc;
    noKnob["elements"].erase("font button");
    EXPECT_FALSE(Make(CFontSizeMenu::kShadow, "Test Sizes", 0, 100, Env(noKnob, "noknob.dat"))->IsValid());
}

TEST_F(FontSizeMenuTest, SetPercentPlacesTheKnobAndWritesTheLabel)
{
    CFontSizeMenu *logMenu = Make(CFontSizeMenu::kLetterSpacing);
    CFontSizeMenu *linear = Make(CFontSizeMenu::kShadow, "Test Sizes", 0, 100);
    ASSERT_TRUE(logMenu->IsValid());
    ASSERT_TRUE(linear->IsValid());
    // Taken from the logarithmic menu and used for the linear cases as well, which holds because
    // both menus are built from the same slider and knob.
    const int32_t travel = logMenu->Travel();
    ASSERT_GT(travel, 40);
    const int32_t centre = travel / 2;
    // lo and hi are inclusive bounds for the knob's left edge. They are equal where the place must
    // be exact and leave room for rounding elsewhere.
    struct Case { CFontSizeMenu *menu; unsigned long percent; int32_t lo, hi; const char *label; };
    // On the logarithmic scale each doubling moves the knob a quarter of the travel from the
    // centre: 200 is one quarter to the right, 50 one to the left, and 400 and 25 are the ends.
    // Percents beyond the ends stop the knob but stay in the label, as with "1000%" and "24%". The
    // linear scale limits the number itself, so 150 reads "100%".
    const Case cases[] = {
        {logMenu, 100, centre, centre, "100%"},
        {logMenu, 50, centre - travel / 4 - 1, centre - travel / 4 + 1, "50%"},
        {logMenu, 200, centre + travel / 4 - 1, centre + travel / 4 + 1, "200%"},
        {logMenu, 1000, travel, travel, "1000%"},
        {logMenu, 400, travel - 1, travel, "400%"},
        {logMenu, 24, 0, 0, "24%"},
        {logMenu, 1, 0, 0, "1%"},
        {logMenu, 0, 0, 0, "0%"},
        {linear, 150, travel, travel, "100%"},
        {linear, 100, travel, travel, "100%"},
        {linear, 50, travel / 2, travel / 2, "50%"},
        {linear, 0, 0, 0, "0%"},
    };
    for (const Case &c : cases) {
        c.menu->SetPercent(c.percent);
        const int32_t x = c.menu->Knob()->Location().left;
        EXPECT_GE(x, c.lo) << c.percent;
        EXPECT_LE(x, c.hi) << c.percent;
        EXPECT_EQ(c.menu->percentLabel, c.label) << c.percent;
    }
    // The logarithmic scale at its ends and centre, as a release reads it.
    EXPECT_EQ(logMenu->KnobValue(centre), 100);
    EXPECT_EQ(logMenu->KnobValue(0), 25);
    EXPECT_EQ(linear->KnobValue(travel), 100);
}

TEST_F(FontSizeMenuTest, MarkedPresetsStayBlackUnderThePointerAndOthersLight)
{
    CFontSizeMenu *m = Make(CFontSizeMenu::kSize);
    ASSERT_TRUE(m->IsValid());
    Open(m);
    m->MarkCurrentSize(12);
    for (long i = 0; i < 9; ++i) {
        if (i == 7) continue;   // the separator has no text
        // With 12 current, the rows for 11, 12 and 13 are marked. The row for 10 and the rows that
        // count as 14 are two away and are not.
        const bool marked = i >= 1 && i <= 3;
        // At rest all presets are black, so a mark shows by its opacity alone.
        EXPECT_EQ(Rgb(m->ItemElement(i)), 0u) << i;
        EXPECT_FLOAT_EQ(Opacity(m->ItemElement(i)), marked ? 0.6f : 0.3f) << i;
    }
    // Under the pointer: a marked preset keeps its look, another one lights white.
    struct Case { long row; uint32_t rgb; };
    // The order of the rows matters for the checks after the loop: rows 3 and 0 have been left by
    // then, while the pointer still rests on row 4 when the menu closes.
    for (const Case &c : {Case{2, 0x000000u}, Case{3, 0x000000u}, Case{0, 0xFFFFFFu}, Case{4, 0xFFFFFFu}}) {
        const C2iVector p = RowPoint(m, c.row);
        Move(p.x, p.y);
        EXPECT_EQ(m->highlightedItem, m->ItemElement(c.row)) << c.row;
        EXPECT_EQ(Rgb(m->ItemElement(c.row)), c.rgb) << c.row;
        EXPECT_FLOAT_EQ(Opacity(m->ItemElement(c.row)), 0.6f) << c.row;
    }
    // Left, each goes back to its own look.
    EXPECT_EQ(Rgb(m->ItemElement(0)), 0u);
    EXPECT_FLOAT_EQ(Opacity(m->ItemElement(0)), 0.3f);
    EXPECT_FLOAT_EQ(Opacity(m->ItemElement(3)), 0.6f);
    // Closing keeps the marks.
    m->SetOpen(0, 1);
    // Row 4 was lit at 0.6 when the menu closed, so 0.3 here shows that closing put the light out.
    EXPECT_FLOAT_EQ(Opacity(m->ItemElement(4)), 0.3f);
    EXPECT_FLOAT_EQ(Opacity(m->ItemElement(2)), 0.6f);
}

TEST_F(FontSizeMenuTest, HoveringAPresetShowsItsOutlinesOnTheScreenAndLeavesThePageClean)
{
    // A null call means that no preview may be asked for.
    struct Case { long kind; const char *call; };
    // Row 1 is the preset 11. The size and line spacing menus pass it on as 11, with the flag 0 or
    // 1. Letter spacing passes the fraction 0.11, which F logs as 11.
    const Case cases[] = {
        {CFontSizeMenu::kSize, "resized 11 0"},
        {CFontSizeMenu::kLetterSpacing, "spaced 11"},
        {CFontSizeMenu::kLineSpacing, "resized 11 1"},
        {CFontSizeMenu::kShadow, nullptr},
    };
    // A point on one side of the outline, five pixels in from the corner, turned into desktop
    // coordinates for reading the screen.
    const C2iVector edge = page->LocalToKelvoDesktop(C2iVector{kOutlineRect.left + 5, kOutlineRect.top});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        CFontSizeMenu *m = Make(c.kind);
        ASSERT_TRUE(m->IsValid());
        // The page is drawn anew and checked to be grey, so an outline shown for an earlier case
        // can't count for this one.
        page->Invalidated(1);
        ASSERT_EQ(Screen(edge.x, edge.y), kPageGrey & 0xFFFFFF);
        // All cases share one owner, so its log has to start empty for the count below.
        owner.calls.clear();
        Open(m);
        const C2iVector p = RowPoint(m, 1);
        Move(p.x, p.y);
        Move(p.x + 1, p.y);   // resting on the row previews once
        if (!c.call) {
            EXPECT_TRUE(owner.calls.empty()) << "the shadow menu has no preview";
            EXPECT_EQ(Screen(edge.x, edge.y), kPageGrey & 0xFFFFFF);
        } else {
            ASSERT_EQ(owner.calls.size(), 1u);
            EXPECT_EQ(owner.calls[0], c.call);
            EXPECT_EQ(Screen(edge.x, edge.y), kOutline & 0xFFFFFF) << "shown at once";
            // Outline painted into this very picture, yet it must be grey while the screen shows
            // red. The menu therefore has to bring the outline to the screen and then restore the
            // picture. Two places are checked, one on a side and the opposite corner.
            EXPECT_EQ(page->Image()->At(kOutlineRect.left + 5, kOutlineRect.top), kPageGrey) << "page clean again";
            EXPECT_EQ(page->Image()->At(kOutlineRect.right - 1, kOutlineRect.bottom - 1), kPageGrey);
        }
        m->SetOpen(0, 1);
    }
}

TEST_F(FontSizeMenuTest, EnteringTheSliderRowPutsOutTheLitPreset)
{
    CFontSizeMenu *m = Make(CFontSizeMenu::kSize);
    ASSERT_TRUE(m->IsValid());
    Open(m);
    const C2iVector p = RowPoint(m, 0);
    Move(p.x, p.y);
    ASSERT_EQ(Rgb(m->ItemElement(0)), 0xFFFFFFu);
    // Row 11 is the slider row. The point lies four pixels from its left edge, well away from the
    // knob in the middle, so a knob that followed the bare pointer would show.
    const C2iVector s = RowPoint(m, 11, 4);
    Move(s.x, s.y);
    EXPECT_EQ(m->highlightedItem, m->SliderRow());
    EXPECT_EQ(Rgb(m->ItemElement(0)), 0u);
    EXPECT_FLOAT_EQ(Opacity(m->ItemElement(0)), 0.3f);
    // SetPercent was never called here, so half the travel is also where a new menu puts its knob.
    EXPECT_EQ(m->Knob()->Location().left, m->Travel() / 2) << "no button held: the knob stays";
}

TEST_F(FontSizeMenuTest, ADragEnteringTheRowFollowsOnlyInsideIt)
{
    CFontSizeMenu *m = Make(CFontSizeMenu::kLetterSpacing);
    ASSERT_TRUE(m->IsValid());
    Open(m);
    m->SetPercent(100);
    const int32_t travel = m->Travel();
    // The press starts off the menu, so the drag enters the slider row with the button already
    // held.
    const C2iVector outside{20, 560};
    const C2iVector inRow = SliderPoint(m, travel / 2);
    const C2iVector further = SliderPoint(m, travel / 2 + 20);
    // Only the x of this point is used. With a y three pixels under the row it becomes the step
    // that leaves the row.
    const C2iVector below = SliderPoint(m, 10);
    const int32_t rowBottom = m->SliderRow()->LocalToKelvoDesktop(m->SliderRow()->LocalLocation()).bottom;
    // The drag goes to the middle, 20 further right, then out below the row at knob position 10,
    // and last 60 to the right and 30 below the row. The waits let each step be handled before the
    // next one.
    Script("press " + At(outside) + "\nwait 30\nmove " + At(inRow) + "\nwait 30\nmove " + At(further) +
           "\nwait 30\nmove " + std::to_string(below.x) + " " + std::to_string(rowBottom + 3) + "\nwait 30\nmove " +
           std::to_string(below.x + 60) + " " + std::to_string(rowBottom + 30) + "\nwait 30");
    // The step that left the row was still carried out; after it the knob stays.
    EXPECT_EQ(m->Knob()->Location().left, 10);
    EXPECT_EQ(m->labelledKnobPosition, 10);
    const std::string inside = "spaced " + FakeOwner::F(m->LogPercent(travel / 2 + 20) * 0.01f);
    // Searched for and not compared with the last entry, because other positions of the drag are
    // previewed as well.
    EXPECT_NE(std::find(owner.calls.begin(), owner.calls.end(), inside), owner.calls.end()) << "previewed in the row";
    // The script ends with the button still down, so it is released here before the fixture is
    // taken down.
    Off().InjectButton(below.x + 60, rowBottom + 30, 1, false);
    Beat(5);
}

TEST_F(FontSizeMenuTest, APressOnTheSliderFollowsAnywhereThenSetsAndCloses)
{
    nlohmann::json odd = doc;
    // The width of 121 gives an odd travel, while the slider of the standard data gives an even
    // one; both are checked in the loop.
    odd["elements"]["font slider"]["rect"] = {0, 0, 12, 121};
    CResourceEnv *oddEnv = Env(odd, "odd.dat");
    struct Case { long kind; CResourceEnv *env; bool right; const char *label; const char *call; };
    // The label and the applied value must agree at both ends. The left end gives 25 for each
    // kind. The right end gives 399 with an even travel and 400 with an odd one. In the size menu
    // the slider scales the sizes and doesn't set one, hence "scale 25".
    const Case cases[] = {
        {CFontSizeMenu::kLetterSpacing, nullptr, false, "25%", "letter 25"},
        {CFontSizeMenu::kLineSpacing, nullptr, false, "25%", "line 25"},
        {CFontSizeMenu::kSize, nullptr, false, "25%", "scale 25"},
        {CFontSizeMenu::kLetterSpacing, nullptr, true, "399%", "letter 399"},   // even travel
        {CFontSizeMenu::kLetterSpacing, oddEnv, true, "400%", "letter 400"},    // odd travel
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        CFontSizeMenu *m = Make(c.kind, "Test Sizes", 1, 150, c.env);
        ASSERT_TRUE(m->IsValid());
        EXPECT_EQ(m->Travel() % 2, c.env ? 1 : 0);
        Open(m);
        m->SetPercent(100);
        owner.calls.clear();
        const C2iVector start = SliderPoint(m, m->Travel() / 2);
        // The pointer goes 400 pixels to the side and 90 down, far off the row, so the knob must
        // keep following and stop at the end of its travel.
        const int32_t farX = c.right ? start.x + 400 : start.x - 400;
        Script("press " + At(start) + "\nwait 20\nmove " + std::to_string(farX) + " " + std::to_string(start.y + 90) +
               "\nwait 20\nrelease " + std::to_string(farX) + " " + std::to_string(start.y + 90) + "\nwait 10");
        EXPECT_EQ(m->Knob()->Location().left, c.right ? m->Travel() : 0);
        EXPECT_EQ(m->percentLabel, c.label);
        ASSERT_FALSE(owner.calls.empty());
        // The drag logs previews first, so only the last entry is the value set by the release.
        EXPECT_EQ(owner.calls.back(), c.call);
        EXPECT_FALSE(m->MenuElement()->Visible()) << "chosen and closed";
    }
}

TEST_F(FontSizeMenuTest, TheLinearLabelFollowsTheKnobAndNothingIsPreviewed)
{
    CFontSizeMenu *m = Make(CFontSizeMenu::kShadow, "Test Sizes", 0, 100);
    ASSERT_TRUE(m->IsValid());
    Open(m);
    // Starting at 50 makes sure that the final "100%" comes from the drag.
    m->SetPercent(50);
    owner.calls.clear();
    const C2iVector start = SliderPoint(m, m->Travel() / 2);
    Script("press " + At(start) + "\nwait 20\nmove " + std::to_string(start.x + 400) + " " + std::to_string(start.y) +
           "\nwait 20\nrelease " + std::to_string(start.x + 400) + " " + std::to_string(start.y) + "\nwait 10");
    EXPECT_EQ(m->percentLabel, "100%") << "the label shows what the release applies";
    // The one entry is the release itself; a preview during the move would make it two.
    ASSERT_EQ(owner.calls.size(), 1u) << "no outlines for the shadow";
    EXPECT_EQ(owner.calls[0], "shadow 100");
}

TEST_F(FontSizeMenuTest, ClosingByTrackingPutsThePageBack)
{
    CFontSizeMenu *m = Make(CFontSizeMenu::kSize);
    ASSERT_TRUE(m->IsValid());
    Open(m);
    const C2iVector p = RowPoint(m, 0);
    // Lighting a preset starts a preview, so there is something to put back when the menu closes.
    Move(p.x, p.y);
    Move(10, 500);
    // Nothing is clicked: the menu has to close by itself once the pointer is away. The limit of
    // 40 beats keeps a menu that stays open from hanging the test.
    for (int i = 0; i < 40 && m->MenuElement()->Visible(); ++i) Beat(100);
    EXPECT_FALSE(m->MenuElement()->Visible());
    // Exactly one restore is expected for the whole visit, not one for each move.
    EXPECT_EQ(owner.restores, 1);
}

} // namespace
