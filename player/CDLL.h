// One plug-in library of the player: the player's rules for finding and reporting it, over the
// framework's one library loader (CFragment).
#pragma once

#include "kelvo/code/CFragment.h"
#include "kelvo/core/CBaseObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace player {

class CDLL : public CBaseObject {
public:
    // name: how messages call the library ("ornaos/litetrans/Dissolve"). path: the file as a folder walk
    // found it; without one the file is name + ".so" in folder, or in the program's folder. A name that is
    // part of "kelvo" (the framework's own library) loads nothing. A file that exists but cannot be loaded
    // is told to the user and counts as load-attempted with no handle.
    CDLL(const char *name, const char *folder, const char *path = nullptr);
    ~CDLL() override;
    CDLL(const CDLL &) = delete;
    CDLL &operator=(const CDLL &) = delete;

    bool LoadAttempted() const { return loadAttempted_ != 0; }
    bool Loaded() const { return library_ && library_->IsValid(); }
    const std::string &Path() const { return path_; }
    // The loaded library; null when none is.
    CFragment *Library() const { return Loaded() ? library_.get() : nullptr; }

    // 0 and the address; 6 and null when the library has no such export or is not loaded.
    long GetProc(void *&address, const char *name) const;

private:
    uint8_t loadAttempted_ = 0;
    std::unique_ptr<CFragment> library_;
    std::string path_;
};

// The file of a library named name (".so" appended) in folder, or in the program's folder without one,
// resolved against the program's folder. 0, 9, or the resolution's code.
long MakeLibraryPath(std::string &path, const char *name, const char *folder);

}  // namespace player
