// Shared set-up of the player's tests: a scratch folder, the source string table, and the messages said.
#pragma once

#include "kelvo/app/CAppl.h"
#include "player/PlayerStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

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
