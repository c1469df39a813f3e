/*
 * Turns dropped or command-line paths into file specs and passes them to the owner's callbacks as
 * one group. The different entry points end in one delivery routine, which calls the before-group,
 * per-file and after-group callbacks in that order. Callbacks may be left unset, and a failing one
 * does not stop those that follow. The record of the last group is updated before the first
 * callback, so callbacks can already read it.
 */
#include "pixwell/CDragNDrop.h"

#include "kelvo/core/KelvoEvents.h"
#include "kelvo/core/ResultCodes.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

// Joins the path to the working folder and removes "." and ".." by text alone: "pics/../a.bmp" in
// "/work" becomes "/work/a.bmp". If that fails, the path is returned unchanged.
std::string Absolute(const std::string &path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

} // namespace

CDragNDrop::CDragNDrop(const std::vector<std::string> &commandLine, void *destWindow, GroupProc beforeGroup,
                       FileProc perFile, GroupProc afterGroup)
    : destWindow_(destWindow), before_(std::move(beforeGroup)), after_(std::move(afterGroup)),
      perFile_(std::move(perFile))
{
    for (const std::string &arg : commandLine)
        if (!arg.empty()) commandLine_.push_back(Absolute(arg));
    valid = 1;
}

long CDragNDrop::HandleDroppedFiles_From_WindowsMessage(const CWindowsMessage &message, long)
{
    if (message.message != kMsgDropFiles || !message.drop) return kNoErr;
    return HandleDroppedFiles(*message.drop, kDroppedTag);
}

long CDragNDrop::HandleDroppedFiles(const CDropData &drop, unsigned long sourceTag)
{
    return Deliver(drop.files, sourceTag);
}

long CDragNDrop::HandleDroppedFiles_From_StringOfPathnames(const std::vector<std::string> *paths,
                                                            unsigned long sourceTag)
{
    // Null selects the command-line files; a list that is empty but not null delivers nothing.
    return Deliver(paths ? *paths : commandLine_, sourceTag);
}

long CDragNDrop::Deliver(const std::vector<std::string> &paths, unsigned long sourceTag)
{
    // Paths too long for a spec are left out before counting, so the group's count is what arrives.
    std::vector<CFileSp> specs;
    long first = kNoErr;
    for (const std::string &p : paths) {
        CFileSp spec;
        if (p.empty() || spec.Set(p) != kNoErr) {
            if (!first) first = kErrBadData;
            continue;
        }
        specs.push_back(spec);
    }
    // With no usable path, no callback runs and the last group's record stays as it was.
    if (specs.empty()) return first;
    last_.isGroup = specs.size() > 1;
    last_.fileCount = long(specs.size());
    if (before_) {
        if (long rc = before_(long(specs.size()), sourceTag); rc && !first) first = rc;
    }
    for (const CFileSp &spec : specs) {
        struct stat st;
        const std::string posix = spec.PosixPath();
        // stat follows links, so a link to a folder counts as a folder; a path that cannot be
        // examined is passed on as a file.
        const uint8_t folder = !posix.empty() && stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        long rc = perFile_ ? perFile_(spec, folder, 0, sourceTag) : kNoErr;
        if (rc && !first) first = rc;
    }
    if (after_) {
        if (long rc = after_(long(specs.size()), sourceTag); rc && !first) first = rc;
    }
    return first;
}
