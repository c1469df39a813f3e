/*
 * Binds the shared layout page body to a link's page file and to the player's screen. The
 * constructor sets the file and the reading switches, OpenArchive settles where the file really is
 * and records it, and Render and the blit pass the drawing on.
 */
#include "player/CLayoutPage.h"

#include "engine/common/CImArchive.h"
#include "engine/common/CSavedFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "player/CImLink.h"

#include <new>

namespace player {

CLayoutPage::CLayoutPage(const CImLink *link, const CFilePath &show, int32_t width_, int32_t height_,
                         uint32_t background)
    : CLayoutPageBody(ShowPageColour(background), width_, height_), showSpec(show)
{
    valid = link && link->IsValid() && width > 0 && height > 0 && TableMade();
    if (!valid) return;
    boundFile = link->FileSpec();
    readPermission = 1;
    resolveFonts = 0;
    readGlyphs = 1;
}

long CLayoutPage::OpenArchive(CImArchive *&archive, const CFileSp &spec, long permission)
{
    archive = nullptr;
    CFileSp resolved = spec;
    if (!showSpec.IsEmpty()) {
        CSavedFile show(showSpec, CFile::kRead);
        // Without a show there is no media folder to search, and the file is tried just as given.
        if (long code = show.ResolveReference(resolved, spec)) return code;
    }
    auto *opened = new (std::nothrow) CImArchive(resolved, permission);
    if (!opened) return kErrMemory;
    opened->SetQuiet(true);
    if (!opened->IsValid()) {
        const long code = opened->OpenResult();
        delete opened;
        // An archive that is not valid but reports 0 still has to give an error, or the caller
        // would take the null archive for success.
        return code ? code : kErrGeneric;
    }
    // Recorded only once the archive is open, so a failed attempt leaves the earlier values.
    pageFile = resolved;
    hasFile = 1;
    archive = opened;
    return kNoErr;
}

long CLayoutPage::Render(CImage *target, float t, bool in)
{
    if (!target || !target->IsValid()) return kErrMemory;
    target->ResetActiveArea();
    const long code = CLayoutPageBody::Render(target, t, in);
    target->ResetActiveArea();
    return code;
}

void CLayoutPage::BlitToDestination(void *destination, const CImage &picture, const CiRect &from, const CiRect &to)
{
    BlitToScreen(destination, picture, from, to);
}

}  // namespace player
