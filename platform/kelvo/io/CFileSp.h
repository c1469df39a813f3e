// A file spec: a path text as the system stores it, with volume and directory numbers (0 on Linux).
//
// The text is kept as given (Windows "C:\...", Mac "...:...", application-relative "|ornaos|fav0.shp",
// or POSIX), because stored records must round-trip. It is mapped to a POSIX path only when it reaches
// the file system. The struct is trivially copyable: it lives in raw spooled tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct CFileSp {
    static constexpr size_t kPathBytes = 1024;

    int16_t volume = 0;
    int32_t directory = 0;
    char path[kPathBytes] = {};

    CFileSp() = default;
    explicit CFileSp(std::string_view text, int16_t vol = 0, int32_t dir = 0) { Set(text, vol, dir); }

    // 0; 2 when the text does not fit (the file spec is then left empty rather than cut into another path).
    long Set(std::string_view text, int16_t vol = 0, int32_t dir = 0);
    const char *Text() const { return path; }
    bool IsEmpty() const { return path[0] == 0; }

    // The POSIX path the text names; empty when it names nothing here (Windows drive or Mac paths).
    std::string PosixPath() const { return ToPosix(path); }
    // 0 when the file spec names a folder; -43 otherwise.
    long ResolveDirectory() const;

    // The last name of the text, split at '\', '/' and ':'.
    std::string LeafName() const { return LeafOf(path); }
    // Replaces the last name, keeping what is in front of it; 2 when the result does not fit.
    long SetLeafName(std::string_view leaf);

    // Same text and numbers.
    bool operator==(const CFileSp &other) const;

    static std::string LeafOf(std::string_view text);
    // '\' and '|' become '/'; relative and '|' texts resolve against the application folder; "" is that folder.
    static std::string ToPosix(std::string_view text);

    // The folder of the running program, unless a test has set another.
    static std::string ApplicationFolder();
    // Test seam; an empty text goes back to the program's own folder.
    static void SetApplicationFolder(std::string folder);
};
