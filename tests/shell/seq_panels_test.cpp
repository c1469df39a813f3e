// The seq room's sort panel, selection panel and pebble sizer in the running program, pressed and hovered
// through the framework's dispatch on the driven clock.
#include "seq_room_fixture.h"

#include "kelvo/ui/CImElement.h"

#include <cmath>

namespace {

class SeqPanels : public SeqRoomFixture {
protected:
    // The pebbles' places on the surface, first pebble first.
    static std::vector<CiRect> Places()
    {
        std::vector<CiRect> out;
        for (CImElement *p : Pebbles()) out.push_back(p->Location());
        return out;
    }
    static void MoveAll(int32_t dx, int32_t dy)
    {
        for (CImElement *p : Pebbles()) Shift(p, dx, dy);
    }
    void OptionPress(CElement *element)
    {
        Option(true);
        PressMiddle(element);
        Option(false);
    }
    // Lights the strip under the pointer and presses it at y.
    void PressStrip(CImElement *strip, int32_t y)
    {
        Hover(strip, C2iVector{55, y});
        ASSERT_EQ(strip->ImOpacity(), 1.0f);
        Press(strip, C2iVector{55, y});
    }
    static int32_t Dot(long k) { return Sort().CollapsedDot(k)->ImageIndex(); }
};

// ---- the sort panel

TEST_F(SeqPanels, DotsStoreRecallAndEmptyLayouts)
{
    CSortRoomLeftPanel &panel = Sort();
    PressMiddle(panel.CollapsedDot(0));   // an empty dot stores
    EXPECT_EQ(Dot(0), 2);
    EXPECT_EQ(panel.CurrentDot(), 0);
    for (CImElement *p : Pebbles()) EXPECT_TRUE(GetPebbleInfo(p)->layoutPresent[0]);

    MoveAll(40, 30);
    const std::vector<CiRect> second = Places();
    PressMiddle(panel.CollapsedDot(1));
    EXPECT_EQ(Dot(0), 1);
    EXPECT_EQ(Dot(1), 2);

    // Option on a stored dot that is not the current one empties its picture only.
    const CPebbleRect kept = GetPebbleInfo(Pebbles()[0])->layouts[0];
    OptionPress(panel.CollapsedDot(0));
    EXPECT_EQ(Dot(0), 0);
    EXPECT_EQ(panel.CurrentDot(), 1);
    EXPECT_TRUE(GetPebbleInfo(Pebbles()[0])->layoutPresent[0]);
    EXPECT_EQ(GetPebbleInfo(Pebbles()[0])->layouts[0], kept);
    // Pressed again it stores the layout of now.
    PressMiddle(panel.CollapsedDot(0));
    EXPECT_EQ(Dot(0), 2);
    EXPECT_EQ(Dot(1), 1);
    EXPECT_NE(GetPebbleInfo(Pebbles()[0])->layouts[0], kept);

    // The current dot does nothing; a stored one recalls its layout.
    MoveAll(-100, 20);
    const std::vector<CiRect> third = Places();
    PressMiddle(panel.CollapsedDot(0));
    EXPECT_EQ(Places(), third);
    PressMiddle(panel.CollapsedDot(1));
    EXPECT_EQ(Dot(1), 2);
    EXPECT_EQ(Dot(0), 1);
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_NEAR(Places()[i].left, second[i].left, 1) << i;
        EXPECT_NEAR(Places()[i].top, second[i].top, 1) << i;
    }
    // Option on the current dot empties it and the pebbles' slot.
    OptionPress(panel.CollapsedDot(1));
    EXPECT_EQ(Dot(1), 0);
    EXPECT_EQ(panel.CurrentDot(), -1);
    for (CImElement *p : Pebbles()) EXPECT_FALSE(GetPebbleInfo(p)->layoutPresent[1]);
}

