// The text effects dialog's palette of backgrounds and templates: opening and closing panes by tab and
// button, hovering, picking a background or a template (with or without its background), and missing
// or broken files.
#include "textfx_fixture.h"

#include "effects/CDirectoryPalette.h"
#include "shell/kit/AppString.h"

namespace {

// Works the palette inside an open text effects dialog and checks what reaches the page. SetUp
// opens the dialog and borrows its palette, then clears the recorded messages so that later counts
// start from zero. Tests open a pane with one of the dialog's two buttons, then light a cell
// through Pick, which changes the shadows' opacity and presses the select layer directly. The
// button has to come first, since the select layer and its list of names belong to the pane it
// opens. Results are read from the palette, the page's links, the visible texts and the recorded
// notifications.
class Palette : public TextFxFixture {
protected:
    void SetUp() override
    {
        TextFxFixture::SetUp();
        Current(0);
        ASSERT_EQ(Open(), 0);
        p = dialog->palette;
        ASSERT_NE(p, nullptr);
        CAppl::ClearSaid();
    }
    void Backgrounds() { Click(dialog->backgroundsButton); }
    void Templates() { Click(dialog->templatesButton); }
    // Lights cell i as the pointer over it would, and presses the select layer.
    long Pick(int i)
    {
        // A lit cell is one whose shadow is fully transparent. Every other shadow is set opaque,
        // so exactly one cell can be lit, and an index of -1 lights none.
        for (int k = 0; k < CDirectoryPalette::kCells; ++k) p->shadows[k]->SetImOpacity(k == i ? 0.0f : 1.0f, 0);
        return p->PickCell();
    }
    // Looks for a notification by its text, taken from string n, so at least one since the last
    // ClearSaid counts.
    static bool Told(long n) { return Count("notify", AppStringCopy(n)) > 0; }
    // Hidden text elements are skipped; the rest keep the order TextElements gives them, which the
    // comparisons rely on.
    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (CElement *e : TextElements())
            if (e->Visible()) texts.push_back(TextOf(e));
        return texts;
    }

    // Borrowed from the dialog and never deleted here.
    CDirectoryPalette *p = nullptr;
};

// Category 3 is opened before the templates and must come back after them, so the palette has to
// remember it apart from the current category. Templates have no tabs, and the include toggle is
// shown for them but not for backgrounds.
TEST_F(Palette, TheButtonsShowThePaletteAndTheBackgroundsButtonReturnsToTheCategoryBeforeTheTemplates)
{
    EXPECT_FALSE(p->Shown());
    EXPECT_EQ(p->CurrentCategory(), 0);
    Backgrounds();
    EXPECT_TRUE(p->Shown());
    EXPECT_FALSE(dialog->rightPanel->Visible()) << "the dialog's controls hide under the palette";
    Click(p->tabs[3]);
    EXPECT_EQ(p->CurrentCategory(), 3);
    EXPECT_EQ(p->tabs[3]->ImageIndex(), 1);
    EXPECT_EQ(p->tabs[0]->ImageIndex(), 0);
    Click(p->backButton);
    EXPECT_FALSE(p->Shown());
    EXPECT_TRUE(dialog->rightPanel->Visible());
    Templates();
    EXPECT_EQ(p->CurrentCategory(), CDirectoryPalette::kTemplates);
    EXPECT_TRUE(p->includeBackground->Visible());
    for (CImElement *tab : p->tabs) EXPECT_FALSE(tab->Visible());
    Click(p->backButton);
    Backgrounds();
    EXPECT_EQ(p->CurrentCategory(), 3);
    EXPECT_FALSE(p->includeBackground->Visible());
}

TEST_F(Palette, TheOpenCategorysTabDoesNothing)
{
    Backgrounds();
    CElement *pane = p->panes[0];
    // Kept for comparison: a rebuilt pane would bring a new select layer, so the same pointer
    // afterwards means nothing was rebuilt.
    CElement *layer = p->selectLayer;
    ASSERT_NE(layer, nullptr);
    Click(p->tabs[0]);
    EXPECT_EQ(p->selectLayer, layer) << "the pane was not built again";
    EXPECT_EQ(p->panes[0], pane);
    EXPECT_TRUE(p->Shown());
}

// Closing this way counts as success, with result 0, and the page keeps the very link it had.
TEST_F(Palette, APressWhereNoCellIsLitClosesThePalette)
{
    Backgrounds();
    const CImLink *before = dialog->page->linkedPicture;
    EXPECT_EQ(Pick(-1), 0);
    EXPECT_FALSE(p->Shown());
    EXPECT_EQ(dialog->page->linkedPicture, before);
    // A lit cell past the category's pictures has no file: it closes too.
    Backgrounds();
    EXPECT_EQ(Pick(19), 0);
    EXPECT_FALSE(p->Shown());
}

