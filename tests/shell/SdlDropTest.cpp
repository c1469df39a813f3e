// Under a display, files dropped on the window arrive as SDL's drop events and become pebbles.
#include "drop_files.h"
#include "rooms_fixture.h"

#include "collect/CPebbleNet.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/backend/sdl/CSdlBackend.h"

#include <SDL.h>

namespace {

class SdlDrop : public RoomsFixture {
protected:
    void SetUp() override
    {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        // The order matters: the current system ends, the SDL backend starts, and only then does
        // the base fixture set up on it.
        KelvoSysTerminate_(0);
        ::setenv("VORN_WINDOWED", "1", 1);
        CBackend::Start(CBackend::Type::Sdl);
        ASSERT_NE(CSdlBackend::Running(), nullptr) << "DISPLAY is set but SDL could not open it";
        RoomsFixture::SetUp();
    }
    void TearDown() override
    {
        RoomsFixture::TearDown();
        ::unsetenv("VORN_WINDOWED");
    }
    static void Push(Uint32 type, const std::string &file = std::string())
    {
        SDL_Event e{};
        e.type = type;
        // SDL leaves the path to the event's receiver to free with SDL_free, so each file event
        // needs its own copy from SDL's allocator; begin and complete events carry null.
        e.drop.file = file.empty() ? nullptr : SDL_strdup(file.c_str());
        e.drop.windowID = SDL_GetWindowID(CSdlBackend::Running()->Window());
        // SDL_PushEvent returns 0 for an event dropped by a filter, so only 1 counts as queued.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

TEST_F(SdlDrop, DroppedFilesBecomePebbles)
{
    std::vector<std::string> five = dropfiles::WriteFive(state_ / "drop");
    ASSERT_EQ(five.size(), 5u);
    Push(SDL_DROPBEGIN);
    for (const std::string &f : five) Push(SDL_DROPFILE, f);
    Push(SDL_DROPCOMPLETE);
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(10);
        Beat();
    }
    size_t pebbles = 0;
    // The surface's children need not all be pebbles, so only those AsPebble accepts are counted.
    for (CElement *e : PebbleSurfaceElement()->Children()) pebbles += AsPebble(e) != nullptr;
    EXPECT_EQ(pebbles, 5u);
    EXPECT_EQ(PebbleSurfaceElement()->UserData(3), 5);
}

} // namespace
