/*
 * Gathers the ".so" files below a folder, depth first, and can pass them on to a loader. Walk
 * calls itself for sub-folders and fills two lists in step, the owned file specs and the plain
 * paths. LoadEach completes a walk on a temporary object before it loads anything from the paths.
 */
#include "os/CPlugInWalk.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CFolderWalk.h"

#include <memory>
#include <new>
#include <vector>

namespace {

// The length test keeps out a file named just ".so"; "a.so" passes, "a.so.1" does not.
bool IsLibraryName(const std::string &name)
{
    // Compared exactly: "x.SO" is not a library here, as "x.Dll" was not one.
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

bool Cancelled()
{
    CAppl *app = CAppl::Appl();
    return app && app->UserCancelDown();
}

}  // namespace

CPlugInWalk::CPlugInWalk()
{
    files_ = new (std::nothrow) CDynTable<CFileSp *>(CMemPool::Objects(), 32, 32, 1.0f);
    if (files_ && files_->IsValid()) valid = 1;
}

// The table holds bare pointers, so each spec is deleted here before the table itself.
CPlugInWalk::~CPlugInWalk()
{
    if (!files_) return;
    for (size_t i = 0; i < files_->Count(); ++i) delete (*files_)[i];
    delete files_;
}

long CPlugInWalk::Start(const CFileSp &folder) { return Walk(folder.PosixPath()); }

long CPlugInWalk::Walk(const std::string &folder, int depth)
{
    if (!files_) return kErrMemory;
    if (Cancelled()) return kNoErr;
    std::vector<FolderEntry> entries;
    // A folder that cannot be listed is skipped as if empty, so one bad sub-folder does not end
    // the whole walk.
    if (CFolderWalk::List(folder, entries) != kNoErr) return kNoErr;
    for (const FolderEntry &e : entries) {
        const std::string path = CFolderWalk::Join(folder, e.name);
        if (e.IsFolder()) {
            // Links are never followed, so the depth only bounds odd trees.
            if (e.attributes == kAttrFolder && depth < CFolderWalk::kMaxDepth) {
                if (long code = Walk(path, depth + 1); code != kNoErr) return code;
            }
            continue;
        }
        if (!IsLibraryName(e.name)) continue;
        auto spec = std::unique_ptr<CFileSp>(new (std::nothrow) CFileSp());
        // spec keeps ownership until Append succeeds, so a failure here frees it; release() then
        // leaves it to the destructor.
        if (!spec || spec->Set(path) != kNoErr || !files_->Append(spec.get())) return kErrMemory;
        spec.release();
        paths_.push_back(path);
    }
    return kNoErr;
}

std::string CPlugInWalk::FileTitle(const CFileSp &file) { return FileTitle(file.LeafName()); }

// Only the last extension goes: "/p/a.b.so" gives "a.b".
std::string CPlugInWalk::FileTitle(const std::string &posixPath)
{
    const size_t slash = posixPath.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? posixPath : posixPath.substr(slash + 1);
    const size_t dot = leaf.rfind('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

long CPlugInWalk::LoadEach(const std::string &folder, const LoadProc &load)
{
    std::unique_ptr<CPlugInWalk> walk(new (std::nothrow) CPlugInWalk());
    if (!walk || !walk->IsValid()) return kErrMemory;
    if (long code = walk->Walk(folder); code != kNoErr) return code;
    // The paths as found: a file spec would read '\\' and '|' in a name as separators.
    for (const std::string &path : walk->Paths())
        if (long code = load(FileTitle(path).c_str(), path.c_str()); code != kNoErr) return code;
    return kNoErr;
}
