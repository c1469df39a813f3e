// Our own libraries that stand between the programs and the large system libraries (the window and sound
// system, the movie codecs, the file chooser): loaded the first time something needs them, never at start.
//
// A late library is a file of ours beside the library that asks for it (the programs' lib/ folder). It
// names the system libraries it needs, so the dynamic loader brings them in with it, and it hands out one
// entry: a table of what it offers. Loaded libraries stay to the end of the process.
#pragma once

#include <string>

class CLateLibrary {
public:
    // The entry `symbol` of the library `file` ("libvornos_movies.so"), looked for in the folder of the
    // library that holds `anchor` (the address of any function of the caller's own library). Loaded on
    // the first call, from any thread. Null when the file or the entry cannot be had; `why` says why.
    static void *Entry(const char *file, const char *symbol, const void *anchor, std::string *why = nullptr);
    // Whether `file` has been loaded by Entry.
    static bool Loaded(const char *file);
    // The folder of the library holding `anchor`, with no slash at the end; "." when it cannot be told.
    static std::string FolderOf(const void *anchor);
};