TEST_F(SeqPanels, TheStripExpandsAndTheButtonsSortByTheirKinds)
{
    CSortRoomLeftPanel &panel = Sort();
    CPebbleSysOps *ops = PebbleOps();
    // Not while dark, nor in the dot row.
    Press(panel.Strip(), C2iVector{55, 20});
    EXPECT_FALSE(panel.Expanded());
    Hover(panel.Strip(), C2iVector{55, 20});
    Press(panel.Strip(), C2iVector{30, 70});
    EXPECT_FALSE(panel.Expanded());
    PressStrip(panel.Strip(), 20);
    ASSERT_TRUE(panel.Expanded());
    EXPECT_FALSE(panel.Strip()->Visible());

    // The recall button sorts by name in its band.
    CImElement *recall = panel.ExpandedButton(CSortRoomLeftPanel::kRecall);
    ops->lastSortKind = 0;
    Press(recall, C2iVector{55, 50});
    EXPECT_EQ(ops->lastSortKind, 5);
    EXPECT_TRUE(panel.Expanded());
    const struct { long button; int32_t kind; } table[] = {{1, 6}, {2, 4}, {3, 3}, {4, 2}, {5, 1}};
    for (const auto &t : table) {
        ops->lastSortKind = 0;
        PressMiddle(panel.ExpandedButton(t.button));
        EXPECT_EQ(ops->lastSortKind, t.kind) << t.button;
        EXPECT_EQ(ops->lastSortReverse, 0);
        ops->lastSortKind = 0;
        OptionPress(panel.ExpandedButton(t.button));
        EXPECT_EQ(ops->lastSortKind, t.kind) << t.button;
        EXPECT_EQ(ops->lastSortReverse, 1);
    }
    // The dot row stores in the expanded dots, and both forms show the same pictures.
    PressMiddle(panel.ExpandedDot(3));
    EXPECT_EQ(panel.ExpandedDot(3)->ImageIndex(), 2);
    EXPECT_EQ(Dot(3), 2);
    // A sort lets the current dot go.
    ops->lastSortKind = 0;
    // Beside the dots.
    Press(panel.ExpandedButton(CSortRoomLeftPanel::kDotRow), C2iVector{2, 2});
    EXPECT_EQ(ops->lastSortKind, 0);
    EXPECT_EQ(panel.CurrentDot(), -1);
    EXPECT_EQ(panel.ExpandedDot(3)->ImageIndex(), 1);

    // Elsewhere on the recall button it collapses, without a sort.
    Press(recall, C2iVector{55, 20});
    EXPECT_FALSE(panel.Expanded());
    EXPECT_TRUE(panel.Strip()->Visible());
    EXPECT_EQ(ops->lastSortKind, 0);
    EXPECT_EQ(Dot(3), 1);
}

