#include "engine/studio/CPlugInWalk.h"

#include "kelvo/app/CAppl.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Deepest nesting walked; links to folders are never followed, so this only bounds odd trees.
constexpr int kMaxDepth = 32;

struct Entry {
    std::string name;
    bool folder = false;
    bool plainFolder = false;   // a writable, visible, real folder: the only kind entered
};

// The folder's entries sorted by the bytes of their names; empty when it cannot be read.
std::vector<Entry> ListFolder(const std::string &folder) {
    std::vector<Entry> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        Entry e;
        e.name = it->path().filename().string();
        std::error_code sec;
        fs::file_status link = it->symlink_status(sec);
        if (sec) continue;
        fs::file_status target = it->status(sec);
        if (sec) continue;   // a dangling link
        e.folder = fs::is_directory(target);
        e.plainFolder = e.folder && !fs::is_symlink(link) && e.name[0] != '.' &&
                        access(it->path().c_str(), W_OK) == 0;
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return out;
}

bool IsLibraryName(const std::string &name) {
    // Compared exactly: "x.SO" is not a library here, as "x.Dll" was not one.
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

bool Cancelled() {
    CAppl *app = CAppl::Appl();
    return app && app->UserCancelDown();
}

}  // namespace

CPlugInWalk::CPlugInWalk() {
    files_ = new (std::nothrow) CDynTable<CFileSp *>(CMemPool::Objects(), 32, 32, 1.0f);
    if (files_ && files_->IsValid()) valid = 1;
}

CPlugInWalk::~CPlugInWalk() {
    if (!files_) return;
    for (size_t i = 0; i < files_->Count(); ++i) delete (*files_)[i];
    delete files_;
}

long CPlugInWalk::Start(const CFileSp &folder) {
    return Walk(folder.PosixPath());
}

long CPlugInWalk::Walk(const std::string &folder, int depth) {
    if (!files_) return kErrMemory;
    if (Cancelled()) return kNoErr;
    for (const Entry &e : ListFolder(folder)) {
        std::string path = folder.empty() || folder.back() == '/' ? folder + e.name : folder + "/" + e.name;
        if (e.folder) {
            // Only a plain folder is entered: read-only, hidden and linked folders are passed over, and a
            // folder is never taken for a library whatever its name.
            if (e.plainFolder && depth < kMaxDepth) {
                long code = Walk(path, depth + 1);
                if (code != kNoErr) return code;
            }
            continue;
        }
        if (!IsLibraryName(e.name)) continue;
        CFileSp *spec = new (std::nothrow) CFileSp();
        if (!spec) return kErrMemory;
        if (spec->Set(path) != kNoErr) {
            delete spec;
            return kErrMemory;
        }
        if (!files_->Append(spec)) {
            delete spec;
            return kErrMemory;
        }
    }
    return kNoErr;
}

std::string CPlugInWalk::FileTitle(const CFileSp &file) {
    std::string leaf = file.LeafName();
    size_t dot = leaf.rfind('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

long CPlugInWalk::LoadEach(const std::string &folder, const LoadProc &load, bool emptyIsMissing)
{
    std::unique_ptr<CPlugInWalk> walk(new (std::nothrow) CPlugInWalk());
    if (!walk || !walk->IsValid()) return kErrMemory;
    long code = walk->Walk(folder);
    if (code != kNoErr) return code;
    if (emptyIsMissing && !walk->Files()) return kErrFileNotFound;
    for (size_t i = 0; i < walk->Count(); ++i) {
        const CFileSp *file = walk->File(i);
        std::string title = FileTitle(*file);
        if ((code = load(title.c_str(), file->PosixPath().c_str())) != kNoErr) return code;
    }
    return kNoErr;
}
