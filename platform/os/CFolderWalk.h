// Lists one folder, sorted, with Windows-style attribute bits, without touching the working directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Attribute bits as the callers test them numerically.
enum : uint32_t {
    kAttrReadOnly = 0x01,    // we cannot write it
    kAttrHidden = 0x02,      // the name begins with '.'
    kAttrFolder = 0x10,
    kAttrLink = 0x400,       // a symbolic link to a folder: reported, never followed
};

// One entry of a folder. Times are FILETIME values (100 ns units since 1601).
struct FolderEntry {
    std::string name;
    uint32_t attributes = 0;
    uint64_t size = 0;            // 0 for folders
    uint64_t creationTime = 0;    // birth time where the file system keeps it, else the change time
    uint64_t lastWriteTime = 0;

    bool IsFolder() const { return (attributes & kAttrFolder) != 0; }
    // A folder a walk may enter: a real folder, not a link to one.
    bool IsEnterable() const { return IsFolder() && (attributes & kAttrLink) == 0; }
};

// Size and times of a single file or folder.
struct FileFacts {
    uint64_t size = 0;
    uint64_t creationTime = 0;
    uint64_t lastWriteTime = 0;
    uint32_t attributes = 0;
};

class CFolderWalk {
public:
    // Deepest nesting a recursive walk should go; links are not followed, so this only bounds odd trees.
    static constexpr int kMaxDepth = 32;

    // Entries of the folder sorted by the bytes of their names, "." and ".." left out. A symbolic link
    // to a folder comes as kAttrFolder | kAttrLink; a link to a file as the file; a dangling link is
    // left out. 0, or 6 when the folder cannot be opened (missing, not a folder, no permission).
    static long List(const std::string &folder, std::vector<FolderEntry> &entries);

    // Facts of one path (links followed); 0, or -43 when it does not exist.
    static long Facts(const std::string &path, FileFacts &facts);

    // "folder/name", with one separator.
    static std::string Join(const std::string &folder, std::string_view name);

    // The name ends in the extension (".wav"), ASCII letters compared without case.
    static bool HasExtension(std::string_view name, std::string_view extension);

    // Seconds and nanoseconds since 1970 as a FILETIME.
    static uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds);
};
