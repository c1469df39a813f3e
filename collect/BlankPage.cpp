/*
 * Makes a one-colour page, saves it in a page file and enters a link to it in the global table,
 * stopping at the first step that fails.
 */
#include "collect/BlankPage.h"

#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CImLink.h"

#include <memory>
#include <new>

long MakeBlankPage(uint32_t colour, CImLink *&link)
{
    link = nullptr;
    std::unique_ptr<CLayoutPage> page(new (std::nothrow) CLayoutPage(colour, kBlankPageWidth, kBlankPageHeight));
    if (!page || !page->IsValid()) return kErrMemory;
    // The page file goes into the temporary-file table as it is made.
    if (long err = page->CreatePageFile()) return err;
    if (long err = page->Save()) return err;
    CImLink *made = nullptr;
    if (long err = CImLink::Acquire(made, page->pageFile)) {
        // A failed Acquire may still have made an object; deleting null does nothing.
        delete made;
        return err;
    }
    if (!made) return kErrMemory;
    CImLinkMgr *links = GetImLinkMgr();
    if (!links || links->AddLink(made) != kNoErr) {
        // Until AddLink succeeds the link is owned here.
        delete made;
        return kErrMemory;
    }
    link = made;
    return kNoErr;
}
