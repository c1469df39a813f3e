// Finds the web page templates: every ".htm" file under a folder, sub-folders first where they sort.
//
// Only regular files are templates; symbolic links are never followed, names come sorted by their bytes
// and the working folder is never changed.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/io/CFileSp.h"

#include <string>
#include <string_view>

class CHtmlWalk : public CBaseObject {
public:
    CHtmlWalk();
    ~CHtmlWalk() override;
    CHtmlWalk(const CHtmlWalk &) = delete;
    CHtmlWalk &operator=(const CHtmlWalk &) = delete;

    // Walks the given folder, appending what it finds. 0, or 9 when the list cannot grow.
    long Walk(const CFileSp &folder);
    long WalkFolder(const std::string &folder, int depth = 0);

    long Count() const { return list_ ? long(list_->Count()) : 0; }
    // Null outside 0 .. Count() - 1.
    const CFileSp *Template(long index) const;

    // A name with a '.', at least three characters after its first '.', ending in ".htm" or ".HTM".
    static bool IsTemplateName(std::string_view name);

private:
    CDynTable<CFileSp *> *list_ = nullptr;
};
