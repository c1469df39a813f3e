// Room switching, the labels, the map room's shortcut keys and the "map room" state block.
#include "rooms_fixture.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/common/CStack.h"
#include "kelvo/app/KelvoSys.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/CUndoData.h"
#include "shell/MapRoomState.h"

#include <cstring>

namespace {

int g_discards = 0;
void CountDiscard(CUndoData *) { ++g_discards; }

class Rooms : public RoomsFixture {};

TEST_F(Rooms, StartsInTheInRoomAndSwitchesOnlyOnADeferredCall)
{
    EXPECT_EQ(CurrentRoom(), kInRoom);
    EXPECT_EQ(Image("roomLabel1")->ImageIndex(), 1);
    // Each switch: the undo step goes, the label lights, the strip follows into the seq and animate rooms.
    struct { long room; bool stripShown; } steps[] = {{kSeqRoom, true}, {kAnimateRoom, true}, {kOutRoom, false},
                                                      {kInRoom, false}, {kAnimateRoom, true}};
    for (const auto &s : steps) {
        g_discards = 0;
        UndoRecord()->discard = CountDiscard;
        RequestRoom(s.room);
        EXPECT_NE(CurrentRoom(), s.room) << "the switch waits for the deferred call";
        Beat();
        EXPECT_EQ(CurrentRoom(), s.room);
        EXPECT_EQ(g_discards, 1);
        for (long k = 0; k < 4; ++k)
            EXPECT_EQ(Image(("roomLabel" + std::to_string(k + 1)).c_str())->ImageIndex(), k == s.room ? 1 : 0);
        CElement *strip = NanoFilmstrip()->rootElement;
        EXPECT_EQ(strip->Visible(), s.stripShown) << s.room;
        if (s.stripShown) {
            EXPECT_EQ(strip->Parent(), RoomElement(s.room));
        }
    }
    // The room that is shown is not switched to again: the undo step stays.
    g_discards = 0;
    UndoRecord()->discard = CountDiscard;
    GoTo(kAnimateRoom);
    EXPECT_EQ(g_discards, 0);
    UndoRecord()->discard = nullptr;
}

TEST_F(Rooms, ASwitchEndsARunningPrompt)
{
    RequestRoom(kOutRoom);
    EXPECT_EQ(AskTablet("Still there?", 1), 24);
    EXPECT_EQ(CurrentRoom(), kOutRoom);
}

TEST_F(Rooms, LabelsLightUnderThePointerAndRefuseWhileTheProgramCannotAct)
{
    CImElement *seq = Image("roomLabel2");
    CiRect r = seq->LocalToKelvoDesktop(seq->LocalLocation());
    Move(r.left + 5, r.top + 5);
    EXPECT_EQ(seq->ImageIndex(), 2);
    Move(r.left - 200, r.top + 5);
    EXPECT_EQ(seq->ImageIndex(), 0);

    Off().SetFront(false);
    Move(r.left + 5, r.top + 5);
    EXPECT_EQ(seq->ImageIndex(), 0);
    long beeps = KelvoBeepCount_();
    Off().InjectButton(r.left + 5, r.top + 5, 1, true);
    Off().InjectButton(r.left + 5, r.top + 5, 1, false);
    Beat();
    Beat();
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
    EXPECT_EQ(CurrentRoom(), kInRoom);
    Off().SetFront(true);
    Off().InjectButton(r.left + 5, r.top + 5, 1, true);
    Off().InjectButton(r.left + 5, r.top + 5, 1, false);
    Beat();
    Beat();
    EXPECT_EQ(CurrentRoom(), kSeqRoom);
}

TEST_F(Rooms, ShortcutsActOnlyWithTheCommandKey)
{
    CElement *credits = MapRoomElement()->Root()->Descendency()->FindByName("significantOthers");
    Key('M', 'm', false);
    EXPECT_FALSE(credits->Visible());
    Key('M', 'm', true);
    EXPECT_TRUE(credits->Visible());
    EXPECT_NE(credits->FindByPathName("basicCrew"), nullptr);
    Key('X', 'x', false);   // any key closes the credits
    Beat();
    EXPECT_FALSE(credits->Visible());

    // With no used slide, print and save only beep.
    long beeps = KelvoBeepCount_();
    Key('P', 'p', true);
    Key('S', 's', true);
    EXPECT_EQ(KelvoBeepCount_(), beeps + 2);
}

// The block as stored: version text on top, then the pebble count, then the room, big-endian.
TEST_F(Rooms, TheMapRoomBlockIsSavedAtShutDownAndAlwaysStartsInTheInRoom)
{
    GoTo(kOutRoom);
    Finish();
    {
        KelvoSysInitialize_(0, 0);
        CStack stack;
        ASSERT_EQ(stack.LoadAtom(nullptr, "map room", "CStack"), 0);
        char version[65] = {};
        ASSERT_EQ(stack.Pop(version, 64), 0);
        EXPECT_STREQ(version, "version 0.19");
        uint32_t count = 9, room = 9;
        ASSERT_EQ(stack.PopWord(count), 0);
        ASSERT_EQ(stack.PopWord(room), 0);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(room, uint32_t(kOutRoom));
        KelvoSysTerminate_(0);
    }
    Start();
    EXPECT_EQ(CurrentRoom(), kInRoom);

    // A block of another version is left alone.
    Finish();
    {
        KelvoSysInitialize_(0, 0);
        CStack stack;
        stack.PushWord(3);
        stack.PushWord(0);
        char other[64] = "version 0.18";
        stack.Push(other, 64);
        ASSERT_EQ(stack.SaveAtom(nullptr, "map room", "CStack"), 0);
        KelvoSysTerminate_(0);
    }
    Start();
    long room = 7;
    EXPECT_EQ(LoadMapRoomState(room, 0), 0);
    EXPECT_EQ(room, 0);
    EXPECT_EQ(CurrentRoom(), kInRoom);
}

} // namespace
