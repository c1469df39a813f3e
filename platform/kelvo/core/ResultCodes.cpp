#include "kelvo/core/ResultCodes.h"

#include <cerrno>

long err_ = 0;

namespace {
// The last failure's code; 1 until something has failed, so a caller asking after a failure never sees 0.
long lastFailure = kErrGeneric;
}

long KelvoError_() { return lastFailure; }

long KelvoError_(long code) { return code; }

long KelvoSetError_(long code)
{
    if (code != kNoErr) lastFailure = code;
    return code;
}

long KelvoWinError_(int osError)
{
    switch (osError) {
    case ENOENT: return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kErrAccess;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case EIO: return kErrRead;
    case ENOMEM: return kErrMemory;
    case EBUSY: return kErrBusy;
    default: return kErrGeneric;
    }
}
