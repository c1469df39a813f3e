// Finds the plug-in libraries (".so") in a folder and its sub-folders, in a reproducible order; both
// programs' plug-in managers walk their folders with it.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/io/CFileSp.h"

#include <functional>
#include <string>
#include <vector>

class CPlugInWalk : public CBaseObject {
public:
    CPlugInWalk();
    ~CPlugInWalk() override;
    CPlugInWalk(const CPlugInWalk &) = delete;
    CPlugInWalk &operator=(const CPlugInWalk &) = delete;

    long Start(const CFileSp &folder);
    // Collects the libraries below the folder (a POSIX path), names sorted by their bytes, each folder's
    // files and sub-folders in one order. Only plain folders are entered: a read-only, hidden or linked
    // one is passed over, and a folder is never taken for a library whatever its name. Esc held ends
    // the walk early with what was found. 0 (also for a missing folder), 9 when the table cannot grow.
    long Walk(const std::string &folder, int depth = 0);

    // The paths as found, in walk order.
    const std::vector<std::string> &Paths() const { return paths_; }
    // The same as file specs; null when the table could not be made.
    CDynTable<CFileSp *> *Files() { return files_; }
    size_t Count() const { return files_ ? files_->Count() : 0; }
    const CFileSp *File(size_t i) const { return files_ && i < files_->Count() ? (*files_)[i] : nullptr; }

    // The name without folder and extension.
    static std::string FileTitle(const CFileSp &file);
    static std::string FileTitle(const std::string &posixPath);

    // Walks the folder and hands each library found, by title and path, to load; stops at the first
    // code load returns. 9 when no walk can be made.
    using LoadProc = std::function<long(const char *title, const char *path)>;
    static long LoadEach(const std::string &folder, const LoadProc &load);

private:
    CDynTable<CFileSp *> *files_ = nullptr;
    std::vector<std::string> paths_;
};
