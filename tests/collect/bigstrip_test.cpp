// The big filmstrip on the shipped resources: its layout for the canvas width, creation failures, counters,
// scrolling by one with reused thumbnails, the arrows' hover, the edit menu at the reset button and the
// projector.
#include "bigstrip_fixture.h"

#include "collect/CEditMenu.h"
#include "collect/CMainMenu.h"
#include "kelvo/ui/CIxText.h"
#include "shell/kit/AppString.h"
#include "shell/kit/MenuServices.h"

using bigstrip::BigStripTest;

namespace {

// Answers a marker text for an element of another type, so a failed comparison shows the cause
// instead of crashing.
std::string Text(CElement *e)
{
    auto *t = dynamic_cast<CTxElement *>(e);
    return t ? t->TxText() : "(not a text)";
}

// Text and image elements hold their opacity in different members. The element must be one of the
// two, since the second cast is used without a null check.
float Opacity(CElement *e)
{
    if (auto *t = dynamic_cast<CTxElement *>(e)) return t->TxOpacity();
    return dynamic_cast<CImElement *>(e)->ImOpacity();
}

} // namespace

// Builds the strip at four canvas widths and checks the frame count, the positions and the
// numbering. SetUp has already started at 1024, so each row stops that run and starts again at its
// own width.
TEST_F(BigStripTest, FramesAreLaidOutForTheCanvasWidth)
{
    struct Row {
        int32_t width, n;
    };
    // 1152 gives 8, which is even and becomes 7; under 436 pixels there is still one middle frame.
    for (Row row : {Row{1024, 7}, Row{1152, 7}, Row{800, 3}, Row{400, 1}}) {
        SCOPED_TRACE(row.width);
        Stop();
        Start(row.width);
        CFilmstrip *big = MakeBig();
        ASSERT_NE(big, nullptr);
        // Each middle frame takes 96 pixels and the rest of the strip 340: 7 x 96 + 340 = 1012 on
        // the 1024 canvas, and 1 x 96 + 340 = 436 for the smallest strip.
        EXPECT_EQ(big->container->Location().Width(), row.n * 96 + 340);
        // The two end frames count too, at positions 0 and n + 1.
        ASSERT_EQ(big->FrameCount(), row.n + 2);
        EXPECT_EQ(big->Frame(0), big->leftFrame);
        EXPECT_EQ(big->Frame(row.n + 1), big->rightFrame);
        for (int32_t k = 0; k < row.n; ++k) EXPECT_EQ(big->Frame(k + 1)->Location().left, 163 + 96 * k) << k;
        // The right frame lies at -7 in the resources and is moved by n x 96 + 170.
        EXPECT_EQ(big->rightFrame->Location().left, -7 + row.n * 96 + 170);
        for (long p = 0; p < big->FrameCount(); ++p) {
            // Slot 0 holds the frame's position from 0, while the number shown counts slides from
            // 1; the two run in step here because the strip has not been scrolled.
            EXPECT_EQ(big->Frame(p)->UserData(0), p);
            EXPECT_EQ(Text(big->Frame(p)->FindByPathName("frame number")), std::to_string(p + 1));
        }
        EXPECT_EQ(big->thumbs->Count(), size_t(row.n + 2));
        // The right end follows the container's new right edge.
        EXPECT_EQ(big->fastRight->Location().right, big->container->Location().Width());
    }
}

