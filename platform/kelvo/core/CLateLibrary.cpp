/*
 * Loads shared libraries on demand and looks up symbols in them. Entry finds the file's record or
 * creates it with dlopen, then calls dlsym on the stored handle. One mutex guards the map and
 * stays held while loading, so concurrent callers cannot open the same file twice.
 */
#include "kelvo/core/CLateLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace {

struct Opened {
    void *handle = nullptr;
    std::string error;
};

std::mutex g_lock;
std::map<std::string, Opened> g_loaded;

}  // namespace

std::string CLateLibrary::FolderOf(const void *anchor)
{
    Dl_info info{};
    if (!anchor || dladdr(anchor, &info) == 0 || !info.dli_fname) return ".";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void *CLateLibrary::Entry(const char *file, const char *symbol, const void *anchor, std::string *why)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_loaded.find(file);
    // The file name alone is the key, so anchor matters on a file's first request only.
    if (it == g_loaded.end()) {
        Opened made;
        const std::string path = FolderOf(anchor) + "/" + file;
        // Local: nothing of ours or of the system libraries behind it is offered to later loads by name.
        made.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A failed load is stored too: later calls return the same error without trying again.
        if (!made.handle) {
            const char *e = dlerror();
            made.error = e ? e : "cannot load " + path;
        }
        it = g_loaded.emplace(file, std::move(made)).first;
    }
    if (!it->second.handle) {
        if (why) *why = it->second.error;
        return nullptr;
    }
    void *entry = dlsym(it->second.handle, symbol);
    if (!entry && why) *why = std::string(file) + " has no entry " + symbol;
    return entry;
}

bool CLateLibrary::Loaded(const char *file)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_loaded.find(file);
    return it != g_loaded.end() && it->second.handle;
}
