// VORN_SCRIPT: the parser refuses what it cannot read, commands are fed as the program pumps, and a
// whole program runs from a script to its end.
#include "AppFixture.h"

#include "kelvo/app/CTimer.h"
#include "kelvo/backend/offscreen/CScriptDriver.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TEST(ScriptParse, RefusesBadLinesWithTheLineNumber) {
    const char *bad[] = {"wait", "wait -5", "key", "key Nope", "key A meta", "move 1", "click 1 2 left",
                         "shot", "jump 3", "quit now", "press x 2", "release 1 2 shift",
                         "click 1 2 shift right", "press 1 2 meta"};
    for (const char *line : bad) {
        SCOPED_TRACE(line);
        CScriptDriver d;
        std::string error;
        EXPECT_EQ(d.Parse(std::string("# comment\n\n") + line + "\n", error), 2);
        EXPECT_NE(error.find("line 3"), std::string::npos);
    }
    CScriptDriver d;
    std::string error;
    EXPECT_EQ(d.Parse("wait 10\nkey F12 shift control option\nkey pagedown\ntext hé llo\nmove 1 2\n"
                      "press 3 4 right\nrelease 3 4\nclick 5 6\nclick 5 6 right shift control option\n"
                      "press 7 8 option\ndrop /a /b\nshot x.png\nquit\n", error), 0)
        << error;
}

class ScriptFeedTest : public AppFixture {};

TEST_F(ScriptFeedTest, CommandsAreFedAtPumpsOnTheDrivenClock) {
    std::string path = testing::TempDir() + "feed.script";
    std::ofstream(path) << "press 10 20\nwait 300\nrelease 10 20\n";
    std::string error;
    ASSERT_EQ(Off().LoadScript(path, error), 0) << error;
    RecordingApp app;
    Off().LoopStarted();
    // A hold loop that only polls: the release comes after 300 ms of driven time.
    CTimer timer;
    EXPECT_TRUE(CPlatform::ButtonDown());
    while (CPlatform::ButtonDown()) CTimer::DelayMilliSeconds(10);
    EXPECT_GE(timer.DeltaMilliSeconds(), 300);
    EXPECT_LT(timer.DeltaMilliSeconds(), 330);
    EXPECT_TRUE(Off().ScriptDone());
    // The end of the script closes the program.
    app.onProcess = [&] { if (app.passes > 100000) app.Stop(); };
    app.Run();
    EXPECT_EQ(app.stopCalls, 1);
}

// A modified click keeps its modifiers through the wait after it; a press keeps them until its release.
TEST_F(ScriptFeedTest, ModifiersAreHeldForTheClickAndThePress) {
    std::string path = testing::TempDir() + "modifiers.script";
    std::ofstream(path) << "click 10 20 shift control\nwait 100\npress 30 40 option\nwait 100\nrelease 30 40\n"
                           "wait 10\n";
    std::string error;
    ASSERT_EQ(Off().LoadScript(path, error), 0) << error;
    Off().LoopStarted();
    // The click is over at the first pump, but Shift and Control are still down while the wait runs.
    EXPECT_FALSE(CPlatform::ButtonDown());
    EXPECT_TRUE(CPlatform::ShiftDown());
    EXPECT_TRUE(CPlatform::ControlDown());
    EXPECT_FALSE(CPlatform::OptionDown());
    CTimer::DelayMilliSeconds(101);
    EXPECT_FALSE(CPlatform::ShiftDown());
    EXPECT_FALSE(CPlatform::ControlDown());
    EXPECT_TRUE(CPlatform::ButtonDown());
    EXPECT_TRUE(CPlatform::OptionDown());
    CTimer::DelayMilliSeconds(101);
    EXPECT_FALSE(CPlatform::ButtonDown());
    EXPECT_FALSE(CPlatform::OptionDown());
}

// A script that ends in a wait lets the program run for that long before it is told to quit.
TEST_F(ScriptFeedTest, ATrailingWaitHoldsTheQuit) {
    std::string path = testing::TempDir() + "trailing.script";
    std::ofstream(path) << "wait 500\n";
    std::string error;
    ASSERT_EQ(Off().LoadScript(path, error), 0) << error;
    RecordingApp app;
    Off().LoopStarted();
    CTimer timer;
    app.Run();
    EXPECT_EQ(app.stopCalls, 1);
    EXPECT_GE(timer.DeltaMilliSeconds(), 500);
}

namespace {

std::string ReadAll(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(ScriptRun, DrivesAWholeProgramToItsEnd) {
    std::string dir = testing::TempDir() + "script_run";
    std::filesystem::create_directories(dir);
    std::string shot = dir + "/after.png", err = dir + "/stderr.txt", script = dir + "/demo.script";
    std::filesystem::remove(shot);
    std::ofstream(script) << "wait 100\n"
                             "click 12 34\n"
                             "wait 50\n"
                             "text hello\n"
                             "key Enter\n"
                             "click 7 8 right\n"
                             "wait 50\n"
                             "drop /tmp/one.jpg\n"
                             "wait 20\n"
                             "shot " << shot << "\n";
    std::string cmd = "VORN_BACKEND=offscreen VORN_DESKTOP=160x120 VORN_START_KEYS=shift VORN_SCRIPT=" + script +
                      " " VORN_BUILD_DIR "/tests/script_demo 2>" + err;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(err);
    EXPECT_EQ(ReadAll(err),
              "vorn: notify: shift held at start\n"
              "vorn: notify: click at 12 34\n"
              "vorn: notify: typed hello\n"
              "vorn: notify: right click at 7 8\n"
              "vorn: notify: dropped /tmp/one.jpg\n"
              "vorn: tell: Error 0\n");
    CImage frame;
    ASSERT_EQ(LoadPng(shot, frame), 0);
    EXPECT_EQ(frame.Width(), 160);
    EXPECT_EQ(frame.Height(), 120);
    EXPECT_EQ(frame.At(80, 60) & 0xFFFFFFu, 0x0000FFu);   // the right click's colour
}

// The documented stop: status 2 and the line naming the script, the line and the problem.
TEST(ScriptRun, AnUnreadableScriptStopsTheProgram) {
    std::string script = testing::TempDir() + "bad.script";
    std::string err = testing::TempDir() + "bad.err";
    std::ofstream(script) << "wait 10\nfly 3\n";
    std::string cmd = "VORN_BACKEND=offscreen VORN_SCRIPT=" + script + " " VORN_BUILD_DIR "/tests/script_demo 2>" + err;
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadAll(err).rfind("vorn: fatal: script " + script + ": line 2: ", 0), 0u) << ReadAll(err);
}