// Each row takes one named element away before the build and expects code 14, no strip and no
// descendants left in the container. The build that follows must then succeed from that emptied
// state.
TEST_F(BigStripTest, AFailedBuildLeavesNoStripAndTheNextEntryBuildsAfresh)
{
    CElement *c = nano->rootElement->FindByPathName("filmstrip container");
    struct Row {
        const char *parent, *name;
    };
    for (Row row : {Row{"min right arrow", "projector"}, Row{"left frame", "huge glue"}}) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, because the failed build of the row before took the descendants
        // away.
        ASSERT_EQ(c->ConstructDescendents(0, 1), 0);
        CElement *parent = c->FindByPathName(row.parent);
        parent->DestroyDescendent(parent->FindByPathName(row.name), 1, 0);
        EXPECT_EQ(CreateBigFilmstrip(room, nano->Slides(), nano->UndoCopy()), 14);
        EXPECT_EQ(GetFilmstrip(), nullptr);
        EXPECT_EQ(c->Descendency(), nullptr) << "the half-made frames went with it";
    }
    CFilmstrip *big = MakeBig();
    ASSERT_NE(big, nullptr);
    // Seven middle frames at width 1024 and the two end frames.
    EXPECT_EQ(big->FrameCount(), 9);
    // With a strip standing, the call succeeds even on null arguments and leaves the same object
    // in place.
    EXPECT_EQ(CreateBigFilmstrip(nullptr, nullptr, nullptr), 0) << "never rebuilt";
    EXPECT_EQ(GetFilmstrip(), big);
    DestroyBigFilmstrip();
    EXPECT_EQ(GetFilmstrip(), nullptr);
}

// The right counter is the used slides less the first visible one less the nine frames: 12 - 2 - 9
// = 1, and 11 - 2 - 9 = 0. The left counter is the number of slides scrolled past.
TEST_F(BigStripTest, TheRightCounterCountsUsedSlidesBeyondTheWindow)
{
    CFilmstrip *big = MakeBig();
    struct Row {
        long used, first;
        const char *left, *right;
    };
    // Nine frames: slides 0 to 8 fit; one more is one beyond; scrolled by 2, two more fit again.
    for (Row row : {Row{9, 0, "0", "0"}, Row{10, 0, "0", "1"}, Row{12, 2, "2", "1"}, Row{11, 2, "2", "0"}}) {
        SCOPED_TRACE(row.used);
        // The rows share one slide table and the last uses fewer slides than the one before it, so
        // every slot is emptied first.
        for (long i = 0; i < nano->SlotCount(); ++i) nano->SlideAt(i)->ResetImage();
        // At least eight empty slots follow the used ones, so counting slots instead of used
        // slides would give larger numbers.
        UseFirst(row.used, 8);
        big->ScrollTo(row.first);
        big->UpdateCounters();
        EXPECT_EQ(Text(big->leftArrow), row.left);
        EXPECT_EQ(Text(big->rightArrow), row.right);
    }
}

// Counts the thumbnails rendered around each scroll and compares pixels at the thumbnail centres,
// which tells moving the existing pictures from drawing all nine again.
TEST_F(BigStripTest, ScrollingByOneMovesThePicturesAndDrawsOnlyTheNewSlide)
{
    UseFirst(20);
    CFilmstrip *big = MakeBig();
    // The pixels come from the last frame drawn, so the strip has to be drawn before the first
    // reading.
    canvas->RootElement()->Invalidated(1);
    const auto pixel = [&](long position) {
        C2iVector c = CentreOf(Thumb(big, position));
        // The frame is one array stored row by row, so a pixel lies at y x width + x.
        return Off().LastFrame()[size_t(c.y) * size_t(Off().FrameWidth()) + size_t(c.x)];
    };
    const uint32_t firstBefore = pixel(0), secondBefore = pixel(1);
    // LinkFor gives slide 0 the colour 0xFF000050 and slide 1 0xFF35616D; if both read alike, the
    // checks below would pass without any movement.
    ASSERT_NE(firstBefore, secondBefore);

    long rendered = CFilmstrip::ThumbnailsRendered();
    big->ScrollForwardOne();
    EXPECT_EQ(big->firstVisible, 1);
    EXPECT_EQ(CFilmstrip::ThumbnailsRendered() - rendered, 1) << "only the last frame shows a new slide";
    EXPECT_EQ(pixel(0), secondBefore);
    EXPECT_EQ(Text(big->Frame(0)->FindByPathName("frame number")), "2");
    EXPECT_EQ(Text(big->leftArrow), "1");

    rendered = CFilmstrip::ThumbnailsRendered();
    big->ScrollBackOne();
    EXPECT_EQ(big->firstVisible, 0);
    EXPECT_EQ(CFilmstrip::ThumbnailsRendered() - rendered, 1);
    EXPECT_EQ(pixel(0), firstBefore);
    EXPECT_EQ(pixel(1), secondBefore);

    // At the start nothing moves and nothing is drawn.
    rendered = CFilmstrip::ThumbnailsRendered();
    // Presents are counted as well, because showing the old thumbnails again would not raise the
    // render count.
    const uint64_t presents = Off().PresentCount();
    big->ScrollBackOne();
    EXPECT_EQ(big->firstVisible, 0);
    EXPECT_EQ(CFilmstrip::ThumbnailsRendered(), rendered);
    EXPECT_EQ(Off().PresentCount(), presents);
}

