/*
 * Builds one page object for each usable slide and owns the pages until the show is destroyed. The
 * constructor picks the page class by the linked file's extension, then gives the page its sound
 * and time and appends it. The show becomes valid only after the loop has passed the whole table;
 * an early return leaves it not valid, and the destructor still deletes the pages collected so
 * far.
 */
#include "player/CShow.h"

#include "kelvo/core/CMemPool.h"
#include "player/CImLink.h"
#include "player/CImPage.h"
#include "player/CLayoutPage.h"
#include "player/CMoviePage.h"
#include "player/CPage.h"
#include "player/CSeqElement.h"

#include <cstring>
#include <new>
#include <string>

namespace player {
namespace {

// Only the file's side is folded to lower case, so ext must be given in lower case with its dot.
// "Clip.AVI" has its dot at 4 of 8 characters, leaving four that match ".avi"; "a.jpeg" leaves
// five and fails.
bool HasExtension(const CFileSp &spec, const char *ext)
{
    std::string leaf = CFileSp::LeafOf(spec.Text());
    size_t dot = leaf.rfind('.');
    if (dot == std::string::npos || leaf.size() - dot != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = leaf[dot + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

}  // namespace

bool IsShowPageFile(const CFileSp &spec) { return HasExtension(spec, ".shp"); }
bool IsMovieFile(const CFileSp &spec) { return HasExtension(spec, ".avi"); }

CShow::CShow(const SlideTable &slides, const char *defaultTransition, int32_t width, int32_t height,
             const CFileSp &showFile)
    : pages_(CMemPool::Objects(), 0, 32), showFile_(showFile)
{
    if (!pages_.IsValid()) return;
    // One copy of the show's name, which every page shares.
    const CFilePath show(showFile);
    for (size_t i = 0; i < slides.Count(); ++i) {
        const CSeqElement *slide = slides[i];
        // A slide passed over leaves no gap: if slide 1 is empty, slide 2 becomes page 1, so page
        // and slide indexes can differ.
        if (!slide || !slide->IsValid() || !slide->ImageLink()) continue;
        const CImLink *link = slide->ImageLink();
        if (!link->IsValid()) return;
        const char *name = slide->TransitionName()[0] ? slide->TransitionName() : defaultTransition;
        const float speed = slide->EffectiveSpeed();
        CPage *page = nullptr;
        const CFileSp &file = link->FileSpec();
        if (IsMovieFile(file)) {
            page = new (std::nothrow) CMoviePage(link, show, name, speed);
        } else if (IsShowPageFile(file)) {
            auto *layout = new (std::nothrow) CLayoutPage(link, show, width, height, 0);
            // A layout that is not valid skips this and is deleted by the common check below.
            if (layout && layout->IsValid()) layout->TakeTransition(name, speed);
            page = layout;
        } else {
            float m[4];
            slide->Orientation(m);
            C22Matrix matrix;
            matrix.m00 = m[0];
            matrix.m01 = m[1];
            matrix.m10 = m[2];
            matrix.m11 = m[3];
            page = new (std::nothrow) CImPage(link, show, matrix, name, speed);
        }
        if (!page || !page->IsValid()) {
            // The page is not in the table yet, so the destructor would not reach it.
            delete page;
            return;
        }
        page->sound = slide->Sound();
        // Movie pages keep their own time of 1 s.
        if (!page->IsMovie()) page->displayTime = slide->EffectiveDelay();
        if (!pages_.Append(page)) {
            delete page;
            return;
        }
    }
    valid = 1;
}

CShow::~CShow()
{
    for (size_t i = 0; i < pages_.Count(); ++i) delete pages_[i];
}

CPage *CShow::Page(long index) const
{
    if (index < 0 || size_t(index) >= pages_.Count()) return nullptr;
    return pages_[size_t(index)];
}

// On false the page still belongs to the caller.
bool CShow::AddPage(CPage *page)
{
    return page && pages_.Append(page);
}

}  // namespace player
