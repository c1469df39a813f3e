/*
 * Sorts each delivered file into one of two paths: shows are opened, at once or through a queue,
 * and other files are acquired through the link manager. OpenDroppedFile counts the file and
 * remembers the first error, and once the group's count is reached FinishGroup resets the
 * counters. If the group imported anything, FinishGroup also has ArrangeImport build and scale the
 * pebbles. Deferred shows leave through pendingShows, so their open results do not enter the
 * group's error.
 */
#include "shell/CDropImport.h"

#include "collect/CPebbleSysOps.h"
#include "collect/PebbleCreation.h"
#include "collect/PebbleGlobals.h"
#include "engine/studio/CImLinkMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/CMath.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "pixwell/CDragNDrop.h"
#include "shell/DocumentCommands.h"
#include "shell/FileSpecHelpers.h"
#include "shell/PendingServices.h"

#include <cstring>
#include <strings.h>

namespace {

// Show files named on the command line, in order, waiting for their deferred open. A queue rather than
// one static block, so a second name does not overwrite the first before it is opened.
std::deque<CFileSp> pendingShows;
// Static, so the addresses handed to PostToASQ stay valid after the posting call returns.
CCFEntryParms openShowParms;
CCFEntryParms seqRoomParms;

// The search starts at the leaf, so a dot in a folder name does not count. The extension is passed
// with its dot.
bool HasExtension(const CFileSp &spec, const char *extension)
{
    const char *leaf = spec.path + LeafStart(spec.path);
    const char *dot = std::strrchr(leaf, '.');
    return dot && strcasecmp(dot, extension) == 0;
}

} // namespace

bool CDropImport::IsShowOrStandAloneFile(const CFileSp &spec)
{
    return HasExtension(spec, ".shw") || HasExtension(spec, ".sas");
}

// Each queued file has its own posted call, and each call takes one from the front. The entry is
// removed before the open, so a show that fails is not tried again.
long CDropImport::DeferredOpenShow(CCFEntryParms *)
{
    if (pendingShows.empty())
        return 0;
    CFileSp spec = pendingShows.front();
    pendingShows.pop_front();
    OpenShow(&spec);
    // The seq room is shown whatever the open gave.
    CAppl::PostToASQ(DeferredRequestSeqRoom, &seqRoomParms);
    return 0;
}

long CDropImport::DeferredRequestSeqRoom(CCFEntryParms *)
{
    PendingServices::RequestRoom(1);
    return 0;
}

long CDropImport::OpenDroppedFile(const CFileSp &given, uint8_t folder, long, unsigned long sourceTag)
{
    CFileSp spec = given;
    CPointerBusy busy;
    ++filesHandled_;
    long result = kNoErr;
    if (IsShowOrStandAloneFile(spec)) {
        if (sourceTag != 0) {
            pendingShows.push_back(spec);
            CAppl::PostToASQ(DeferredOpenShow, &openShowParms);
        } else if ((result = OpenShow(&spec)) == kNoErr) {
            PendingServices::RequestRoom(1);
        }
    } else {
        result = ImportOne(spec, folder);
    }
    if (result != kNoErr && firstError_ == kNoErr)
        firstError_ = result;

    // With a count of 3, the first two files return here with kNoErr and the third goes on to
    // FinishGroup. Without a receiver the count is 0 and each file finishes at once.
    long groupCount = receiver_ ? receiver_->GetInfoForLastDroppedGroupOfFiles().fileCount : 0;
    if (groupCount > 1 && filesHandled_ < groupCount)
        return kNoErr;   // wait for the group's next file
    return FinishGroup(sourceTag == 0);
}

long CDropImport::ImportOne(const CFileSp &spec, uint8_t folder)
{
    // Marks the start once per group, before its first link is acquired. The flag stays set even
    // if the acquisition fails, so FinishGroup still arranges what other files brought in.
    if (!importStarted_) {
        MarkImportStart();
        importStarted_ = true;
    }
    CImLinkMgr *mgr = GetImLinkMgr();
    CHolder hold(GetImLinkTable());
    if (!mgr || !hold)
        return kErrMemory;
    if (folder)
        return mgr->AcquireFromFileSpec(spec);
    CImLink *link = nullptr;
    return mgr->AcquireOne(link, spec);
}

// Creates the pebbles, piles them up, then measures the selection. A 300 x 400 selection has
// diagonal 500 and is scaled by 0.512.
long CDropImport::ArrangeImport()
{
    if (long made = CreatePebblesForNewLinks(1))
        return made;
    CPebbleSysOps *ops = PebbleOps();
    if (!ops)
        return kNoErr;
    if (long piled = ops->PileUpPebbles(1, 0))
        return piled;
    CiRect bounds;
    ops->SelectionBounds(bounds, 1, 0);
    int64_t w = bounds.Width(), h = bounds.Height();
    // Summed in 64 bits and capped, because the root is taken of a 32-bit value.
    uint64_t square = uint64_t(w * w + h * h);
    uint32_t d = CMath::isqrt_(square > UINT32_MAX ? UINT32_MAX : uint32_t(square));
    // No selected pebble gives no diagonal: nothing to scale.
    if (d == 0 || ops->Surface()->UserData(3) == 0)
        return kNoErr;
    float factor = 256.0f / float(d);
    // Small piles are left at their size, never enlarged.
    if (factor > 1.0f)
        factor = 1.0f;
    return factor != 1.0f ? ScalePebbles(ops->Surface(), factor, 1) : kNoErr;
}

long CDropImport::FinishGroup(bool dropped)
{
    // A stale count would make a later file that belongs to no new group wait for others.
    if (receiver_)
        receiver_->GetInfoForLastDroppedGroupOfFiles().fileCount = 0;
    // The flag and error are copied out and the counters cleared before arranging, so the next
    // group starts fresh even when ArrangeImport fails.
    bool imported = importStarted_;
    long result = firstError_;
    filesHandled_ = 0;
    firstError_ = kNoErr;
    importStarted_ = false;
    if (!imported)
        return result;

    // The next placed pebble starts a new cluster.
    ImportStartFlag = 1;
    long made = ArrangeImport();
    // An error from a file takes precedence over one from arranging.
    if (result == kNoErr)
        result = made;
    if (dropped)
        PendingServices::RequestRoom(0);
    return result;
}
