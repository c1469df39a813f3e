// Full-screen playback from the sequence strip: what is hidden and put back, and where the show starts.
#include "strip_fixture.h"

#include "collect/PlayFromSequence.h"
#include "engine/studio/CShow.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CMapElement.h"
#include "engine/studio/CPlayer.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImTransMgr.h"
#include "kelvo/ui/CScreenOutput.h"

#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using striptest::Add;

// Runs PlayShow on an offscreen tree in which the player's image lies under a hidden blackout,
// beside a room that is in view. PlayShow comes back only when the show is over, so a test acts
// through Beat, a callback subscribed for the length of the test. Beat notes whether the room is
// hidden and which colours appear, then calls the test's script, which injects the keys that end a
// hold or the show. Picture fills the slots beforehand; afterwards the tests check the return
// code, the elements in view and the colours seen.
class PlayApp : public CPlatform {
public:
    PlayApp() : CPlatform(CPlatformParms{"Play Test", 1, 2, 3, nullptr, 0, 101, 0}) {}
};

// The currentRoom service reads this at each call, so a test changes rooms by assigning it before
// PlayShow.
long g_room = 1;

class PlayFromSeq : public striptest::StripTest {
protected:
    void SetUp() override
    {
        StripTest::SetUp();
        app = std::make_unique<PlayApp>();
        blackout = Add(canvas->RootElement(), new CCoElement("blackout"), CiRect(0, 0, 768, 1024));
        // Beat takes a visible blackout as the sign that a show is running, and AllShown wants it
        // hidden again afterwards, so it has to start hidden.
        blackout->Hide(0);
        // The rectangle is top, left, bottom, right: 580 - 100 = 480 high and 840 - 200 = 640
        // wide, the width Beat looks for.
        imel = static_cast<CImElement *>(Add(blackout, new CImElement("player imel"), CiRect(100, 200, 580, 840)));
        map = new CMapElement("map room");
        Add(room, map, CiRect(0, 0, 500, 1024));
        seqRoom = Add(map, new CCoElement("sort room"), CiRect(0, 0, 500, 1024));
        pebbles = Add(seqRoom, new CCoElement("pebbles"), CiRect(0, 0, 100, 100));
        floater = Add(seqRoom, new CCoElement("floater"), CiRect(0, 0, 50, 50));
        map->ShowChild(seqRoom);
        strip = Create();
        // A new strip has this at 1; with 0 the pages go on by their displayDelay and need no
        // click.
        strip->clickToAdvance = 0;
        g_room = 1;
        CPlayShowServices services;
        services.currentRoom = [] { return g_room; };
        SetPlayShowServices(services);
        // The fixture's address is both the argument Beat casts back and the key TearDown
        // unsubscribes with, so the two calls must pass the same pointer.
        CAppl::SubscribeToHCF(this, &PlayFromSeq::Beat);
        COffscreenBackend::Running()->SetPollStep(1000);
    }
    void TearDown() override
    {
        // Goes first: Beat reads elements that the base TearDown destroys together with the
        // canvas.
        CAppl::RemoveFromHCF(this);
        SetPlayShowServices(CPlayShowServices());
        app.reset();
        StripTest::TearDown();
    }
    // A slot with a picture of its own colour, 0xRRGGBB.
    CImLink *Picture(long slot, uint32_t colour)
    {
        // 64 pixels make the 8 x 8 picture, 32 bytes a row; the OR sets the alpha byte, so
        // 0x00FF00 is stored as opaque 0xFF00FF00.
        std::vector<uint32_t> px(64, 0xFF000000u | colour);
        // The name depends on the slot alone, so calling Picture again for a slot writes back a
        // file that an earlier round removed or spoiled.
        const std::string path = (dir / ("slot" + std::to_string(slot) + ".png")).string();
        EXPECT_EQ(SavePng(path, px.data(), 8, 8, 32), 0);
        CImLink *made = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(made, CFileSp(path)), 0);
        CSeqElement *slide = strip->SlideAt(slot);
        slide->link = made;
        slide->displayDelay = 0.5f;
        std::strcpy(slide->transitionName, "Cut");
        paths[slot] = path;
        return made;
    }
    // Static so that it can be handed over as a plain callback; the fixture comes back in through
    // id.
    static long Beat(void *id, CCFEntryParms *, CCFEntryData *)
    {
        auto *self = static_cast<PlayFromSeq *>(id);
        if (self->blackout->Visible()) {
            // Assigned anew on each pass with the blackout up, so after a show it tells of the
            // last such pass; one element in view there makes it false.
            self->hiddenWhilePlaying = !self->seqRoom->Visible() && !self->pebbles->Visible() && !self->floater->Visible();
            CImage *screen = self->imel->Image();
            // The image can be absent before the first page is up; the width test makes sure that
            // (320, 240) is the middle of a 640-wide page.
            if (screen && screen->Width() == 640) {
                const uint32_t c = screen->At(320, 240) & 0xFFFFFF;
                // A colour is added only when it differs from the last one: passes that see red,
                // red, green leave {red, green}, the order of the pages whatever number of passes
                // each one lasts.
                if (self->colours.empty() || self->colours.back() != c) self->colours.push_back(c);
            }
        }
        // Runs after the colour is noted, so a key the script injects can't keep this pass's page
        // out of colours. It also runs while the blackout is down, which is why the scripts check
        // for that themselves.
        if (self->script) self->script();
        return 0;
    }
    bool AllShown() const { return seqRoom->Visible() && pebbles->Visible() && floater->Visible() && !blackout->Visible(); }

    std::unique_ptr<PlayApp> app;
    CNanoFilmstrip *strip = nullptr;
    CElement *blackout = nullptr, *seqRoom = nullptr, *pebbles = nullptr, *floater = nullptr;
    CImElement *imel = nullptr;
    CMapElement *map = nullptr;
    std::map<long, std::string> paths;
    std::vector<uint32_t> colours;
    bool hiddenWhilePlaying = false;
    std::function<void()> script;
};

