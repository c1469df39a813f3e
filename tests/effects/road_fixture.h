// The roads as a user takes them: the programs run in a scratch folder of the test's own, with stderr
// kept there.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

class RoadFixture : public ::testing::Test {
protected:
    explicit RoadFixture(const std::string &tag) : tag_(tag) {}
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("vorn-" + tag_ + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        for (const char *d : {"state", "runtime"}) std::filesystem::create_directories(dir / d);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the program (or a tool) in the scratch folder with the environment's entries added or replaced;
    // stderr goes to stderr.txt there. The exit status.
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
    // The headless environment a program of the road runs in.
    std::vector<std::string> Headless(const std::string &script) const
    {
        return {"VORN_BACKEND=offscreen", "SDL_AUDIODRIVER=dummy", "VORN_SCRIPT=" + script,
                "XDG_STATE_HOME=" + (dir / "state").string(), "XDG_RUNTIME_DIR=" + (dir / "runtime").string()};
    }
    std::string Err()
    {
        std::ifstream f(dir / "stderr.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::filesystem::path dir;

private:
    std::string tag_;
};
