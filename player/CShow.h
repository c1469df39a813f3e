// The pages of a stand-alone show, one per slide with a picture, in slide order.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/io/CFileSp.h"
#include "player/ShowLoading.h"

#include <cstdint>

namespace player {

class CPage;

// The extension (from the last '.' of the leaf) is exactly four characters and equals ".shp" or ".avi"
// without regard to case.
bool IsShowPageFile(const CFileSp &spec);
bool IsMovieFile(const CFileSp &spec);

class CShow : public CBaseObject {
public:
    // Every slide of the table, the last one included; slides that are null, not valid or without a
    // picture link are passed over. Not valid when a link is not valid, a page cannot be made or is not
    // valid, or the page table cannot grow.
    CShow(const SlideTable &slides, const char *defaultTransition, int32_t width, int32_t height,
          const CFileSp &showFile);
    ~CShow() override;
    CShow(const CShow &) = delete;
    CShow &operator=(const CShow &) = delete;

    long PageCount() const { return long(pages_.Count()); }
    // Null outside 0 .. PageCount() - 1.
    CPage *Page(long index) const;
    // Tests and tools: the show takes the page (null pages are refused).
    bool AddPage(CPage *page);

    const CFileSp &ShowFile() const { return showFile_; }

private:
    CDynTable<CPage *> pages_;
    CFileSp showFile_;
};

}  // namespace player
