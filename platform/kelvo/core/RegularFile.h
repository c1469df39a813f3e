// Opening the files that are read as documents (pictures, sounds, movies, pages, shows): only regular files.
//
// A FIFO would block the reader for ever, a device such as /dev/zero would feed it without end and a folder
// has no bytes, so each is refused before anything is read, as a file that is not there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Opens path with the open(2) flags (O_CLOEXEC added; a file made by O_CREAT gets 0666 less the umask)
// without blocking on a FIFO; on success fd is a regular file's descriptor in blocking mode. 0; -43 when the path is missing or names something other
// than a regular file; the open's code otherwise (-54 refused). fd is -1 after every failure.
long OpenRegularFile(const std::string &path, int flags, int &fd);

// The same for reading through stdio ("rb"); null on failure, with the code in code when given.
FILE *OpenRegularStream(const std::string &path, long *code = nullptr);

// True when path (links followed) names a regular file.
bool IsRegularFile(const std::string &path);

// 0 when path names a regular file of at most maxBytes; -43 when it is missing or not a regular file;
// 2 when it is larger.
long CheckRegularFile(const std::string &path, uint64_t maxBytes);
