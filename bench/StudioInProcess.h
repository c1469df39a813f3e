// vornstudio started inside a benchmark as the program starts itself: offscreen, over a state folder of
// its own, with the resources of the build folder; and files dropped on it as one window drop.
#pragma once

#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/io/CFileSp.h"
#include "shell/COrnashow.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The program after its start (memory: the bytes its pools may take); IsRunning says whether it started.
inline COrnashow *StartStudio(const std::filesystem::path &state, uint64_t memory)
{
    std::filesystem::create_directories(state);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::setenv("VORN_BACKEND", "offscreen", 1);
    CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
    KelvoSysInitialize_(0, 0);
    auto *app = new COrnashow(COrnashow::PlatformParms(memory));
    app->RunBegin();
    return app;
}

inline void EndStudio(COrnashow *app)
{
    app->RunEnd();
    delete app;
    KelvoSysTerminate_(0);
}

inline void DropFiles(COrnashow &app, const std::vector<std::string> &files)
{
    CDropData data;
    data.files = files;
    CWindowsMessage m;
    m.message = kMsgDropFiles;
    m.drop = &data;
    app.DispatchWindowsMessage(m);
}

}  // namespace bench