TEST_F(Palette, HoveringACellNamesItAndTwoHoveredTabsLeaveTheTitle)
{
    Backgrounds();
    CImElement *cell = p->shadows[1];
    // The point is relative to the cell: (5, 5) lies inside and lights it, while an x of -5 lies
    // to its left and puts the shadow and the empty name back.
    p->CellHover(cell, C2iVector{5, 5});
    EXPECT_EQ(cell->ImOpacity(), 0.0f);
    EXPECT_EQ(p->cellName->TxText(), p->description->ListText("_strings", 1));
    EXPECT_FALSE(p->cellName->TxText().empty());
    p->CellHover(cell, C2iVector{-5, 5});
    EXPECT_EQ(cell->ImOpacity(), 1.0f);
    EXPECT_EQ(p->cellName->TxText(), "");

    // One bit for each tab under the pointer. The order of the cases matters, because with two
    // bits set the title keeps its last value: bits 2 and 4 leave the 2 from the first case, and
    // bits 1 and 3 leave the 0 from the case before. A single bit selects its own tab's title.
    struct Case {
        uint8_t mask;
        int32_t title;
    } cases[] = {{1u << 2, 2}, {(1u << 2) | (1u << 4), 2}, {0, 0}, {(1u << 1) | (1u << 3), 0}, {1u << 4, 4}};
    for (const Case &c : cases) {
        p->tabHover = c.mask;
        p->UpdateTitle();
        EXPECT_EQ(p->title->ImageIndex(), c.title) << int(c.mask);
    }
    // The last case hovered tab 4 alone, so the name line shows that tab's own string.
    EXPECT_EQ(p->cellName->TxText(), p->tabs[4]->ListText("_strings", 0));
}

TEST_F(Palette, ABackgroundPickedBecomesThePagesPicture)
{
    Backgrounds();
    Click(p->tabs[1]);
    // Read before the pick, which closes the palette. The name is then looked for in the file path
    // of the page's new link.
    const std::string name = p->selectLayer->ListText("_strings", 0);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Pick(0), 0);
    EXPECT_FALSE(p->Shown());
    ASSERT_NE(dialog->page->linkedPicture, nullptr);
    EXPECT_NE(std::string(dialog->page->linkedPicture->FileSpec().Text()).find("/backgrounds/waves/" + name),
              std::string::npos);
}

TEST_F(Palette, ATemplateLoadsItsTextAndItsBackgroundOnlyWithTheToggleOn)
{
    // Gives the page a text of its own, so that the template's two texts standing alone afterwards
    // prove the old one was replaced.
    Type("mine");
    Press(kVkReturn);
    struct Case {
        bool include;
        bool background;
    } cases[] = {{false, false}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.include);
        Templates();
        // Clicks just when the toggle differs from what the case wants; a second click would turn
        // it back.
        if ((p->includeBackground->ImageIndex() == 1) != c.include) Click(p->includeBackground);
        EXPECT_EQ(p->selectLayer->ImageIndex(), c.include ? 1 : 0) << "the cells show it too";
        // Emptied before each pick, so a background found afterwards can have come from this
        // template alone.
        delete dialog->page->newBackground;
        dialog->page->newBackground = nullptr;
        EXPECT_EQ(Pick(0), 0);
        EXPECT_FALSE(p->Shown());
        EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Our Summer", "a show of pictures"}));
        EXPECT_EQ(dialog->page->newBackground != nullptr, c.background);
        EXPECT_EQ(UndoRecord()->kind, kUndoPageLoad);
    }
}

// A negative result in the table stands for any failure code, while 0 and above have to match
// exactly. The missing files must be reported; the two that exist but cannot be used must not be
// reported as missing. In all four cases the palette closes and the page keeps its link and its
// text.
TEST_F(Palette, MissingDamagedAndForeignFilesLeaveThePageAlone)
{
    Type("kept");
    Press(kVkReturn);
    struct Case {
        int category;
        const char *leaf;       // written into the scratch folder under this name (null: missing)
        const char *content;
        long result;
        long told;              // string shown, 0 for none
    } cases[] = {
        {0, nullptr, nullptr, kErrNo, CDirectoryPalette::kStrBackgroundMissing},
        {CDirectoryPalette::kTemplates, nullptr, nullptr, kErrNo, CDirectoryPalette::kStrTemplateMissing},
        {0, "notapicture.png", "plain text, no picture", -1, 0},
        {CDirectoryPalette::kTemplates, "broken.shp", "VORN not really a page", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf ? c.leaf : "missing");
        // Cleared for each case, or the message of an earlier missing file would still be counted.
        CAppl::ClearSaid();
        if (c.category == CDirectoryPalette::kTemplates) Templates();
        else Backgrounds();
        // The cell names a file of the scratch folder, through the folders the palette combines.
        std::string name = "no-such-file.png";
        if (c.leaf) {
            webtest::WriteText(dir / c.leaf, c.content);
            // The palette puts its own folder in front of the name. The run of parent steps climbs
            // from there to the root, where further steps have no effect, and the scratch file's
            // absolute path follows.
            name = std::string("..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..") + (dir / c.leaf).string();
        }
        // Replaces the list of the pane just opened, so cell 0 now names this one file.
        p->selectLayer->SetTextList("_strings", {name});
        CImLink *before = dialog->page->linkedPicture;
        const long result = Pick(0);
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        } else {
            EXPECT_NE(result, 0);
        }
        EXPECT_FALSE(p->Shown());
        if (c.told) {
            EXPECT_TRUE(Told(c.told));
        } else {
            EXPECT_FALSE(Told(CDirectoryPalette::kStrBackgroundMissing) || Told(CDirectoryPalette::kStrTemplateMissing))
                << "the file was found";
        }
        EXPECT_EQ(dialog->page->linkedPicture, before);
        CImLink *found = nullptr;
        if (c.leaf) {
            // A file that was refused must not stay behind in the link manager either.
            EXPECT_FALSE(GetImLinkMgr()->FindLinkByFile(found, CFileSp((dir / c.leaf).string()))) << "no link is added";
        }
        EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"kept"}));
    }
}

} // namespace