TEST_F(SeqPanels, TheStripFadesInAQuarterSecondAndStaysDarkOverSelectedPebbles)
{
    CSortRoomLeftPanel &panel = Sort();
    CElement *label = panel.Strip()->Parent()->FindByPathName("sortGlass|sortLabel");
    Hover(panel.Strip(), C2iVector{55, 20});
    EXPECT_EQ(panel.Strip()->ImOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(OpacityOf(label), 0.5f);
    Move(400, 300);
    Beat(125);
    const float o = panel.Strip()->ImOpacity();
    EXPECT_NEAR(o, 0.999f - 4 * 0.125f, 0.01f);
    EXPECT_FLOAT_EQ(OpacityOf(label), o / 2);
    EXPECT_FLOAT_EQ(panel.CollapsedDot(2)->ImOpacity(), o);
    Beat(130);
    EXPECT_EQ(panel.Strip()->ImOpacity(), 0.0f);

    // A selected pebble's corner over the pavement keeps it dark; an unselected one does not.
    CImElement *pebble = Pebbles()[0];
    const CiRect pavement = panel.Pavement()->LocalToKelvoDesktop(panel.Pavement()->LocalLocation());
    const CiRect at = pebble->LocalToKelvoDesktop(pebble->LocalLocation());
    Shift(pebble, pavement.left + 20 - at.left, pavement.top + 20 - at.top);
    Hover(panel.Pavement(), C2iVector{60, 60});
    Beat(20);
    EXPECT_EQ(panel.Strip()->ImOpacity(), 0.0f);
    PebbleOps()->SetPebbleSelected(pebble, 0);
    Beat(20);
    EXPECT_EQ(panel.Strip()->ImOpacity(), 1.0f);
}

// ---- the selection panel

TEST_F(SeqPanels, TabAndSpaceStepAndToggleTheModes)
{
    for (int i = 0; i < 4; ++i) NextPointerMode();
    ASSERT_EQ(SeqPointerMode, 4);
    PebbleOps()->MarkPebblesInShow(1, 0);
    NextPointerMode();
    EXPECT_EQ(SeqPointerMode, 0);
    for (CImElement *p : Pebbles()) EXPECT_EQ(p->inShowMark, 0);
    // The strip's text follows at once.
    EXPECT_EQ(StripText(), "standard");

    NextPointerMode();
    NextPointerMode();
    ASSERT_EQ(SeqPointerMode, 2);
    EXPECT_EQ(StripText(), "subtract");
    const int32_t spaces[] = {0, 2, 0, 2};
    for (int32_t want : spaces) {
        TogglePointerMode();
        EXPECT_EQ(SeqPointerMode, want);
    }
    TogglePointerMode();
    ASSERT_EQ(SeqPointerMode, 0);
    NextPointerMode();
    TogglePointerMode();
    EXPECT_EQ(SeqPointerMode, 0);
    TogglePointerMode();
    EXPECT_EQ(SeqPointerMode, 1);
}

TEST_F(SeqPanels, TheStripStepsInItsBandExpandsElsewhereAndTheButtonsChoose)
{
    CSortRoomRightPanel &panel = Select();
    PressStrip(panel.Strip(), 70);
    EXPECT_EQ(SeqPointerMode, 1);
    EXPECT_EQ(StripText(), "add");
    EXPECT_FALSE(panel.Expanded());
    PressStrip(panel.Strip(), 20);
    ASSERT_TRUE(panel.Expanded());

    // "add" while mode 1 is current changes nothing.
    CImElement *add = panel.ExpandedButton(CSortRoomRightPanel::kAdd);
    PebbleHomeElement()->SetUserData(0, 7);
    PressMiddle(add);
    EXPECT_EQ(SeqPointerMode, 1);
    EXPECT_EQ(HomeMode(), 7);
    EXPECT_EQ(StripText(), "add");

    const struct { long button; int32_t mode; const char *text; } modes[] = {
        {CSortRoomRightPanel::kSubtract, 2, "subtract"}, {CSortRoomRightPanel::kDelete, 3, "delete"},
        {CSortRoomRightPanel::kSequence, 4, "add to show"}};
    for (const auto &m : modes) {
        PressMiddle(panel.ExpandedButton(m.button));
        EXPECT_EQ(SeqPointerMode, m.mode);
        EXPECT_EQ(HomeMode(), m.mode);
        EXPECT_EQ(StripText(), m.text);
    }
    // Its band gives the standard mode back; above it the panel collapses.
    CImElement *standard = panel.ExpandedButton(CSortRoomRightPanel::kStandard);
    Press(standard, C2iVector{55, 50});
    EXPECT_EQ(SeqPointerMode, 0);
    EXPECT_TRUE(panel.Expanded());

    // The selection buttons.
    PressMiddle(panel.ExpandedButton(CSortRoomRightPanel::kNone));
    EXPECT_EQ(Selected(), 0);
    PressMiddle(panel.ExpandedButton(CSortRoomRightPanel::kAll));
    EXPECT_EQ(Selected(), 5);
    PressMiddle(panel.ExpandedButton(CSortRoomRightPanel::kInverse));
    EXPECT_EQ(Selected(), 0);

    // The current mode's button stays lit after the pointer leaves; the others fade out.
    PressMiddle(add);
    ASSERT_EQ(SeqPointerMode, 1);
    Move(400, 300);
    Beat(300);
    EXPECT_EQ(add->ImOpacity(), 1.0f);
    EXPECT_EQ(standard->ImOpacity(), 0.0f);
    EXPECT_EQ(panel.ExpandedButton(CSortRoomRightPanel::kInverse)->ImOpacity(), 0.0f);
    EXPECT_EQ(OpacityOf(TextOf(add)), 1.0f);

    Press(standard, C2iVector{55, 20});
    EXPECT_FALSE(panel.Expanded());
    EXPECT_EQ(SeqPointerMode, 1);
}

// ---- the pebble sizer

TEST_F(SeqPanels, TheSizerShowsWithTheSelectionAndScalesIt)
{
    CPebbleSizer *sizer = GetPebbleSizer();
    ASSERT_TRUE(sizer);
    EXPECT_TRUE(sizer->Root()->Visible());
    PebbleOps()->SelectAll(0);
    Beat();
    EXPECT_FALSE(sizer->Root()->Visible());
    PebbleOps()->SetPebbleSelected(Pebbles()[1], 1);
    Beat();
    ASSERT_TRUE(sizer->Root()->Visible());

    CPebbleInfo *info = GetPebbleInfo(Pebbles()[1]);
    PressMiddle(sizer->Button(CPebbleSizer::kMedium));
    PressMiddle(sizer->Button(CPebbleSizer::kMedium));
    EXPECT_EQ(info->scale, 1.0f);
    const CiRect base = Pebbles()[1]->Location();
    for (int i = 0; i < 3; ++i) PressMiddle(sizer->Button(CPebbleSizer::kBig));
    EXPECT_FLOAT_EQ(info->scale, 1.953125f);
    EXPECT_NEAR(Pebbles()[1]->Location().Width(), base.Width() * 1.953125, 1.0);
    PressMiddle(sizer->Button(CPebbleSizer::kSmall));
    EXPECT_FLOAT_EQ(info->scale, 1.5625f);
    // Only the selected pebble.
    EXPECT_NE(GetPebbleInfo(Pebbles()[0])->scale, 1.5625f);

    // A button the pointer left is clear half a second later.
    CImElement *big = sizer->Button(CPebbleSizer::kBig);
    Hover(big, C2iVector{10, 10});
    EXPECT_EQ(big->ImOpacity(), 1.0f);
    Move(400, 300);
    Beat(250);
    EXPECT_NEAR(big->ImOpacity(), 0.999f - 2 * 0.25f, 0.01f);
    Beat(260);
    EXPECT_EQ(big->ImOpacity(), 0.0f);
}

} // namespace