// An arrow goes to 0.6 when the pointer is inside it and slides lie beyond the window on its side,
// else to 0.3. With 14 used slides from 5 on, the frames show slides 5 to 13, so only the left
// arrow lights.
TEST_F(BigStripTest, ArrowsLightOnlyWhenTheyCanScroll)
{
    CFilmstrip *big = MakeBig();
    // Points are in the element's own co-ordinates, so x = -5 lies just left of it.
    const C2iVector inside{5, 5}, outside{-5, 5};
    struct Row {
        long used, first;
        C2iVector at;
        float left, right;
    };
    // Nine frames: nine used slides fit, a tenth lies beyond.
    for (Row row : {Row{9, 0, inside, 0.3f, 0.3f}, Row{10, 0, inside, 0.3f, 0.6f}, Row{10, 0, outside, 0.3f, 0.3f},
                    Row{14, 3, inside, 0.6f, 0.6f}, Row{14, 5, inside, 0.6f, 0.3f}}) {
        SCOPED_TRACE(std::to_string(row.used) + " from " + std::to_string(row.first));
        for (long i = 0; i < nano->SlotCount(); ++i) nano->SlideAt(i)->ResetImage();
        UseFirst(row.used, 6);
        // The handlers go by the field's value at each call, so setting it is enough and no scroll
        // is needed.
        big->firstVisible = int32_t(row.first);
        big->leftArrow->HeartbeatHandler()(big->leftArrow, row.at);
        big->rightArrow->HeartbeatHandler()(big->rightArrow, row.at);
        EXPECT_FLOAT_EQ(Opacity(big->leftArrow), row.left);
        EXPECT_FLOAT_EQ(Opacity(big->rightArrow), row.right);
    }
    // The projector and the reset button light under the pointer while no dialog is open.
    big->projector->HeartbeatHandler()(big->projector, inside);
    EXPECT_FLOAT_EQ(Opacity(big->projector), 0.6f);
    big->projector->HeartbeatHandler()(big->projector, outside);
    EXPECT_FLOAT_EQ(Opacity(big->projector), 0.3f);
}

// The thumbnail's heartbeat handler brings the badges up to date, so it is called after each
// change to a slide and before the badges are checked.
TEST_F(BigStripTest, BadgesFollowTheSlideInTheFrame)
{
    UseFirst(3);
    CFilmstrip *big = MakeBig();
    nano->SlideAt(1)->sound.flags |= CSoundFxData::kSoundSet;
    // Positions 0 to 2 hold pictures and position 3 an empty slot.
    for (long p = 0; p < 4; ++p) {
        CElement *thumb = Thumb(big, p);
        thumb->HeartbeatHandler()(thumb, C2iVector{0, 0});
    }
    auto shown = [&](long p, const char *badge) { return big->Frame(p)->FindByPathName(badge)->Visible(); };
    EXPECT_FALSE(shown(0, "sound"));
    EXPECT_TRUE(shown(1, "sound"));
    EXPECT_FALSE(shown(1, "movie")) << "a picture";
    nano->SlideAt(1)->ResetImage();
    CElement *thumb = Thumb(big, 1);
    thumb->HeartbeatHandler()(thumb, C2iVector{0, 0});
    EXPECT_FALSE(shown(1, "sound")) << "an empty slot shows no badge";
}

