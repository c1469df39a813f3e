// The authoring program run as a separate process on the offscreen back end, with a scratch folder of
// its own for its settings, state and runtime files, and its stderr kept in a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace studio {

namespace fs = std::filesystem;

class StudioProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Short: the single-instance socket lives below it, and socket paths are short.
        static int runs = 0;
        dir_ = fs::temp_directory_path() / ("vorn-studio-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
        fs::create_directories(dir_ / "runtime");
        fs::create_directories(dir_ / "state");
        std::ofstream(dir_ / "quit.vs") << "wait 100\nquit\n";
        env_ = {{"VORN_BACKEND", "offscreen"}, {"VORN_SCRIPT", (dir_ / "quit.vs").string()},
                {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()}, {"XDG_STATE_HOME", (dir_ / "state").string()},
                {"SDL_AUDIODRIVER", "dummy"}};
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program with the settings (an empty value removes one), in cwd_ when it is set; its
    // stderr goes to a file.
    pid_t Start(const std::vector<std::string> &args, const std::string &errName = "stderr.txt")
    {
        std::vector<std::string> envs;
        for (char **e = environ; *e; ++e) {
            std::string kv = *e;
            if (!env_.count(kv.substr(0, kv.find('='))))
                envs.push_back(kv);
        }
        for (const auto &[k, v] : env_)
            if (!v.empty())
                envs.push_back(k + "=" + v);
        std::string program = std::string(VORN_BUILD_DIR) + "/vornstudio";
        std::string err = (dir_ / errName).string();
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char *> argv{program.data()}, envp;
            std::vector<std::string> a = args;
            for (std::string &s : a)
                argv.push_back(s.data());
            argv.push_back(nullptr);
            for (std::string &s : envs)
                envp.push_back(s.data());
            envp.push_back(nullptr);
            if (!std::freopen(err.c_str(), "w", stderr))
                ::_exit(126);
            if (!cwd_.empty() && ::chdir(cwd_.c_str()) != 0)
                ::_exit(126);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }
    int Wait(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Err(const std::string &name = "stderr.txt")
    {
        std::ifstream f(dir_ / name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The names of the seam lines, in order.
    static std::vector<std::string> Seams(const std::string &err)
    {
        std::vector<std::string> names;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("vorn: seam: ", 0) == 0)
                names.push_back(line.substr(12));
        return names;
    }
    // Waits, without a time limit of its own (CTest has one), until the text appears in the stderr file.
    void AwaitLine(const std::string &text, const std::string &name = "stderr.txt")
    {
        while (Err(name).find(text) == std::string::npos)
            ::usleep(2000);
    }

    fs::path dir_;
    std::map<std::string, std::string> env_;
    fs::path cwd_;
};

} // namespace studio
