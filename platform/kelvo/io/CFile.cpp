/*
 * Wraps one POSIX descriptor for reading and writing, and offers services on paths that need no
 * open object. An object keeps the POSIX form of its spec in posix_, worked out when the spec is
 * set, and its calls use that string and fd_. Create leaves the file closed, so Open must come
 * before Read or Write. Steps that tests may want to break ask the Fault hook before the system
 * call. Saving whole contents goes another way: ReplaceContents builds a temporary beside the
 * target and renames it into place, without using any object's descriptor.
 */
#include "kelvo/io/CFile.h"

#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>

namespace {
// Shared by the whole process; null means that no faults are injected.
std::atomic<CFile::FaultHook> faultHook{nullptr};

// A full disk and a used-up quota get their own code; any other errno, even a permission error,
// becomes kErrRead.
long WriteError(int e) { return (e == ENOSPC || e == EDQUOT) ? kErrDiskFull : kErrRead; }

std::string FolderOf(const std::string &p)
{
    // "a.dat" gives ".", "/a.dat" gives "/" and "/d/a.dat" gives "/d". The root needs its own case
    // because substr(0, 0) would be empty.
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// The private temporary folder, made on first use and removed when the process that made it exits.
std::once_flag tempOnce;
// Written once under tempOnce and then only read. Empty after that means the folder could not be
// made, and later calls do not try again.
std::string tempFolder;
// A forked child inherits the exit handler and the folder name; comparing process ids keeps its
// exit from deleting the parent's folder.
pid_t tempOwner = 0;
std::atomic<uint64_t> tempCounter{0};

// A non-zero result stops the nftw walk, so the first entry that cannot be removed leaves the rest
// in place.
int RemoveEntry(const char *p, const struct stat *, int, struct FTW *) { return remove(p); }

void RemoveTempFolder()
{
    // FTW_DEPTH visits a folder after its contents, since remove needs it empty. FTW_PHYS keeps
    // the walk from following symbolic links out of the folder.
    if (!tempFolder.empty() && getpid() == tempOwner) nftw(tempFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void MakeTempFolder()
{
    const char *base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the X's in this string, so afterwards it
    // holds the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorn-XXXXXX";
    if (!mkdtemp(pattern.data())) return;   // mkdtemp makes it 0700
    tempFolder = pattern;
    tempOwner = getpid();
    std::atexit(RemoveTempFolder);
}

// A save writes NAME.vorn-save-XXXXXX beside the file and renames it over NAME; a name of that form left
// behind is a save that was killed.
constexpr const char *kSaveInfix = ".vorn-save-";
// The writer and the cleaner of temporaries both rely on this length and the alphabet below; after
// a change to either, leftovers in the older form may no longer be recognised.
constexpr size_t kSaveRandom = 6;
constexpr const char *kSaveAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string LeafOf(const std::string &p)
{
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The path a chain of symbolic links ends at (which need not exist yet); a loop ends after 40 links.
std::string FollowLinks(std::string p)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        // One byte more than the link's reported length, so a completely filled buffer shows that
        // the text may have been cut. Some file systems report length 0, hence the 4096.
        std::string to(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = readlink(p.c_str(), to.data(), to.size());
        if (n <= 0 || size_t(n) >= to.size()) return p;
        to.resize(size_t(n));
        // A relative link counts from the folder that holds it: "/a/l" pointing to "b/f" gives
        // "/a/b/f".
        p = to[0] == '/' ? to : FolderOf(p) + "/" + to;
    }
    return p;
}

// Opened with O_EXCL and mode 0666, so the umask applies as to any new file.
int MakeSaveTemporary(const std::string &target, std::string &temp)
{
    static std::atomic<uint64_t> counter{0};
    std::random_device entropy;
    for (int tries = 0; tries < 64; ++tries) {
        // The counter keeps successive names in this process apart even if the random device
        // repeats a value.
        uint64_t v = (uint64_t(entropy()) << 32 ^ entropy()) + counter.fetch_add(1);
        std::string suffix(kSaveRandom, 'A');
        for (char &c : suffix) {
            // Takes base-62 digits, lowest first: v = 63 gives 'B', then 1 gives 'B', then zeros,
            // so the suffix is "BBAAAA".
            c = kSaveAlphabet[v % 62];
            v /= 62;
        }
        temp = target + kSaveInfix + suffix;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already in use is worth another try; for other failures the caller reads
        // errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Our own regular files of exactly the temporaries' form for this target; nothing else is touched.
void RemoveStaleSaves(const std::string &target)
{
    // For "/d/a.dat" the folder is "/d" and the prefix "a.dat.vorn-save-", so
    // "a.dat.vorn-save-Ab12Cd" matches and a suffix of five or seven characters does not.
    const std::string prefix = LeafOf(target) + kSaveInfix, folder = FolderOf(target);
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + kSaveRandom || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.find_first_not_of(kSaveAlphabet, prefix.size()) != std::string::npos) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link with a matching name is left alone.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) ::unlink(path.c_str());
    }
    closedir(dir);
}

// write may take fewer bytes than asked, so this loops until the rest is gone. The path serves
// only to tell the hook which file is meant.
long WriteAll(int fd, const uint8_t *p, size_t size, const std::string &path)
{
    while (size > 0) {
        size_t n = size;
        // The hook gets a copy of the count; here its result code matters, and lowering the count
        // does not shorten the write.
        if (long rc = CFile::Fault(CFile::EOp::kWrite, path, n)) return rc;
        ssize_t w = ::write(fd, p, size);
        if (w < 0) {
            if (errno == EINTR) continue;
            return WriteError(errno);
        }
        p += w;
        size -= size_t(w);
    }
    return kNoErr;
}
}

void CFile::SetFaultHook(FaultHook hook) { faultHook.store(hook); }

long CFile::Fault(EOp op, const std::string &posixPath, size_t &count)
{
    // Loaded once, so a hook cleared by another thread cannot turn null between the test and the
    // call.
    FaultHook hook = faultHook.load();
    return hook ? hook(op, posixPath, count) : kNoErr;
}

// posix_ stays empty here, so Create and Open report a missing file until SetSpec is called.
CFile::CFile() { valid = 1; }

CFile::CFile(const CFileSp &spec) : spec_(spec), posix_(spec.PosixPath()) { valid = 1; }

CFile::~CFile() { Close(); }

void CFile::SetSpec(const CFileSp &spec)
{
    Close();
    spec_ = spec;
    // Resolved now, so a later change of the application folder does not move this object to
    // another file.
    posix_ = spec.PosixPath();
}

long CFile::Exists(const CFileSp &spec)
{
    std::string p = spec.PosixPath();
    struct stat st;
    // stat follows links: a folder counts as existing, a link to nothing as missing.
    return (!p.empty() && stat(p.c_str(), &st) == 0) ? kNoErr : kErrFileNotFound;
}

long CFile::Create(const char *, const char *)
{
    Close();
    if (posix_.empty()) return kErrFileNotFound;
    // The hook takes its count by reference; operations without a byte count lend it this zero.
    size_t none = 0;
    if (long rc = Fault(EOp::kCreate, posix_, none)) return rc;
    int fd = -1;
    if (long rc = OpenRegularFile(posix_, O_WRONLY | O_CREAT | O_TRUNC, fd)) return rc;
    ::close(fd);
    return kNoErr;
}

long CFile::Create(const CFileSp &spec, const char *creator, const char *type)
{
    CFile f(spec);
    return f.Create(creator, type);
}

long CFile::Open(int permission)
{
    Close();
    int flags;
    // An unknown permission is refused, but a file that was open has already been closed by then.
    switch (permission) {
    case kRead: flags = O_RDONLY; break;
    case kWrite: flags = O_WRONLY; break;
    case kReadWrite: flags = O_RDWR; break;
    default: return kErrGeneric;
    }
    if (posix_.empty()) return kErrFileNotFound;
    size_t none = 0;
    if (long rc = Fault(EOp::kOpen, posix_, none)) return rc;
    int fd = -1;
    if (long rc = OpenRegularFile(posix_, flags, fd)) return rc;
    fd_ = fd;
    return kNoErr;
}

long CFile::Close()
{
    if (fd_ < 0) return kNoErr;
    int rc = ::close(fd_);
    // Cleared whatever close returned: Linux frees the descriptor even on an error, and a second
    // close could hit a number since reused.
    fd_ = -1;
    return rc == 0 ? kNoErr : kErrRead;
}

long CFile::Delete(EMissing missing)
{
    Close();
    return Delete(spec_, missing);
}

long CFile::Delete(const CFileSp &spec, EMissing missing)
{
    std::string p = spec.PosixPath();
    if (p.empty()) return missing == kMissingIsFine ? kNoErr : kErrFileNotFound;
    // unlink removes a symbolic link itself, not the file it names.
    if (::unlink(p.c_str()) == 0) return kNoErr;
    if (errno == ENOENT && missing == kMissingIsFine) return kNoErr;
    return KelvoWinError_(errno);
}

long CFile::Read(void *buffer, size_t &count)
{
    size_t wanted = count;
    // Zeroed before anything can fail, so every error return reports no bytes.
    count = 0;
    if (fd_ < 0) return kErrState;
    size_t allowed = wanted;
    if (long rc = Fault(EOp::kRead, posix_, allowed)) return rc;
    // The hook can shorten a read but not stretch it past the buffer: of 100 wanted, an answer of
    // 40 reads 40 and one of 250 still reads 100.
    wanted = std::min(wanted, allowed);
    for (;;) {
        ssize_t n = ::read(fd_, buffer, wanted);
        if (n >= 0) {
            count = size_t(n);
            return kNoErr;
        }
        if (errno != EINTR) return kErrRead;
    }
}

long CFile::Write(const void *buffer, size_t &count)
{
    size_t wanted = count;
    count = 0;
    if (fd_ < 0) return kErrState;
    auto *p = static_cast<const uint8_t *>(buffer);
    // count moves on after each partial write, so an error still tells how much went out: if 6 of
    // 10 bytes are taken and the disk then fills, count is 6 and the result is the disk-full code.
    while (count < wanted) {
        size_t n = wanted - count;
        if (long rc = Fault(EOp::kWrite, posix_, n)) return rc;
        ssize_t w = ::write(fd_, p + count, wanted - count);
        if (w < 0) {
            if (errno == EINTR) continue;
            return WriteError(errno);
        }
        count += size_t(w);
    }
    return kNoErr;
}

long CFile::SetPosition(uint64_t offset)
{
    if (fd_ < 0) return kErrState;
    // A larger offset would turn negative in the cast to off_t.
    if (offset > uint64_t(INT64_MAX) || ::lseek(fd_, off_t(offset), SEEK_SET) < 0) return kErrRead;
    return kNoErr;
}

long CFile::GetSize(uint64_t &size) const
{
    size = 0;
    struct stat st;
    // An open file is measured through its descriptor, which still answers after the name has been
    // renamed or removed.
    if (fd_ >= 0) {
        if (fstat(fd_, &st) != 0) return kErrRead;
    } else if (posix_.empty() || stat(posix_.c_str(), &st) != 0) {
        return kErrFileNotFound;
    }
    size = uint64_t(st.st_size);
    return kNoErr;
}

uint64_t CFile::GetSize() const
{
    uint64_t size = 0;
    // A failure gives 0, just like an empty file; use the other overload to tell them apart.
    GetSize(size);
    return size;
}

bool CFile::IsLocked(const CFileSp &spec)
{
    std::string p = spec.PosixPath();
    if (p.empty() || ::access(p.c_str(), W_OK) == 0) return false;
    // A missing file or a read-only file system sets another errno and so does not count as
    // locked.
    return errno == EACCES || errno == EPERM;
}

bool CFile::IsOnReadOnlyVolume(const CFileSp &spec)
{
    std::string p = spec.PosixPath();
    struct statvfs vs;
    // A file that does not exist yet is judged by its folder; if that fails too, the answer is
    // false.
    if (p.empty() || (statvfs(p.c_str(), &vs) != 0 && statvfs(FolderOf(p).c_str(), &vs) != 0)) return false;
    return (vs.f_flag & ST_RDONLY) != 0;
}

long CFile::CreateDirectory(const CFileSp &spec)
{
    std::string p = spec.PosixPath();
    if (p.empty()) return kErrFileNotFound;
    if (::mkdir(p.c_str(), 0755) == 0) return kNoErr;
    // EEXIST also comes when a plain file has the name, so the folder is checked before this
    // counts as success.
    if (errno == EEXIST) return spec.ResolveDirectory() == kNoErr ? kNoErr : kErrAccess;
    return KelvoWinError_(errno);
}

long CFile::MakeTemporarySpec(CFileSp &out)
{
    std::call_once(tempOnce, MakeTempFolder);
    if (tempFolder.empty()) return kErrDiskFull;
    // Numbers start at 1, giving "t1.tmp", "t2.tmp" and so on. Only the name is made here, not the
    // file.
    uint64_t n = tempCounter.fetch_add(1) + 1;
    return out.Set(tempFolder + "/t" + std::to_string(n) + ".tmp") == kNoErr ? kNoErr : kErrDiskFull;
}

long CFile::FreeSpaceOnVolume(const CFileSp &spec, uint64_t &bytes)
{
    bytes = 0;
    std::string p = spec.PosixPath();
    if (p.empty()) return kErrFileNotFound;
    struct statvfs vs;
    if (statvfs(p.c_str(), &vs) != 0 && statvfs(FolderOf(p).c_str(), &vs) != 0) return KelvoWinError_(errno);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. Both are widened first so the product is taken in 64 bits.
    bytes = uint64_t(vs.f_bavail) * uint64_t(vs.f_frsize);
    return kNoErr;
}

long CFile::CopyFile(const CFileSp &from, const CFileSp &to)
{
    CFile src(from), dst(to);
    // The source is opened and measured before the destination is touched, so a missing source
    // does not empty an existing destination.
    long rc = src.Open(kRead);
    if (rc != kNoErr) return rc;
    uint64_t total = 0;
    if ((rc = src.GetSize(total)) != kNoErr) return rc;
    if ((rc = dst.Create()) != kNoErr) return rc;
    if ((rc = dst.Open(kWrite)) == kNoErr) {
        constexpr size_t kStep = 64 * 1024;
        CMemBlock buffer(CMemPool::Data(), kStep);
        if (!buffer.IsValid()) rc = kErrMemory;
        for (uint64_t done = 0; rc == kNoErr && done < total;) {
            // 150000 bytes go in steps of 65536, 65536 and 18928.
            size_t n = size_t(std::min<uint64_t>(kStep, total - done));
            if ((rc = src.Read(buffer.Data(), n)) != kNoErr) break;
            // The source became shorter than measured; without this exit done would stop growing
            // and the loop would not end.
            if (n == 0) {
                rc = kErrRead;
                break;
            }
            size_t w = n;
            if ((rc = dst.Write(buffer.Data(), w)) != kNoErr) break;
            done += n;
        }
    }
    src.Close();
    // A write error may surface only at close, so its result decides whether the copy counts.
    // Delete closes the destination itself on the failure path.
    if (rc == kNoErr) rc = dst.Close();
    if (rc != kNoErr) dst.Delete(kMissingIsFine);
    return rc;
}

long CFile::ReplaceContents(const std::string &posixPath, const void *data, size_t size)
{
    if (posixPath.empty()) return kErrFileNotFound;
    // Through a symbolic link the file it names is replaced; the link stays.
    const std::string target = FollowLinks(posixPath);
    struct stat old {};
    const bool existed = stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return kErrAccess;
    RemoveStaleSaves(target);
    std::string temp;
    size_t none = 0;
    if (long rc = Fault(EOp::kCreate, target + kSaveInfix, none)) return rc;
    int fd = MakeSaveTemporary(target, temp);
    if (fd < 0) return KelvoWinError_(errno);
    long rc = WriteAll(fd, static_cast<const uint8_t *>(data), size, posixPath);
    if (rc == kNoErr) rc = Fault(EOp::kSync, temp, none);
    // Flushed before the rename; otherwise a crash could leave the final name on contents that
    // never reached the disk.
    if (rc == kNoErr && ::fsync(fd) != 0) rc = WriteError(errno);
    // The new file is made 0666 less the umask; a replaced one keeps its owner and mode. Only root may
    // give a file away, so a changed owner is kept where the system allows it.
    if (rc == kNoErr && existed) {
        // If owner and group cannot both be set, the group is tried alone; uid -1 leaves the owner
        // as it is.
        if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, uid_t(-1), old.st_gid);
        // Follows fchown, which can clear the set-user-ID and set-group-ID bits. The mask drops
        // the file type: 0100644 gives 0644.
        fchmod(fd, old.st_mode & 07777);
    }
    // The descriptor is closed on every path from here, but its error counts only if nothing
    // failed earlier.
    if (::close(fd) != 0 && rc == kNoErr) rc = WriteError(errno);
    if (rc == kNoErr && (rc = Fault(EOp::kRename, posixPath, none)) == kNoErr &&
        ::rename(temp.c_str(), target.c_str()) != 0)
        rc = KelvoWinError_(errno);
    if (rc != kNoErr) {
        ::unlink(temp.c_str());
        return rc;
    }
    // The new file is in place: a folder that cannot be flushed now does not undo that.
    SyncToDisk(FolderOf(target));
    return kNoErr;
}

long CFile::SyncToDisk(const std::string &posixPath)
{
    size_t none = 0;
    if (long rc = Fault(EOp::kSync, posixPath, none)) return rc;
    // Read-only access is enough for fsync and is the way a folder can be opened.
    int fd = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return KelvoWinError_(errno);
    long rc = ::fsync(fd) == 0 ? kNoErr : WriteError(errno);
    ::close(fd);
    return rc;
}

// Takes a fresh name but creates no file, so Create must come before Open. If no name can be had,
// the path stays empty and valid is 0.
CTmpFile::CTmpFile()
{
    CFileSp spec;
    if (MakeTemporarySpec(spec) == kNoErr) SetSpec(spec);
    else valid = 0;
}
