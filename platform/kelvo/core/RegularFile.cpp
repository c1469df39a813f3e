/*
 * Opens files after proving that they are regular ones, and turns system errors into result codes.
 * The type is tested by path before the open and again on the descriptor, because the path can be
 * replaced between the two. The stream form builds on the descriptor form; the two query functions
 * only stat, so their answer may be out of date by the time of an open.
 */
#include "kelvo/core/RegularFile.h"

#include "kelvo/core/ResultCodes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

long OpenRegularFile(const std::string &path, int flags, int &fd)
{
    fd = -1;
    if (path.empty()) return kErrFileNotFound;
    // A device is not even opened: opening some has effects of its own.
    struct stat st {};
    // A failed stat is let through, so that O_CREAT can still make the file and a real error comes
    // from open itself.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kErrFileNotFound;
    // O_NONBLOCK only for the open itself: a FIFO put in place since would otherwise hold it.
    int f = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (f < 0) return errno == ENXIO || errno == EISDIR ? kErrFileNotFound : KelvoWinError_(errno);
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return kErrFileNotFound;
    }
    int status = fcntl(f, F_GETFL);
    if (status < 0 || fcntl(f, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(f);
        return kErrRead;
    }
    fd = f;
    return kNoErr;
}

FILE *OpenRegularStream(const std::string &path, long *code)
{
    int fd = -1;
    long rc = OpenRegularFile(path, O_RDONLY, fd);
    FILE *f = rc == kNoErr ? fdopen(fd, "rb") : nullptr;
    // fdopen takes over the descriptor only when it succeeds; otherwise it must be closed here.
    if (rc == kNoErr && !f) {
        ::close(fd);
        rc = kErrMemory;
    }
    if (code) *code = rc;
    return f;
}

bool IsRegularFile(const std::string &path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long CheckRegularFile(const std::string &path, uint64_t maxBytes)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrFileNotFound;
    return uint64_t(st.st_size) > maxBytes ? kErrBadData : kNoErr;
}
