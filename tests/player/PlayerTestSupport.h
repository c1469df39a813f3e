// Shared set-up of the player's tests: a scratch folder, the source string table, and the messages said.
#pragma once

#include "kelvo/app/CAppl.h"
#include "player/PlayerStrings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// What one run of the player program said on its error stream, and how it ended.
struct ProgramRun {
    int status = -1;
    std::string err;
    bool Says(const std::string &line) const { return err.find(line) != std::string::npos; }
    size_t Count(const std::string &text) const
    {
        size_t n = 0;
        for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++n;
        return n;
    }
    // The pages shown, in order.
    std::vector<int> Shown() const
    {
        std::vector<int> pages;
        std::regex shown("vorn: trace: Showing page (\\d+)\\.");
        for (auto it = std::sregex_iterator(err.begin(), err.end(), shown); it != std::sregex_iterator(); ++it)
            pages.push_back(std::stoi((*it)[1]));
        return pages;
    }
};

// How the player program is run: from a folder, on the offscreen back end with its trace, a script of
// input and the open dialog's replies.
struct ProgramOptions {
    std::string program = VORN_BUILD_DIR "/vornplayer";
    std::string argument;         // the command line; none when empty
    std::string script = "wait 3500\nquit\n";
    std::string replies;          // for the open dialog, ';' between them
    std::string environment;      // further assignments before the program
    bool withoutLibraryPath = false;   // LD_LIBRARY_PATH unset for the program
};

// Runs the program in dir (its script and error stream are written there).
inline ProgramRun RunPlayer(const std::string &dir, const ProgramOptions &o)
{
    const std::string scriptPath = dir + "/run.script", errPath = dir + "/stderr.txt";
    std::ofstream(scriptPath, std::ios::binary) << o.script;
    std::ostringstream cmd;
    cmd << "cd '" << dir << "' && VORN_BACKEND=offscreen VORN_TRACE=1 SDL_AUDIODRIVER=dummy VORN_CD_DEVICE= "
        << "VORN_SCRIPT='" << scriptPath << "'";
    if (!o.replies.empty()) cmd << " VORN_DIALOG_REPLIES='" << o.replies << "'";
    if (!o.environment.empty()) cmd << " " << o.environment;
    if (o.withoutLibraryPath) cmd << " env -u LD_LIBRARY_PATH";
    cmd << " '" << o.program << "'";
    if (!o.argument.empty()) cmd << " '" << o.argument << "'";
    cmd << " 2>'" << errPath << "'";
    ProgramRun run;
    const int rc = std::system(cmd.str().c_str());
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(errPath);
    std::stringstream ss;
    ss << in.rdbuf();
    run.err = ss.str();
    return run;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per process: runs of the tests side by side do not share their files.
        dir_ = std::filesystem::path(::testing::TempDir()) / ("player-" + std::to_string(getpid())) /
               info->test_suite_name() / info->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        player::SetPlayerStringsPath(std::string(VORN_SOURCE_DIR) + "/player/playerstrings.dat");
        CAppl::ClearSaid();
    }
    void TearDown() override
    {
        player::SetPlayerStringsPath("");
        // A failed test's files stay for a look.
        if (HasFailure()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        // The suite's and the process's folders go once empty.
        std::filesystem::remove(dir_.parent_path(), ec);
        std::filesystem::remove(dir_.parent_path().parent_path(), ec);
    }

    std::string Dir() const { return dir_.string(); }
    std::string Path(const std::string &leaf) const { return (dir_ / leaf).string(); }

public:
    // The texts said to the user so far (kind "notify").
    static std::vector<std::string> Notified()
    {
        std::vector<std::string> texts;
        for (const auto &[kind, text] : CAppl::Said())
            if (kind == "notify") texts.push_back(text);
        return texts;
    }

private:
    std::filesystem::path dir_;
};
