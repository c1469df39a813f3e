/*
 * Gathers the ".so" files below a folder depth first, then passes them one by one to a load
 * callback, so the list is complete before the first library is loaded.
 */
#include "player/CPlugInWalk.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CFolderWalk.h"

namespace player {

long CPlugInWalk::Start(const std::string &folder)
{
    // A second Start replaces the list.
    files_.clear();
    Walk(folder, 0);
    return kNoErr;
}

void CPlugInWalk::Walk(const std::string &folder, int depth)
{
    if (depth > CFolderWalk::kMaxDepth)
        return;
    if (CAppl *app = CAppl::Appl(); app && app->UserCancelDown())
        return;
    std::vector<FolderEntry> entries;
    // A folder that cannot be listed is passed over without an error.
    if (CFolderWalk::List(folder, entries) != kNoErr)
        return;
    // More than 3 characters are asked for, so a file named just ".so" is left out of the list.
    for (const FolderEntry &e : entries) {
        std::string path = CFolderWalk::Join(folder, e.name);
        // Only a plain, writable, visible folder is entered, as the walk has always done.
        if (e.attributes == kAttrFolder)
            Walk(path, depth + 1);
        else if (!e.IsFolder() && e.name.size() > 3 && e.name.compare(e.name.size() - 3, 3, ".so") == 0)
            files_.push_back(path);
    }
}

// Cuts at the last dot alone: "/a/wipe.v2.so" gives "wipe.v2".
std::string CPlugInWalk::FileTitle(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = leaf.find_last_of('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

long CPlugInWalk::LoadEach(const char *folder, const LoadProc &load)
{
    std::string path;
    if (long rc = CPlatform::ResolveApplRelative(folder, path)) return rc;
    CPlugInWalk walk;
    walk.Start(path);
    for (const std::string &file : walk.Files()) {
        long rc = load(FileTitle(file).c_str(), file.c_str());
        if (rc != kNoErr && rc != kErrNothing && rc != kErrFileNotFound)
            return rc;
    }
    return kNoErr;
}

}  // namespace player
