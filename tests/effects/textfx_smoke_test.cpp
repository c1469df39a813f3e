/*
 * Takes the text effects dialog once through its plain path: it opens on slide 0, types a text,
 * commits it and reads the text back from the page file the slide then links to. Two frames are
 * saved for looking at.
 */
#include "textfx_fixture.h"

TEST_F(TextFxFixture, Smoke)
{
    Current(0);
    ASSERT_EQ(Open(), 0);
    EXPECT_TRUE(dialog->root->Visible());
    EXPECT_TRUE(dialog->editor->TeActive());
    Type("Holiday 2024");
    ASSERT_EQ(TextElements().size(), 1u);
    EXPECT_EQ(TextOf(TextElements()[0]), "Holiday 2024");
    Press(13);
    std::fprintf(stderr, "edited %p apply %f\n", (void*)TextFx().edited, dialog->applyButton->ImOpacity());
    Off().SaveFrame((dir.parent_path() / "textfx-open.png").string());
    EXPECT_EQ(dialog->Done(), 0);
    CSeqElement *slide = Slide(0);
    ASSERT_NE(slide->ImageLink(), nullptr);
    EXPECT_EQ(PageTexts(slide->ImageLink()->FileSpec()), std::vector<std::string>{"Holiday 2024"});
    Off().SaveFrame((dir.parent_path() / "textfx-smoke.png").string());
}
