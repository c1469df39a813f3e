// The animate room's road, as a user takes it: the program itself opens a show written by the engine's own
// save, and the transition dialogs choose and write transitions (docs/dialogs/road.vs); the saved show then
// holds them.
#include "engine/common/CStack.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CPngFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;
namespace fs = std::filesystem;

namespace {

class AnimateRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vorn-animate-road-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        for (const char *d : {"state", "runtime"}) fs::create_directories(dir / d);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program (or a tool) in the scratch folder; stderr goes to a file there. The exit status.
    int Run(const std::string &program, const std::vector<std::string> &args, const std::vector<std::string> &env)
    {
        std::vector<std::string> all = env;
        for (char **e = environ; *e; ++e) {
            std::string kv = *e;
            std::string key = kv.substr(0, kv.find('=') + 1);
            bool ours = false;
            for (const std::string &mine : env) ours = ours || mine.rfind(key, 0) == 0;
            if (!ours) all.push_back(kv);
        }
        const std::string err = (dir / "stderr.txt").string();
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char *> argv{const_cast<char *>(program.c_str())}, envp;
            for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            for (std::string &s : all) envp.push_back(s.data());
            envp.push_back(nullptr);
            if (::chdir(dir.c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Err()
    {
        std::ifstream f(dir / "stderr.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The slides of a show file, read as the program reads them.
    struct Read {
        std::string name;
        float speed;
    };
    std::vector<Read> Transitions(const fs::path &show)
    {
        std::vector<Read> out;
        EXPECT_EQ(InitImageLinks(), 0);
        CMemBlock image(CMemPool::Data());
        CStack stack;
        CShowSettings settings;
        CShowSlides slides(CMemPool::Objects(), 0, 8, 1.0f);
        EXPECT_EQ(ReadShowFileImage(CFileSp(show.string()), image), 0);
        EXPECT_EQ(PushShowImage(stack, image), 0);
        EXPECT_EQ(PopShowHeader(stack, settings), 0);
        EXPECT_EQ(PopSlides(stack, slides, -1, nullptr), 0);
        for (size_t i = 0; i < slides.Count(); ++i)
            if (slides[i]->ImageLink()) out.push_back({slides[i]->transitionName, slides[i]->transitionSpeed});
        DeleteShowSlides(slides);
        TermImageLinks();
        return out;
    }
    static uint32_t Pixel(const CImage &shot, int32_t x, int32_t y) { return shot.At(x, y) & 0xFFFFFFu; }

    fs::path dir;
};

TEST_F(AnimateRoad, TheTransitionDialogsWriteTheSlidesAndTheirPreviewsPlay)
{
    const fs::path show = dir / "trip.sas";
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/tests/vorn_animate_show", {show.string()}, {}), 0) << Err();
    const std::vector<Read> before = Transitions(show);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[0].name, "Dissolve");
    EXPECT_EQ(before[1].name, "");

    const std::string script = std::string(VORN_SOURCE_DIR) + "/docs/dialogs/road.vs";
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/vornstudio", {},
                  {"VORN_BACKEND=offscreen", "SDL_AUDIODRIVER=dummy", "VORN_SCRIPT=" + script,
                   "VORN_DIALOG_REPLIES=" + show.string(), "XDG_STATE_HOME=" + (dir / "state").string(),
                   "XDG_RUNTIME_DIR=" + (dir / "runtime").string()}),
              0)
        << Err();
    const std::string err = Err();
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: ask:"), std::string::npos) << err;
    for (const char *gone : {"EnterAnimateRoom", "RefreshAnimatePanels", "PostPanelRefresh", "DialogMode",
                             "SaveEditRoomState", "TearDownAnimateRoom"})
        EXPECT_EQ(err.find(std::string("vorn: seam: ") + gone + "\n"), std::string::npos) << gone;

    // The first slide plays "Ripple" into the second at the dragged speed; the second "Dissolve" at the
    // slowest speed; the others are as they were.
    const std::vector<Read> after = Transitions(show);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0].name, "Ripple");
    EXPECT_NEAR(after[0].speed, 92.0f / 104.0f, 1e-5);
    EXPECT_EQ(after[1].name, "Dissolve");
    EXPECT_EQ(after[1].speed, 0.0f);
    EXPECT_EQ(after[2].name, before[2].name);
    EXPECT_EQ(after[3].name, before[3].name);

    // Mid-preview pictures. The previous panel's ripple: the second page's blue sky spreads from the middle
    // while the corners still show the first page's orange one. The next panel's dissolve: its page (black
    // around a small picture) mixed with the current page's green hill.
    CImage room, in, out;
    ASSERT_EQ(LoadPng((dir / "animate-room.png").string(), room), 0);
    ASSERT_EQ(LoadPng((dir / "in-transition.png").string(), in), 0);
    ASSERT_EQ(LoadPng((dir / "out-transition.png").string(), out), 0);
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 255); };
    const uint32_t firstSky = Pixel(room, 124, 200), middle = Pixel(in, 124, 200);
    EXPECT_GT(channel(firstSky, 16), channel(firstSky, 0));
    EXPECT_GT(channel(middle, 0), channel(middle, 16)) << std::hex << middle;
    EXPECT_EQ(Pixel(in, 37, 187), Pixel(room, 37, 187));
    const uint32_t hill = Pixel(room, 400, 330), nextBefore = Pixel(room, 676, 300), mixed = Pixel(out, 676, 300);
    EXPECT_EQ(nextBefore, 0u);
    for (int shift : {8, 16}) {
        EXPECT_GT(channel(mixed, shift), 0) << std::hex << mixed;
        EXPECT_LT(channel(mixed, shift), channel(hill, shift)) << std::hex << mixed << " " << hill;
    }
}

} // namespace
