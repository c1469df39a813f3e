/*
 * Reads blocks of a picture file at given positions, and remembers in lastReadEnd_ where the last
 * full read ended, so that a read continuing from there needs no seek.
 */
#include "player/CImFile.h"

#include "kelvo/core/ResultCodes.h"

namespace player {

CImFile::CImFile(const CFileSp &spec, long rowsPerRead) : CFile(spec)
{
    if (rowsPerRead < 0)
        return;
    rowsPerRead_ = int32_t(rowsPerRead);
}

long CImFile::SetFilePosAndRead(int64_t position, void *buffer, size_t length, size_t &read)
{
    read = 0;
    if (position < 0 || SetPosition(uint64_t(position)) != kNoErr)
        return kErrRead;
    read = length;
    if (Read(buffer, read) != kNoErr || read < length)
        return kErrRead;
    lastReadEnd_ = position + int64_t(read);
    return kNoErr;
}

long CImFile::SetFilePosIfNecessaryAndRead(int64_t position, void *buffer, size_t length, size_t &read)
{
    // After 100 bytes read at 0, a read at 100 goes straight on. lastReadEnd_ starts at -1, so a
    // first read at 0 seeks.
    if (position != lastReadEnd_)
        return SetFilePosAndRead(position, buffer, length, read);
    read = length;
    if (Read(buffer, read) != kNoErr || read < length)
        return kErrRead;
    lastReadEnd_ = position + int64_t(read);
    return kNoErr;
}

}  // namespace player
