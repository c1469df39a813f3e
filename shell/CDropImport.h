// What happens to each file the drag-and-drop receiver delivers: shows are opened, everything else is
// imported as image links, and each dropped group becomes pebbles once, after its last file: piled on a
// spiral, selected and shrunk to fit a 256-pixel diagonal.
//
// Every delivered file counts towards its group, whatever became of it, so a group always completes: a
// show file inside it, a failed acquisition or a link table that cannot be held no longer leave the
// counters short for the next drop. The first error of a group is returned at its last file.
#pragma once

#include "kelvo/core/KelvoEvents.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <deque>

class CDragNDrop;

class CDropImport {
public:
    // Source tag of the files named on the command line; dropped files carry 0.
    static constexpr unsigned long kCommandLineTag = 0x53544159;

    // The receiver whose last group the counting follows; without one every file is a group of its own.
    void SetReceiver(CDragNDrop *receiver) { receiver_ = receiver; }

    // The receiver's per-file callback: 0, or the first failure of the group at its last file.
    long OpenDroppedFile(const CFileSp &spec, uint8_t folder, long ignored, unsigned long sourceTag);

    long FilesHandled() const { return filesHandled_; }

    // True for ".shw" and ".sas" files, compared without case.
    static bool IsShowOrStandAloneFile(const CFileSp &spec);

    // Deferred calls that open a show named on the command line after start-up, then show the seq room.
    static long DeferredOpenShow(CCFEntryParms *parms);
    static long DeferredRequestSeqRoom(CCFEntryParms *parms);

private:
    long ImportOne(const CFileSp &spec, uint8_t folder);
    long FinishGroup(bool dropped);
    // The new pebbles piled up and scaled down to fit.
    static long ArrangeImport();

    CDragNDrop *receiver_ = nullptr;
    long filesHandled_ = 0;
    long firstError_ = 0;
    bool importStarted_ = false;
};
