// The dispatcher's keys, heartbeats and elements destroyed by their own handlers.
#include "UiFixtures.h"

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CUiRouter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Records which handlers ran, and in what order, so the tests can compare whole sequences. The
// handlers append to this shared list and the fixture empties it before each test. The tests feed
// keys, pointer events and heartbeats to the one CUiRouter, which finds its way to a small tree: a
// canvas, an outer element and an inner one inside it.
std::vector<std::string> gSeen;

long KeyIgnore(CElement *e, CElement **, CKeyEvent &, const CPlatformEvent &)
{
    // Returns 0 just as KeyClaim does and leaves the taken pointer alone, so that pointer is what
    // lets the key travel on to the parent.
    gSeen.push_back(e->Name());
    return 0;
}

long KeyClaim(CElement *e, CElement **taken, CKeyEvent &, const CPlatformEvent &)
{
    gSeen.push_back(e->Name());
    *taken = e;
    return 0;
}

long Beat(CElement *e, C2iVector local)
{
    gSeen.push_back(e->Name() + " " + std::to_string(local.x) + "," + std::to_string(local.y));
    return 0;
}

// Destroys its own element in the middle of a press.
long SelfDestruct(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    *taken = e;
    // The parent is reached through the element, so this has to be the last use of its members.
    // Afterwards the pointer serves only as a value for IsLive.
    e->Parent()->DestroyDescendent(e, 1);
    gSeen.push_back(CElement::IsLive(e) ? "still live" : "gone");
    return 0;
}

class RouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSeen.clear();
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 100, 100));
        canvas->Show(1);
        outer = new CCoElement("outer", CiRect(10, 10, 90, 90));
        // Positions are relative to the parent and rectangles run top, left, bottom, right. Inner
        // therefore starts at 10 + 10 = 20 on the canvas and ends at 40.
        inner = new CCoElement("inner", CiRect(10, 10, 30, 30));
        canvas->RootElement()->AddDescendent(outer, 0);
        outer->AddDescendent(inner, 0);
    }
    // The key focus is static and would otherwise outlast the elements, which go when the canvas
    // member is destroyed after this.
    void TearDown() override { CElement::SetKeyFocus(nullptr); }
    std::unique_ptr<CCanvas> canvas;
    CCoElement *outer = nullptr, *inner = nullptr;
};

TEST_F(RouterTest, KeysGoToTheFocusAndUpThroughItsParents)
{
    inner->SetKeyHandler(KeyIgnore);
    outer->SetKeyHandler(KeyClaim);
    inner->TakeKeys();
    CKeyEvent key;
    key.vk = kVkReturn;
    EXPECT_TRUE(CUiRouter::Get().DeliverKey(key, CPlatformEvent()));
    EXPECT_EQ(gSeen, (std::vector<std::string>{"inner", "outer"}));

    // Without a focus, the front canvas's shown elements are asked, topmost first.
    CElement::SetKeyFocus(nullptr);
    gSeen.clear();
    EXPECT_TRUE(CUiRouter::Get().DeliverKey(key, CPlatformEvent()));
    EXPECT_EQ(gSeen, (std::vector<std::string>{"inner", "outer"}));
    inner->Hide(0);
    gSeen.clear();
    CUiRouter::Get().DeliverKey(key, CPlatformEvent());
    EXPECT_EQ(gSeen, std::vector<std::string>{"outer"});
}

TEST_F(RouterTest, HeartbeatsReachShownElementsInLocalCoordinates)
{
    inner->SetHeartbeatHandler(Beat);
    outer->SetHeartbeatHandler(Beat);
    BackendEvent move;
    move.kind = BackendEvent::Kind::PointerMove;
    move.x = 25;
    move.y = 30;
    CUiRouter::Get().DeliverPointer(move);
    // The beat carries no position of its own. The router uses the last pointer move: 25,30 less
    // inner's origin 20,20 gives 5,10, and less outer's 10,10 gives 15,20.
    CUiRouter::Get().RunHeartbeats();
    EXPECT_EQ(gSeen, (std::vector<std::string>{"inner 5,10", "outer 15,20"}));
    outer->Hide(0);
    gSeen.clear();
    CUiRouter::Get().RunHeartbeats();
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(RouterTest, AHiddenElementThatAsksBeatsWhileItsParentIsShown)
{
    inner->SetHeartbeatHandler(Beat);
    inner->Hide(0);
    CUiRouter::Get().RunHeartbeats();
    EXPECT_TRUE(gSeen.empty());
    inner->WantMessages(kWantHiddenHeartbeat, 1);
    CUiRouter::Get().RunHeartbeats();
    EXPECT_EQ(gSeen.size(), 1u);
    // Its parent hidden, nothing; nor does a hidden element take keys.
    outer->Hide(0);
    CUiRouter::Get().RunHeartbeats();
    // The list was not cleared, so a count still at 1 means no further beat arrived.
    EXPECT_EQ(gSeen.size(), 1u);
    // With the parent shown again, only inner's own hidden state can be the reason the key is
    // refused.
    outer->Show(0);
    inner->SetKeyHandler(KeyClaim);
    CKeyEvent key;
    EXPECT_FALSE(CUiRouter::Get().DeliverKey(key, CPlatformEvent()));
}

TEST_F(RouterTest, AnElementDestroyedByItsHandlerIsFreedAfterTheDispatch)
{
    inner->SetButtonHandler(SelfDestruct);
    BackendEvent press;
    press.kind = BackendEvent::Kind::ButtonDown;
    press.button = 1;
    press.x = press.y = 25;
    EXPECT_TRUE(CUiRouter::Get().DeliverPointer(press));
    EXPECT_EQ(gSeen, std::vector<std::string>{"gone"});
    EXPECT_EQ(outer->Descendency(), nullptr);
    press.kind = BackendEvent::Kind::ButtonUp;
    // The release finds no element to claim it, neither the destroyed one nor outer, which has no
    // button handler.
    EXPECT_FALSE(CUiRouter::Get().DeliverPointer(press));
}

}  // namespace
