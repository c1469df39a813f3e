/*
 * Finds a library's file, loads it through CFragment and looks up its exports. The constructor
 * does the whole load and can end in three ways: not attempted, attempted without a usable
 * library, or loaded. GetProc finds addresses in the last case alone.
 */
#include "player/CDLL.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace player {

long MakeLibraryPath(std::string &path, const char *name, const char *folder)
{
    std::string text;
    if (folder && *folder) {
        text = folder;
        if (text.back() != '/' && text.back() != '\\')
            text += dir_;
    } else {
        text = dircurrent_;
    }
    text += name ? name : "";
    text += ".so";
    return CPlatform::ResolveApplRelative(text.c_str(), path);
}

CDLL::CDLL(const char *name, const char *folder, const char *path)
{
    valid = 1;
    std::string given = name ? name : "";
    // The search is for the given name inside "kelvo", so "kel" matches too, and so does an empty
    // or null name.
    if (std::string_view("kelvo").find(given) != std::string_view::npos)
        return;
    if (path && *path) {
        path_ = path;
    } else if (MakeLibraryPath(path_, given.c_str(), folder) != kNoErr) {
        return;
    }
    // A missing file ends quietly, with no message and no attempt recorded.
    if (access(path_.c_str(), F_OK) != 0)
        return;
    long loaded = kNoErr;
    library_ = CFragment::LoadFile(loaded, path_);
    if (loaded != kNoErr) {
        library_.reset();
        // The read check is repeated to find a cause: if it fails, its errno gives the code,
        // otherwise the general code is shown.
        long code = access(path_.c_str(), R_OK) != 0 ? KelvoWinError_(errno) : kErrGeneric;
        char text[1024];
        std::snprintf(text, sizeof text, "Error linking code fragment \"%s\", code %d.", given.c_str(),
                      int(KelvoError_(code)));
        CAppl::Notify(text);
    }
    loadAttempted_ = 1;
}

CDLL::~CDLL() = default;

long CDLL::GetProc(void *&address, const char *name) const
{
    address = nullptr;
    if (CFragment *library = Library(); library && name && library->GetProcedure(name, address) == kNoErr)
        return kNoErr;
    address = nullptr;
    return kErrNothing;
}

}  // namespace player