TEST_F(PlayFromSeq, RoomsComeBackAfterAnEndEscAndARenderError)
{
    struct Case {
        const char *what;
        bool esc, corrupt;
        // A negative code means no fixed value: the result must then be neither 0, the normal end,
        // nor 24, the answer to Esc.
        long code;
    } cases[] = {{"normal end", false, false, 0}, {"Esc", true, false, 24}, {"render error", false, true, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Picture(0, 0xFF0000);
        Picture(1, 0x00FF00);
        Picture(2, 0x0000FF);
        // Done after Picture has made the link, so the slot still counts as used and the failure
        // comes only when the show needs the picture.
        if (c.corrupt) std::ofstream(paths[2], std::ios::trunc) << "not a picture";
        hiddenWhilePlaying = false;
        bool typed = false;
        // Captures this round's c and typed by reference, so each round assigns its own script
        // before it calls PlayShow.
        script = [&] {
            if (c.esc && !typed) {
                COffscreenBackend::Running()->InjectKey(kVkEscape, 0);
                typed = true;
            }
            // The end-of-show hold ends on a key that ends its pause.
            if (!c.esc && blackout->Visible()) COffscreenBackend::Running()->InjectKey(kVkRight, 0);
        };
        const long result = PlayShow(0, 0);
        if (c.code >= 0) {
            EXPECT_EQ(result, c.code);
        } else {
            EXPECT_NE(result, 0);
            EXPECT_NE(result, 24);
        }
        EXPECT_TRUE(hiddenWhilePlaying);
        EXPECT_TRUE(AllShown());
        // Keys may have been injected on passes after the one that took effect; left in the queue,
        // they would reach the next round's show.
        CPlatform::FlushQueue();
    }
}

TEST_F(PlayFromSeq, AShowWithoutPicturesReturnsAtOnce)
{
    EXPECT_EQ(PlayShow(0, 0), 0);
    EXPECT_TRUE(AllShown());
    EXPECT_TRUE(colours.empty());
}

TEST_F(PlayFromSeq, TheShowStartsAtTheCurrentSlideEvenWhenEarlierOnesAreLeftOut)
{
    struct Case {
        const char *what;
        long room, current;
        uint32_t first;
    } cases[] = {
        {"seq room: the current slide, after a slide left out", 1, 2, 0x0000FF},
        {"in room: always the first page", 0, 2, 0xFF0000},
        {"current slot after the last used one: the first page", 1, 5, 0xFF0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Picture(0, 0xFF0000);
        Picture(1, 0x00FF00);
        Picture(2, 0x0000FF);
        // With slot 1 left out the show holds slots 0, 2 and 3. Current slot 2 is page 1 there,
        // blue; using the slot number as the page number would give page 2, this yellow one, so
        // the mistake would show.
        Picture(3, 0xFFFF00);
        std::filesystem::remove(paths[1]);   // left out of the show
        g_room = c.room;
        strip->SetCurrentIndex(c.current);
        // The check reads front(), which would otherwise still be the first colour of the round
        // before.
        colours.clear();
        script = [&] { if (blackout->Visible()) COffscreenBackend::Running()->InjectKey(kVkEscape, 0); };
        EXPECT_EQ(PlayShow(0, 0), 24);
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(colours.front(), c.first);
        CPlatform::FlushQueue();
    }
}

// The page sits inside the main window, away from its corner: the "Dissolve" between two slides is drawn
// straight on the screen there, and the pages still come in order.
TEST_F(PlayFromSeq, DissolveIsDrawnOnTheScreenWhereThePageSitsInTheWindow)
{
    // A desktop the window's size, as the program has it.
    CBackend::Stop();
    // Set just before Start and removed just after, so that no later backend start sees it.
    setenv("VORN_DESKTOP", "1024x768", 1);
    CBackend::Start(CBackend::Type::Offscreen);
    unsetenv("VORN_DESKTOP");
    // SetUp gave the step to the backend that was just stopped; the new one needs it again.
    COffscreenBackend::Running()->SetPollStep(1000);
    CImTransMgr mgr;
    ASSERT_EQ(mgr.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/trans"), 0);
    SetImTransMgr(&mgr);
    Picture(0, 0xFF0000);
    Picture(1, 0x00FF00);
    for (long slot : {0L, 1L}) std::strcpy(strip->SlideAt(slot)->transitionName, "Dissolve");
    script = [&] { if (blackout->Visible()) COffscreenBackend::Running()->InjectKey(kVkRight, 0); };
    const uint64_t before = CScreenOutput::StepsOnScreen();
    EXPECT_EQ(PlayShow(0, 0), 0);
    // mgr is a local object, so the global pointer to it is cleared before it goes out of scope.
    SetImTransMgr(nullptr);
    EXPECT_GT(CScreenOutput::StepsOnScreen() - before, 2u);
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours[0], 0xFF0000u);
    // The last entry is compared, not the second, so colours noted between the two pages do no
    // harm.
    EXPECT_EQ(colours.back(), 0x00FF00u);
    CPlatform::FlushQueue();
}

// User plus system time of all threads of the process, in seconds: 1 s and 250000 us give 1.25.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// On a real window, two pages of 2 s each: the page waits sleep between loop passes, so the whole
// process (render thread included) spends well under a second of CPU on the 4 s from the first page on.
TEST_F(PlayFromSeq, TimedPagesOnARealWindowLeaveTheProcessorIdle)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    setenv("VORN_DESKTOP", "1024x768", 1);
    CBackend *sdl = CBackend::Start(CBackend::Type::Sdl);
    unsetenv("VORN_DESKTOP");
    // Start may hand back a backend of another type, on which the CPU figure would mean nothing.
    ASSERT_EQ(sdl->GetType(), CBackend::Type::Sdl) << "DISPLAY is set but SDL could not open it";
    Picture(0, 0xFF0000);
    Picture(1, 0x00FF00);
    for (long slot : {0L, 1L}) strip->SlideAt(slot)->displayDelay = 2.0f;
    // Below zero means not started; still negative at the end, it tells that no page was ever
    // seen.
    double cpuStart = -1;
    std::chrono::steady_clock::time_point wallStart;
    bool ended = false;
    script = [&] {
        // The clocks start once the first page is up (the window's renderer is made before that).
        if (cpuStart < 0 && !colours.empty()) {
            cpuStart = ProcessCpuSeconds();
            wallStart = std::chrono::steady_clock::now();
        }
        // Once both pages have had their time the end-of-show hold begins; a real Esc ends it.
        auto *player = reinterpret_cast<CPlayer *>(blackout->UserData(0));
        if (!ended && player && player->Paused()) {
            // Goes through SDL's own event queue, since the offscreen backend's InjectKey isn't
            // there in this test.
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
            ended = true;
        }
    };
    EXPECT_EQ(PlayShow(0, 0), 24);
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    ASSERT_GE(cpuStart, 0.0);
    EXPECT_TRUE(ended);
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF0000, 0x00FF00}));
    // Two pages of 2 s make 4 s; the clock starts on the first pass that sees a colour, a little
    // after the page is up, hence 3.9.
    EXPECT_GE(wall, 3.9);
    EXPECT_LT(cpu, 1.0) << "CPU seconds for " << wall << " s of playback";
}

} // namespace
