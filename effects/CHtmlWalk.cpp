/*
 * Collects web page templates from a folder tree into a list of file specs that the walker owns.
 * Walk tidies the path and WalkFolder descends depth first, appending to the same list, so several
 * walks add up. Cancelling, excessive depth or an unlistable folder ends a branch quietly with
 * what was found so far; running out of memory ends the whole walk.
 */
#include "effects/CHtmlWalk.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CFolderWalk.h"

#include <sys/stat.h>

#include <new>
#include <vector>

namespace {

// A regular file in its own right: a link to one is not a template.
bool IsRegularFile(const std::string &path)
{
    struct stat st;
    // lstat looks at the entry itself, where stat would follow a link and report its target.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

CHtmlWalk::CHtmlWalk()
{
    list_ = new (std::nothrow) CDynTable<CFileSp *>(CMemPool::Objects(), 32, 32, 1.0f);
    // Without a usable list the object stays invalid, and WalkFolder answers with kErrMemory.
    if (list_ && list_->IsValid()) valid = 1;
}

CHtmlWalk::~CHtmlWalk()
{
    // The table holds plain pointers, so the specs are deleted before it.
    if (list_)
        for (size_t i = 0; i < list_->Count(); ++i) delete (*list_)[i];
    delete list_;
}

const CFileSp *CHtmlWalk::Template(long index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return (*list_)[size_t(index)];
}

bool CHtmlWalk::IsTemplateName(std::string_view name)
{
    size_t dot = name.find('.');
    // At least a dot and three characters are guaranteed after this, so the substr below cannot
    // start before the name. "a.b.htm" passes, "page.Htm" does not.
    if (dot == std::string_view::npos || name.size() - dot - 1 < 3) return false;
    std::string_view tail = name.substr(name.size() - 4);
    return tail == ".htm" || tail == ".HTM";
}

long CHtmlWalk::Walk(const CFileSp &folder)
{
    std::string path = folder.PosixPath();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return WalkFolder(path, 0);
}

long CHtmlWalk::WalkFolder(const std::string &folder, int depth)
{
    if (!list_ || !list_->IsValid()) return kErrMemory;
    CAppl *app = CAppl::Appl();
    const bool cancel = app ? app->UserCancelDown() : CPlatform::IsKeyDown(27);
    if (cancel || depth > CFolderWalk::kMaxDepth) return kNoErr;
    std::vector<FolderEntry> entries;
    if (CFolderWalk::List(folder, entries) != kNoErr) return kNoErr;
    for (const FolderEntry &entry : entries) {
        const std::string path = CFolderWalk::Join(folder, entry.name);
        if (entry.attributes == kAttrFolder) {
            if (long err = WalkFolder(path, depth + 1)) return err;
            continue;
        }
        // Folders carrying further attribute bits missed the exact test above and are left out
        // here.
        if (entry.IsFolder() || !IsTemplateName(entry.name) || !IsRegularFile(path)) continue;
        auto *spec = new (std::nothrow) CFileSp;
        if (!spec) return kErrMemory;
        // A path too long for a file spec names nothing the export could open.
        if (spec->Set(path) != kNoErr) {
            delete spec;
            continue;
        }
        // The list owns the spec only once Append succeeds; until then it must be deleted here.
        if (!list_->Append(spec)) {
            delete spec;
            return kErrMemory;
        }
    }
    return kNoErr;
}
