// The in and out rooms' button panels: one button lit at a time under the pointer, fading when it leaves.
#include "rooms_fixture.h"

#include "shell/CInOutRoomButtons.h"
#include "shell/RoomSeams.h"

#include <memory>

namespace {

class RoomButtons : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        GoTo(kOutRoom);
        panel = RoomSeams::GetOutRoomButtons();
        ASSERT_NE(panel, nullptr);
    }
    C2iVector Centre(CElement *e)
    {
        CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
        return {(r.left + r.right) / 2, r.top + 20};
    }
    void Over(CElement *e)
    {
        C2iVector c = Centre(e);
        Move(c.x, c.y);
    }
    CInOutRoomButtons *panel = nullptr;
};

TEST_F(RoomButtons, ThePointerLightsOneButtonAndLeavingFadesItInHalfASecond)
{
    CImElement *first = panel->bigButtons[0], *second = panel->bigButtons[1];
    Over(first);
    EXPECT_EQ(first->ImOpacity(), 1.0f);
    EXPECT_EQ(panel->longLabels[0]->ImOpacity(), 1.0f);
    Beat(1000);
    EXPECT_EQ(first->ImOpacity(), 1.0f) << "a lit button stays lit under the pointer";

    // Straight onto the next button: it lights only once the first has begun to fade.
    Over(second);
    EXPECT_LT(first->ImOpacity(), 1.0f);
    Beat();
    EXPECT_EQ(second->ImOpacity(), 1.0f);
    float fading = first->ImOpacity();
    Beat(200);
    EXPECT_LT(first->ImOpacity(), fading);
    EXPECT_GT(first->ImOpacity(), 0.0f);
    Beat(400);
    EXPECT_EQ(first->ImOpacity(), 0.0f) << "the fade never goes below 0";
    EXPECT_EQ(panel->longLabels[0]->ImOpacity(), 0.0f);
}

TEST_F(RoomButtons, NothingLightsWhileTheProgramCannotActAndALitButtonFades)
{
    Over(panel->bigButtons[2]);
    ASSERT_EQ(panel->bigButtons[2]->ImOpacity(), 1.0f);
    Off().SetFront(false);
    Beat(100);
    EXPECT_LT(panel->bigButtons[2]->ImOpacity(), 1.0f);
    Over(panel->bigButtons[3]);
    Beat(600);
    EXPECT_EQ(panel->bigButtons[3]->ImOpacity(), 0.0f);
    Off().SetFront(true);
}

TEST_F(RoomButtons, ThePanelButtonGivesWayToTheSmallRowWhoseHoverLightsTheBigButton)
{
    C2iVector c = Centre(panel->panelButton);
    Off().InjectButton(c.x, c.y, 1, true);
    Off().InjectButton(c.x, c.y, 1, false);
    // The button opens the print preview, whose page setup comes first: Esc leaves it, and nothing shows.
    Off().InjectKey(kVkEscape, 27, false, false, false);
    Beat();
    EXPECT_TRUE(panel->smallRow->Visible());
    EXPECT_TRUE(panel->builderContainer->Visible());
    for (CImElement *b : panel->bigButtons) EXPECT_FALSE(b->Visible());

    Over(panel->smallLabels[2]);
    // The panel button, lit while the pointer was on it, must begin to fade first.
    Beat();
    EXPECT_TRUE(panel->bigButtons[2]->Visible());
    // The small label keeps it lit; the big button's own heartbeat starts the fade each pass.
    EXPECT_GT(panel->bigButtons[2]->ImOpacity(), 0.99f);
    Move(5, 300);
    Beat(600);
    EXPECT_TRUE(panel->bigButtons[2]->Visible());
    EXPECT_EQ(panel->bigButtons[2]->ImOpacity(), 0.0f);
}

// Rows keep their place in a container 640 wide and move 100 pixels in when it is wider.
TEST_F(RoomButtons, WideContainersMoveBothRowsIn)
{
    CElement *container = panel->container;
    container->ClearPositioner();
    for (int32_t width : {640, 641}) {
        container->SetLocation(CiRect(0, 0, 600, width), 0);
        CInOutRoomButtons fresh;
        ASSERT_EQ(fresh.Setup(container, 1, 0), 0);
        for (CElement *row : {fresh.smallRow, fresh.bigRow})
            EXPECT_EQ(row->Positioner()->offset.x, width > 640 ? -100.0f : 0.0f) << width;
        EXPECT_EQ(fresh.bigRow->Location().right, width - (width > 640 ? 100 : 0));
    }
    CInOutRoomButtons none;
    EXPECT_EQ(none.Setup(nullptr, 0, 0), 9);
}

} // namespace
