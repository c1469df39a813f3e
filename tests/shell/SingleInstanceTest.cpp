/*
 * Tests the handing over of arguments from a second process to the running one through a Unix
 * socket. The listener calls Listen and then Poll until something arrives, while the newcomer
 * calls TryHandOver and learns from its result whether the arguments were taken. The fixture
 * points XDG_RUNTIME_DIR at a directory of its own, which keeps the sockets apart from those of a
 * real session.
 */
#include "os/CSingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime_ = fs::temp_directory_path() / ("vorn-runtime-" + std::to_string(::getpid()));
        fs::create_directories(runtime_);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(runtime_); }
    fs::path runtime_;
};

TEST_F(SingleInstance, ASecondProcessHandsItsArgumentsOverInOrder)
{
    CSingleInstance running("kelvo dispatcher [win32]", "Telvar VORN");
    EXPECT_FALSE(running.TryHandOver({"x"}));   // nobody listens yet
    ASSERT_TRUE(running.Listen());
    EXPECT_EQ(running.SocketPath().rfind(runtime_.string(), 0), 0u);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it runs neither the test framework's remaining work
    // nor the destructors of inherited objects.
    if (child == 0) {
        CSingleInstance second("kelvo dispatcher [win32]", "Telvar VORN");
        // The space and the empty last string check that argument boundaries and count survive the
        // transfer.
        bool handed = second.TryHandOver({"/a/one.jpg", "/b/two words.shw", ""});
        ::_exit(handed ? 0 : 1);
    }
    std::vector<std::vector<std::string>> got;
    while (got.empty()) {
        got = running.Poll();
        if (got.empty())
            ::usleep(1000);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{"/a/one.jpg", "/b/two words.shw", ""}));
}

TEST_F(SingleInstance, AStaleSocketIsTakenOverAndALiveOneIsNot)
{
    CSingleInstance channel("kelvo dispatcher [win32]", "Telvar VORN");
    // A socket file left behind by an instance that crashed: bound once, nobody listening.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", channel.SocketPath().c_str());
    // bind creates the socket file and closing the descriptor does not remove it, which leaves the
    // stale state.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(channel.SocketPath()));
    EXPECT_FALSE(channel.TryHandOver({"a"}));
    EXPECT_TRUE(channel.Listen());

    CSingleInstance rival("kelvo dispatcher [win32]", "Telvar VORN");
    EXPECT_FALSE(rival.Listen());
    // The second name makes a different socket path, so another program can listen beside the
    // first.
    CSingleInstance player("kelvo dispatcher [win32]", "VORN Player");
    EXPECT_NE(player.SocketPath(), channel.SocketPath());
    EXPECT_TRUE(player.Listen());
}

TEST(SingleInstanceArguments, RelativeNamesBecomeAbsolute)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(CSingleInstance::Absolute("a.jpg"), std::string(cwd) + "/a.jpg");
    EXPECT_EQ(CSingleInstance::Absolute("/x/a.jpg"), "/x/a.jpg");
}

} // namespace
