/*
 * Reads folder entries and single paths through POSIX calls and turns them into attribute bits and
 * FILETIME values. List looks each name up relative to the open folder's descriptor, so it needs
 * no joined paths and no change of working folder. Facts shares the same stat helper but starts
 * from the current folder. No state is kept between calls.
 */
#include "os/CFolderWalk.h"

#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 369 years with 89 leap days are 134774 days, times 86400 seconds.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// Birth time where statx has it, else the change time.
bool StatAt(int dirFd, const char *name, int flags, struct stat &st, uint64_t &creation)
{
    struct statx sx {};
    if (statx(dirFd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        if (fstatat(dirFd, name, &st, flags) != 0)
            return false;
        // statx can succeed without a birth time, so the returned mask decides, not the return
        // value.
        if (sx.stx_mask & STATX_BTIME)
            creation = CFolderWalk::ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        else
            creation = CFolderWalk::ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        return true;
    }
    if (fstatat(dirFd, name, &st, flags) != 0)
        return false;
    creation = CFolderWalk::ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    return true;
}

uint32_t AttributesOf(int dirFd, const char *name, const struct stat &st)
{
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= kAttrFolder;
    // AT_EACCESS tests with the effective user and group, the ones an actual open would use. A
    // link is followed, so this speaks of its target.
    if (faccessat(dirFd, name, W_OK, AT_EACCESS) != 0)
        attributes |= kAttrReadOnly;
    if (name[0] == '.')
        attributes |= kAttrHidden;
    return attributes;
}

} // namespace

uint64_t CFolderWalk::ToFileTime(int64_t seconds, int64_t nanoseconds)
{
    // Times before 1601 become 0, as the unsigned result cannot hold them. One second and 500 ns
    // after 1970 gives 11644473601 * 10000000 + 5.
    int64_t s = seconds + kSecondsFrom1601To1970;
    if (s < 0)
        return 0;
    return static_cast<uint64_t>(s) * 10000000ULL + static_cast<uint64_t>(nanoseconds) / 100U;
}

long CFolderWalk::List(const std::string &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return kErrNothing;
    // The descriptor belongs to dir and is closed with it, so it must not be closed separately.
    int fd = dirfd(dir.get());
    while (dirent *d = readdir(dir.get())) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        uint64_t creation = 0;
        // An entry that cannot be examined, for instance one deleted since readdir returned it, is
        // left out without failing the list.
        if (!StatAt(fd, d->d_name, AT_SYMLINK_NOFOLLOW, st, creation))
            continue;
        // The link test must come before the second StatAt, which overwrites st and creation with
        // the target's values.
        bool link = S_ISLNK(st.st_mode);
        if (link && !StatAt(fd, d->d_name, 0, st, creation))
            continue;   // dangling
        FolderEntry entry;
        entry.name = d->d_name;
        entry.attributes = AttributesOf(fd, d->d_name, st);
        if (link && S_ISDIR(st.st_mode))
            entry.attributes |= kAttrLink;
        entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        entry.creationTime = creation;
        entry.lastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        entries.push_back(std::move(entry));
    }
    // readdir gives no fixed order. Comparing bytes puts "Zoo" before "apple".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return kNoErr;
}

long CFolderWalk::Facts(const std::string &path, FileFacts &facts)
{
    struct stat st {};
    uint64_t creation = 0;
    if (path.empty() || !StatAt(AT_FDCWD, path.c_str(), 0, st, creation))
        return kErrFileNotFound;
    // Without a '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // leaf. A path ending in '/' has an empty leaf and is not marked hidden.
    std::string leaf = path.substr(path.find_last_of('/') + 1);
    facts.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    facts.creationTime = creation;
    facts.lastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    facts.attributes = 0;
    if (S_ISDIR(st.st_mode))
        facts.attributes |= kAttrFolder;
    if (access(path.c_str(), W_OK) != 0)
        facts.attributes |= kAttrReadOnly;
    if (!leaf.empty() && leaf[0] == '.')
        facts.attributes |= kAttrHidden;
    return kNoErr;
}

std::string CFolderWalk::Join(const std::string &folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string joined = folder;
    if (joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

bool CFolderWalk::HasExtension(std::string_view name, std::string_view extension)
{
    if (extension.size() > name.size())
        return false;
    // Only the tail is compared, so the caller's extension must bring its '.': "wav" would also
    // match "mywav". An empty extension matches every name.
    std::string_view tail = name.substr(name.size() - extension.size());
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < tail.size(); ++i)
        if (lower(tail[i]) != lower(extension[i]))
            return false;
    return true;
}