TEST_F(BigStripTest, MovingTheStripToItsOwnParentChangesNothing)
{
    MakeBig();
    CElement *root = nano->rootElement;
    CElement *parent = root->Parent();
    const auto &kids = parent->Children();
    // The place among the children is compared as well, since a strip taken out and added again
    // would still have the same parent.
    const auto place = std::find(kids.begin(), kids.end(), root) - kids.begin();
    EXPECT_EQ(nano->MoveNanoFilmstrip(parent), 0);
    EXPECT_EQ(root->Parent(), parent);
    EXPECT_EQ(std::find(kids.begin(), kids.end(), root) - kids.begin(), place) << "not taken out and added again";

    // A hidden strip moved to another room stays hidden, and the big filmstrip goes with it.
    root->Hide(0);
    CElement *seq = map->FindByPathName("seq room");
    nano->MoveNanoFilmstrip(seq);
    EXPECT_EQ(root->Parent(), seq);
    EXPECT_FALSE(root->Visible());
    EXPECT_EQ(GetFilmstrip()->container->Parent(), root);
}

TEST_F(BigStripTest, TheResetButtonOpensTheEditMenuAboveIt)
{
    CResourceEnv menus(std::string(VORN_BUILD_DIR) + "/ornaos/data/popupmenu.dat");
    ASSERT_TRUE(menus.IsValid());
    // The environment is local to this test, so the pointer is set back to null at the end, after
    // the menus are destroyed.
    SetPopUpMenuResources(&menus);
    ASSERT_EQ(CreateMainMenus(map), 0);
    ASSERT_NE(TheEditMenu, nullptr);
    CFilmstrip *big = MakeBig();
    CElement *button = big->resetButton;
    // With no lines given, the script holds only the long wait that Script adds, so nothing
    // follows the press.
    EXPECT_EQ(PressOn(button, {}), 0);
    EXPECT_TRUE(TheEditMenu->IsOpen());
    CElement *menu = TheEditMenu->MenuElement();
    const CiRect at = menu->LocalToKelvoDesktop(menu->LocalLocation());
    const CiRect b = button->LocalToKelvoDesktop(button->LocalLocation());
    EXPECT_EQ(at.left, b.left - 17 + 1) << "the menu keeps one pixel off the point";
    // The menu's height is subtracted, so its bottom edge lands 36 pixels below the button's top
    // however tall it is.
    EXPECT_EQ(at.top, b.top - menu->Location().Height() + 35 + 1);
    // Pressed again while open, it stays as it is.
    EXPECT_EQ(PressOn(button, {}), 0);
    EXPECT_TRUE(TheEditMenu->IsOpen());
    DestroyMainMenus();
    SetPopUpMenuResources(nullptr);
}

// Playing itself is seen in the running rooms (tests/shell); here the message of a play out of memory.
TEST_F(BigStripTest, TheProjectorTellsWhenThePlayRanOutOfMemory)
{
    MakeBig();
    CResourceEnv prompts(std::string(VORN_BUILD_DIR) + "/ornaos/data/prompt.dat");
    CIxText strings(&prompts, "Ask Strings", -1);
    // The string set is local too, so the source is cleared before the test ends.
    SetAppStringSource(&strings);
    // Result 9 must give exactly one notice; 24, another nonzero result, must give none, and both
    // must come back unchanged.
    for (long result : {9L, 24L}) {
        // Cleared for each row, or the notice from the first would be counted again in the second.
        CAppl::ClearSaid();
        // Static, so the lambda can read it without a capture and still convert to a plain
        // function pointer.
        static long g_result;
        g_result = result;
        EXPECT_EQ(PlayFromProjector([](uint8_t, uint8_t, std::string *) { return g_result; }), result);
        int told = 0;
        for (const auto &[kind, text] : CAppl::Said()) told += kind == "notify" && text == AppStringCopy(148);
        EXPECT_EQ(told, result == 9 ? 1 : 0);
    }
    SetAppStringSource(nullptr);
}
