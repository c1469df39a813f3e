/*
 * Finds a plug-in library, opens it with dlopen and looks up its symbols. The constructor resolves
 * a name through Locate, while LoadFile takes the path as given; both then go through Open. The
 * title map is shared by the whole process and guarded by a mutex.
 */
#include "kelvo/code/CFragment.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFileSp.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <new>
#include <mutex>

namespace {

std::mutex g_titlesLock;
std::map<std::string, std::string> g_titles;

bool IsFile(const std::string &p) {
    struct stat st{};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWith(const std::string &s, const char *tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

void CFragment::MapTitle(const std::string &title, const std::string &path) {
    std::lock_guard<std::mutex> g(g_titlesLock);
    g_titles[title] = path;
}

void CFragment::ClearTitles() {
    std::lock_guard<std::mutex> g(g_titlesLock);
    g_titles.clear();
}

std::string CFragment::Locate(const std::string &name) {
    {
        std::lock_guard<std::mutex> g(g_titlesLock);
        auto it = g_titles.find(name);
        // The full name is tried before its last part. A title whose file is gone falls through to
        // the path search.
        if (it == g_titles.end()) it = g_titles.find(CFileSp::LeafOf(name));
        if (it != g_titles.end() && IsFile(it->second)) return it->second;
    }
    std::string base = name;
    // "fx\Cut.dll" becomes "fx\Cut.so" before the conversion to a POSIX path.
    if (EndsWith(base, ".dll") || EndsWith(base, ".DLL")) base = base.substr(0, base.size() - 4) + ".so";
    std::string posix = CFileSp::ToPosix(base);
    if (IsFile(posix)) return posix;
    if (!EndsWith(posix, ".so") && IsFile(posix + ".so")) return posix + ".so";
    return {};
}

CFragment::CFragment(long &code, const char *name, const char *) {
    path_ = Locate(name ? name : "");
    if (path_.empty()) {
        error_ = std::string("no library \"") + (name ? name : "") + "\"";
        code = kErrFileNotFound;
        return;
    }
    code = Open();
}

// Null comes back only when memory runs out; after other failures the object is returned so that
// the caller can read ErrorText.
std::unique_ptr<CFragment> CFragment::LoadFile(long &code, const std::string &path) {
    std::unique_ptr<CFragment> fragment(new (std::nothrow) CFragment());
    if (!fragment) {
        code = kErrMemory;
        return nullptr;
    }
    fragment->path_ = path;
    struct stat st{};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        fragment->error_ = "no library \"" + path + "\"";
        code = kErrFileNotFound;
        return fragment;
    }
    code = fragment->Open();
    return fragment;
}

long CFragment::Open() {
    // Clears any older error, so that the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the library's symbols from later loaded ones.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error_ = why ? why : "the library could not be loaded";
        return kErrBadData;
    }
    valid = 1;
    return kNoErr;
}

CFragment::~CFragment() {
    // Entries obtained from GetProcedure must not be used after this.
    if (handle_) dlclose(handle_);
}

long CFragment::GetProcedure(const char *name, void *&entry) {
    entry = nullptr;
    if (!handle_) return kErrState;
    dlerror();
    entry = dlsym(handle_, name ? name : "");
    // A symbol whose address is null also counts as not found; dlerror then has no text and the
    // message is made here.
    if (!entry) {
        const char *why = dlerror();
        error_ = why ? why : std::string("no entry \"") + (name ? name : "") + "\"";
        return kErrNotFound;
    }
    return kNoErr;
}
