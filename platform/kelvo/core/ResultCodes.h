// The framework's result codes, its error global and the translation of system errors into codes.
#pragma once

// Operations return a long result code; 0 is success.
enum : long {
    kNoErr = 0,
    kErrGeneric = 1,       // generic failure
    kErrBadData = 2,       // bad or incompatible data: checksum, version, count out of range
    kErrNothing = 6,       // nothing there
    kErrMemory = 9,        // out of memory, or a table not obtained or not held
    kErrResource = 13,     // resource file not opened, no usable font, canvas not valid
    kErrNotFound = 14,     // named element or item not found
    kErrState = 15,        // wrong state: not registered, already registered, not open
    kErrEmpty = 16,        // empty text, not an audio track, storage header refused
    kErrBusy = 17,         // already shown or device busy
    kErrCancelled = 24,    // cancelled by the user, or playback stopped
    kErrNo = 26,           // "no" in a prompt, or event handled
    kErrDiskFull = -34,    // disk full or no free file name
    kErrRead = -36,        // read error or short read
    kErrFileNotFound = -43,
    kErrAccess = -54,      // access refused at open
};

// Many operations also store their code here. A plain process-wide global: the render and loader threads
// write it only while they hold the turn, so it needs no lock and must not be thread-local.
extern long err_;

// The code of the framework's last failure (never 0 after a failure), and the form that passes a code on.
long KelvoError_();
long KelvoError_(long code);
// Records a failure for KelvoError_() and returns the code.
long KelvoSetError_(long code);

// A system error number (errno) turned into a code; never 0 for a failure.
long KelvoWinError_(int osError);
