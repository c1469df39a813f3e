// Finds the plug-in libraries (".so" files) in a folder and its sub-folders, in a reproducible order.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <functional>
#include <string>
#include <vector>

namespace player {

class CPlugInWalk : public CBaseObject {
public:
    CPlugInWalk() { valid = 1; }

    // Walks the folder (a POSIX path). A missing folder finds nothing and is no error; 0. Holding Esc
    // stops the walk early with what was found so far.
    long Start(const std::string &folder);

    const std::vector<std::string> &Files() const { return files_; }

    // The name without folder and extension.
    static std::string FileTitle(const std::string &path);

    // Walks the application-relative folder and hands each library found, by title and path, to load.
    // A library that is missing or lists nothing is passed over; any other code stops the walk.
    using LoadProc = std::function<long(const char *title, const char *path)>;
    static long LoadEach(const char *folder, const LoadProc &load);

private:
    void Walk(const std::string &folder, int depth);

    std::vector<std::string> files_;
};

}  // namespace player
