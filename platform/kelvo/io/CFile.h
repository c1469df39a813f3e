// One open file on a spec, and the framework's file services on specs (existence, folders, temporary
// names, free space, copying, replacing a file's contents without losing the old one).
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CFile : public CBaseObject {
public:
    enum EPermission { kRead = 1, kWrite = 2, kReadWrite = 3 };
    enum EMissing { kMissingIsError, kMissingIsFine };

    CFile();
    explicit CFile(const CFileSp &spec);
    ~CFile() override;
    CFile(const CFile &) = delete;
    CFile &operator=(const CFile &) = delete;

    const CFileSp &Spec() const { return spec_; }
    // Closes the file first when one is open.
    void SetSpec(const CFileSp &spec);
    bool IsOpen() const { return fd_ >= 0; }

    // 0 when the file exists, -43 when it is missing.
    static long Exists(const CFileSp &spec);

    // An empty file (an existing one is emptied; a new one gets 0666 less the umask). The four-character
    // codes are not kept on Linux.
    long Create(const char *creator = "", const char *type = "");
    static long Create(const CFileSp &spec, const char *creator = "", const char *type = "");

    // -43 when missing or not a regular file (a folder, a FIFO, a device), -54 when refused.
    long Open(int permission);
    long Close();
    // Closes the file and deletes it; -43 for a missing file unless the caller says that is fine.
    long Delete(EMissing missing = kMissingIsError);
    static long Delete(const CFileSp &spec, EMissing missing = kMissingIsError);

    // count in: bytes wanted; out: bytes read, fewer at the end of the file (0 there, with result 0).
    long Read(void *buffer, size_t &count);
    // count out: bytes written. -34 when the disk is full, -36 on any other failure.
    long Write(const void *buffer, size_t &count);
    long SetPosition(uint64_t offset);
    long GetSize(uint64_t &size) const;
    uint64_t GetSize() const;

    // Not writable by this process; a test that fails counts as unlocked.
    static bool IsLocked(const CFileSp &spec);
    static bool IsOnReadOnlyVolume(const CFileSp &spec);

    // An existing folder is fine. CreateDirectoryA is the same call under the name the callers use.
    static long CreateDirectory(const CFileSp &spec);
    static long CreateDirectoryA(const CFileSp &spec) { return CreateDirectory(spec); }

    // A new name in this process's private temporary folder (mode 0700, removed at exit), unique for every
    // call from any thread, also after the caller changes its extension.
    static long MakeTemporarySpec(CFileSp &out);

    // Bytes free on the volume of the file spec (of its folder when the file does not exist yet).
    static long FreeSpaceOnVolume(const CFileSp &spec, uint64_t &bytes);
    long FreeSpaceOnVolume(uint64_t &bytes) const { return FreeSpaceOnVolume(spec_, bytes); }

    // Copies in 64 KB steps. On any failure both files are closed and no partial copy is left;
    // a read that yields nothing before the end is -36.
    static long CopyFile(const CFileSp &from, const CFileSp &to);

    // Writes the bytes to a temporary file in the same folder (NAME.vorn-save-XXXXXX), flushes it and renames
    // it over path, so a failure leaves the old file as it was. Once the rename is done the file is replaced
    // and the result is 0, whether or not the folder could be flushed after it. Through a symbolic link the
    // file it names is replaced and the link stays; a replaced file keeps its mode and owner, a new one gets
    // 0666 less the umask; temporaries a killed save left beside the file are removed first. -54 when path
    // names something other than a regular file.
    static long ReplaceContents(const std::string &posixPath, const void *data, size_t size);

    // Flushes a file, or a folder's entries, to the disk; -36 (or -34) when the system refuses.
    static long SyncToDisk(const std::string &posixPath);

    // Test seam: a failing file layer. The hook sees each open, create, read, write, rename and flush to
    // disk before it happens; a non-zero code fails the operation with that code. A read's count may be
    // lowered.
    enum class EOp { kOpen, kCreate, kRead, kWrite, kRename, kSync };
    using FaultHook = long (*)(EOp op, const std::string &posixPath, size_t &count);
    static void SetFaultHook(FaultHook hook);
    static long Fault(EOp op, const std::string &posixPath, size_t &count);

private:
    CFileSp spec_;
    std::string posix_;
    int fd_ = -1;
};

// A file on a new temporary spec.
class CTmpFile : public CFile {
public:
    CTmpFile();
};
