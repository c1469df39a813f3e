// Finds the plug-in libraries (".so") in a folder and its sub-folders, in a reproducible order.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/io/CFileSp.h"

#include <functional>
#include <string>

class CPlugInWalk : public CBaseObject {
public:
    CPlugInWalk();
    ~CPlugInWalk() override;
    CPlugInWalk(const CPlugInWalk &) = delete;
    CPlugInWalk &operator=(const CPlugInWalk &) = delete;

    long Start(const CFileSp &folder);
    // Collects the libraries below folder: 0 (also for a missing folder or a cancelled walk), 9 when a
    // spec cannot be made or the table cannot grow.
    long Walk(const std::string &folder, int depth = 0);

    // Null when the table could not be made.
    CDynTable<CFileSp *> *Files() { return files_; }
    size_t Count() const { return files_ ? files_->Count() : 0; }
    const CFileSp *File(size_t i) const { return files_ && i < files_->Count() ? (*files_)[i] : nullptr; }

    // The name without folder and extension.
    static std::string FileTitle(const CFileSp &file);

    // Walks the folder and hands each library found, by title and path, to load; stops at the first
    // code load returns. 9 when no walk can be made; -43 when emptyIsMissing and nothing was found.
    using LoadProc = std::function<long(const char *title, const char *path)>;
    static long LoadEach(const std::string &folder, const LoadProc &load, bool emptyIsMissing = false);

private:
    CDynTable<CFileSp *> *files_ = nullptr;
};
