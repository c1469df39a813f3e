// The drag-and-drop receiver: hands each file of a drop, or of the command line, to the program one by one.
//
// A drop arrives from the run loop as one window message (0x233) carrying the whole group. Every file of
// a group is delivered, even after a failure, so a receiver counting its group always sees the last file;
// the first failing code of the group is the result.
#pragma once

#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CDroppedGroupInfo {
    uint8_t isGroup = 0;     // more than one file
    long fileCount = 0;      // the files delivered of the last group; the receiver may set it to 0
};

class CDragNDrop : public CBaseObject {
public:
    // Tag of files that dropped on the window; command-line files carry the tag their request gives.
    static constexpr unsigned long kDroppedTag = 0;

    using GroupProc = std::function<long(long fileCount, unsigned long sourceTag)>;
    using FileProc = std::function<long(const CFileSp &spec, uint8_t folder, long value, unsigned long sourceTag)>;

    // commandLine: the program's file arguments (relative ones are taken from the working folder now).
    CDragNDrop(const std::vector<std::string> &commandLine, void *destWindow, GroupProc beforeGroup, FileProc perFile,
               GroupProc afterGroup);

    // A drop message: its files, tag 0. 0 for any other message.
    long HandleDroppedFiles_From_WindowsMessage(const CWindowsMessage &message, long zero = 0);
    long HandleDroppedFiles(const CDropData &drop, unsigned long sourceTag = kDroppedTag);
    // The given paths, or with none the command-line files, delivered as one group with the tag.
    long HandleDroppedFiles_From_StringOfPathnames(const std::vector<std::string> *paths, unsigned long sourceTag);

    CDroppedGroupInfo &GetInfoForLastDroppedGroupOfFiles() { return last_; }
    const std::vector<std::string> &CommandLineFiles() const { return commandLine_; }
    void *DestWindow() const { return destWindow_; }

private:
    long Deliver(const std::vector<std::string> &paths, unsigned long sourceTag);

    std::vector<std::string> commandLine_;
    void *destWindow_;
    GroupProc before_, after_;
    FileProc perFile_;
    CDroppedGroupInfo last_;
};

// The TWAIN receiver has no twin here: it is never constructed, so its message never arrives.
class CTwain {
public:
    static inline uint8_t constructed = 0;
    static inline CTwain *twain = nullptr;
    long IncomingTwainImage(intptr_t wParam) { (void)wParam; return 0; }
};
