// The player's numbered messages: its own string table, kept in a file beside the program.
#pragma once

#include <cstddef>
#include <string>

namespace player {

// Entries the player shows by number.
enum : long {
    kStrAppName = 1,
    kStrAnimMgr = 2,
    kStrTransMgr = 3,
    kStrSoundMgr = 4,
    kStrNoText = 5,
    kStrNotStandAlone = 6,
    kStrBadVersion = 7,
    kStrCorrupted = 8,
    kStrNoMemory = 9,
    kStrNoCD = 10,
    kStrNoMovie = 11,
    kStrFontMac = 12,
    kStrFontWin = 13,
    kStrUntitled = 14,
};

// Where the table lives, relative to the program's folder.
inline constexpr const char *kPlayerStringsFile = "ornaos/data/playerstrings.dat";

// Entry n into buffer (size bytes, always terminated); the count of characters copied, 0 when the entry
// does not exist or the table cannot be read.
size_t LoadPlayerString(long n, char *buffer, size_t size);
std::string PlayerString(long n);

// Entry n into the shared 512-byte message buffer, shown through the application's NotifyError.
void ShowPlayerString(long n);

// The shared message buffer every player message passes through (main thread).
char *PlayerMessageBuffer();
inline constexpr size_t kPlayerMessageBytes = 512;

// Test seam: read the table from this file instead (an empty path goes back to the program's own).
void SetPlayerStringsPath(const std::string &posixPath);

}  // namespace player
