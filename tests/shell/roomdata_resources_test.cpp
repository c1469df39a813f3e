// The shipped application resources hold every element and string set the room system looks up, and the
// room data's shared helpers.
#include "rooms_fixture.h"

#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CHoCanvas.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/CRoomData.h"
#include "shell/RoomHelpers.h"

#include <memory>

namespace {

// Opens the built data files and checks by name that the elements, images and strings the rooms
// need are in them, then exercises helpers of the room data. The first test starts the Kelvo
// system itself and loads the canvases without the program; the RoomData tests need the running
// program and take it from the fixture. In both cases the interface objects must be gone before
// the system is terminated.
std::string Data(const char *name) { return std::string(VORN_BUILD_DIR) + "/ornaos/data/" + name; }

TEST(ShippedRoomResources, HoldEveryNameTheRoomsLookUp)
{
    KelvoSysInitialize_(0, 0);
    CResourceEnv env(Data("ornashow.dat"));
    ASSERT_TRUE(env.IsValid()) << env.Problem();
    std::unique_ptr<CHoCanvas> canvas(CHoCanvas::CreateFromRes(&env, "ornashow"));
    ASSERT_NE(canvas, nullptr);
    CElSystem *system = canvas->RootElement()->Descendency();
    for (const char *name : {"map room", "orna logo", "top border", "applicationName", "roomLabelShadows", "sigBackDrop",
                             "significantOthers", "progress bar", "progress slate", "pr message", "ask tablet",
                             "ask tablet container", "ornashow background", "murv gradient", "blackout", "player imel",
                             "floater", "settings2", "playbackShortcuts", "inButtonsContainer", "outButtonsContainer"})
        EXPECT_NE(system->FindByName(name), nullptr) << name;
    CElement *map = system->FindByName("map room");
    EXPECT_NE(dynamic_cast<CMapElement *>(map), nullptr);
    for (const char *path : {"in room", "seq room", "animate room", "out room", "pebbles|in pebbles", "_paths",
                             "in room|filmstrips|nano filmstrip container"})
        EXPECT_NE(map->FindByPathName(path), nullptr) << path;
    CElement *labels = system->FindByName("roomLabelShadows");
    for (int k = 1; k <= 4; ++k) {
        auto *label = dynamic_cast<CImElement *>(labels->FindByPathName("roomLabel" + std::to_string(k)));
        ASSERT_NE(label, nullptr);
        // Images count from 0, so accepting index 2 proves that a third one exists.
        EXPECT_EQ(label->SetImage(2, 0, 1, 1, 0), 0) << "three images each";
    }
    CElement *player = system->FindByName("player imel");
    EXPECT_EQ(player->Location().Width(), 640);
    EXPECT_EQ(player->Location().Height(), 480);
    EXPECT_EQ(dynamic_cast<CMapElement *>(map)->ShownChild(), nullptr) << "no room is shown before the first switch";
    EXPECT_TRUE(env.HasImage(1009));

    CIxText appl(&env, "applstrings", -1);
    ASSERT_TRUE(appl.IsValid());
    EXPECT_STREQ(appl.Text(1), "initializing the application room system..");
    EXPECT_STREQ(appl.Text(2), "Do you really want to quit?");
    EXPECT_TRUE(CIxText(&env, "pr strings", -1).IsValid());
    std::unique_ptr<CHoCanvas> splash(CHoCanvas::CreateFromRes(&env, "splash screen"));
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(splash->RootElement()->Descendency()->FindByName("progress bar"), nullptr);

    // Both files must offer the same names, so one loop checks them alike.
    for (const char *file : {"sscin.dat", "sscout.dat"}) {
        CResourceEnv ssc(Data(file));
        ASSERT_TRUE(ssc.IsValid()) << file << ssc.Problem();
        EXPECT_NE(ssc.ElementDesc("SSC Eset"), nullptr);
        for (int k = 1; k <= 6; ++k)
            EXPECT_TRUE(CIxText(&ssc, "SSC Inroom Line" + std::to_string(k), -1).IsValid()) << file << k;
    }
    // The canvases are released by hand because their unique_ptrs would otherwise delete them at
    // the end of the scope, after the system has been terminated.
    splash.reset();
    canvas.reset();
    KelvoSysTerminate_(0);
}

class RoomData : public RoomsFixture {};

TEST_F(RoomData, AButtonTrackedWithNoPressFlashesAndCountsAsInside)
{
    CImElement *label = Image("roomLabel2");
    // No press was injected, so the call must return by itself rather than wait for a release.
    EXPECT_EQ(TrackButtonPress(label), 1);
    EXPECT_EQ(label->ImageIndex(), 0) << "the flash ends on the normal image";
}

TEST_F(RoomData, TheSurfaceOutOfItsHomeGoesBackBeforeTheRestIsDeleted)
{
    CElement *surface = PebbleSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(surface->Parent(), PebbleHome()) << "the in room holds the surface";
    // The animate room shows no pebbles: the surface waits at home.
    GoTo(kAnimateRoom);
    EXPECT_EQ(surface->Parent(), PebbleHome());
    EXPECT_FALSE(surface->Visible());
    // Taking the surface out leaves it with no parent, so deleting the home's tree alone would not
    // reach it. The room data is deleted in exactly this state.
    EXPECT_EQ(UnparkPebbleTable(), surface);
    EXPECT_EQ(surface->Parent(), nullptr);
    delete GetRoomData();
    // The pointer is cleared right after the delete, so the two getters below are asked with no
    // room data set and must answer null. TearDown still ends the program in this state.
    SetRoomData(nullptr);
    EXPECT_EQ(PebbleSurface(), nullptr);
    EXPECT_EQ(PebbleHome(), nullptr);

    // Without the surface the room data is not valid.
    CCoElement bare("map room");
    // The element has the right name but no children, so the lookup of the surface finds nothing.
    CRoomData broken(&bare);
    EXPECT_FALSE(broken.Valid());
}

} // namespace
