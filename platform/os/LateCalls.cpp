/*
 * Looks up a late library's entry function and calls it for the table, reporting a failed lookup
 * on stderr.
 */
#include "os/LateCalls.h"

#include "kelvo/core/CLateLibrary.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace vornos {

const void *LateCalls(const char *file, const char *entry)
{
    using Entry = const void *(*)();
    std::string why;
    auto get = reinterpret_cast<Entry>(
        CLateLibrary::Entry(file, entry, reinterpret_cast<const void *>(&LateCalls), &why));
    if (get) return get();
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(lock);
    // The insert succeeds only for a new name, so repeated failures of one file print once.
    if (said.insert(file).second) std::fprintf(stderr, "vorn: late library: %s\n", why.c_str());
    return nullptr;
}

}  // namespace vornos
