// The program's start, stage by stage, and the libraries it has loaded, said on stderr when the variable
// VORN_START_TRACE is set (benchmarks and tests read it; nothing is said otherwise).
//
//   vorn: start: STAGE AT_US       each stage as it ends, AT_US on the system's monotonic clock in
//                                  microseconds, so a parent that noted when it started the program can
//                                  tell how long every stage took, the loading of the program included
//   vorn: loaded: PATH             at the end, every shared library the process has mapped
//   vorn: peak memory: KB          at the end, the most memory the process has held (its own, after
//                                  the program was loaded: what a parent's wait reports may include the
//                                  parent's)
//
// All inline, so the readers built on their own (the fuzz targets) need nothing more.
#pragma once

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

class CStartTrace {
public:
    static bool On()
    {
        static const bool on = std::getenv("VORN_START_TRACE") != nullptr;
        return on;
    }

    // Says that the stage has ended. Stages after "first page" are not said: the start is over.
    static void Stage(const char *name)
    {
        static std::atomic<bool> over{false};
        if (!On() || over.load()) return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long us = (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
        std::fprintf(stderr, "vorn: start: %s %lld\n", name, us);
        std::fflush(stderr);
        if (std::strcmp(name, "first page") == 0) over = true;
    }

    // Says every shared library mapped now, once each, and the peak of the resident memory.
    static void SayLoadedLibraries()
    {
        if (!On()) return;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                std::fprintf(stderr, "vorn: peak memory: %lld\n", std::atoll(line.c_str() + 6));
        std::ifstream maps("/proc/self/maps");
        std::set<std::string> said;
        for (std::string line; std::getline(maps, line);) {
            const size_t slash = line.find('/');
            if (slash == std::string::npos) continue;
            const std::string path = line.substr(slash);
            if (path.find(".so") == std::string::npos || !said.insert(path).second) continue;
            std::fprintf(stderr, "vorn: loaded: %s\n", path.c_str());
        }
        std::fflush(stderr);
    }
};
