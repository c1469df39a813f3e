#include "shell/CDropImport.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/ResultCodes.h"
#include "shell/DocumentCommands.h"
#include "shell/FileSpecHelpers.h"
#include "shell/PendingServices.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Show files named on the command line, in order, waiting for their deferred open. A queue rather than
// one static block, so a second name does not overwrite the first before it is opened.
std::deque<CFileSp> pendingShows;
CCFEntryParms openShowParms;
CCFEntryParms seqRoomParms;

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

    long groupCount = PendingServices::LastDroppedGroupCount();
    if (groupCount > 1 && filesHandled_ < groupCount)
        return kNoErr;   // wait for the group's next file
    return FinishGroup(sourceTag == 0);
}

long CDropImport::ImportOne(const CFileSp &spec, uint8_t folder)
{
    if (!importStarted_) {
        PendingServices::MarkImportStart();
        importStarted_ = true;
    }
    if (!PendingServices::HoldLinkTable())
        return kErrMemory;
    long result = folder ? PendingServices::AcquireFromFileSpec(spec) : PendingServices::AcquireOne(spec);
    PendingServices::ReleaseLinkTable();
    return result;
}

long CDropImport::FinishGroup(bool dropped)
{
    PendingServices::ClearLastDroppedGroup();
    bool imported = importStarted_;
    long result = firstError_;
    filesHandled_ = 0;
    firstError_ = kNoErr;
    importStarted_ = false;
    if (!imported)
        return result;

    PendingServices::ForgetImportStart();
    PendingServices::SetNewClusterFlag();
    long made = PendingServices::CreatePebblesForNewLinks(1);
    if (made == kNoErr)
        made = PendingServices::PileUpPebbles(1, 0);
    if (made == kNoErr) {
        CiRect bounds = PendingServices::SelectionBounds();
        double w = bounds.Width(), h = bounds.Height();
        long d = static_cast<long>(std::sqrt(w * w + h * h));
        // No selected pebble gives no diagonal: nothing to scale.
        if (d > 0) {
            float factor = 256.0f / static_cast<float>(d);
            if (factor > 1.0f)
                factor = 1.0f;
            if (factor != 1.0f)
                made = PendingServices::ScalePebbles(factor);
        }
    }
    if (result == kNoErr)
        result = made;
    if (dropped)
        PendingServices::RequestRoom(0);
    return result;
}
