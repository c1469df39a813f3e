// The authoring program's start-up up to the running rooms, in-process on the offscreen back end, with
// the shipped application resources and a persistent store of the test's own.
#pragma once

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CMapElement.h"
#include "shell/COrnashow.h"
#include "shell/RoomSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Runs the whole program inside the test process and drives it by hand: input is injected into the
// offscreen back end, the clock is moved on request, and a heartbeat makes the program react.
// SetUp prepares a private state folder before starting the program, and TearDown ends the program
// before deleting that folder. Nothing happens between calls, so a test must call Beat, or a
// helper that does, to see an effect.
class RoomsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's store.
        state_ = std::filesystem::temp_directory_path() / ("vorn-rooms-" + std::to_string(::getpid()));
        std::filesystem::create_directories(state_);
        ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
        CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
        Start();
    }
    void TearDown() override
    {
        Finish();
        CFileSp::SetApplicationFolder("");
        std::filesystem::remove_all(state_);
    }
    void Start()
    {
        KelvoSysInitialize_(0, 0);
        CAppl::ClearSaid();
        app = new COrnashow(COrnashow::PlatformParms(uint64_t(1) << 30));
        app->RunBegin();
        ASSERT_TRUE(app->IsRunning());
        Beat();
    }
    void Finish()
    {
        // A test may finish the program early; TearDown's second call then finds null and does
        // nothing.
        if (!app) return;
        app->RunEnd();
        delete app;
        app = nullptr;
        KelvoSysTerminate_(0);
    }
    COffscreenBackend &Off() { return *COffscreenBackend::Running(); }
    void Beat(int64_t ms = 0)
    {
        // The clock counts microseconds: Beat(200) moves it by 200000. Beat() runs a pass without
        // moving it here.
        if (ms > 0) Off().AdvanceClock(uint64_t(ms) * 1000);
        CAppl::Heartbeat();
    }
    void Move(int32_t x, int32_t y)
    {
        Off().InjectMove(x, y);
        Beat();
    }
    void Key(int32_t vk, uint8_t ch, bool control, bool shift = false)
    {
        Off().InjectKey(vk, ch, shift, control, false);
        Beat();
    }
    // The room's switch runs at the next pass.
    void GoTo(long room)
    {
        RequestRoom(room);
        Beat();
    }
    static CImElement *Image(const char *name)
    {
        CElement *map = MapRoomElement();
        CElement *root = map ? map->Root() : nullptr;
        CElSystem *system = root ? root->Descendency() : nullptr;
        // Null stands both for a name that is not found and for an element that is not a
        // CImElement.
        return system ? dynamic_cast<CImElement *>(system->FindByName(name)) : nullptr;
    }
    static int Count(const std::string &kind, const std::string &text)
    {
        int n = 0;
        for (const auto &[k, t] : CAppl::Said()) n += k == kind && t == text;
        return n;
    }

    COrnashow *app = nullptr;
    std::filesystem::path state_;
};
