// The persistent store of named state blocks behind CAppl::PersAdd and CAppl::PersAtom: one file,
// rewritten through a temporary file and a rename so a crash never loses the old store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPersistentStore {
public:
    // The store file; its folder is made when the store is first written.
    explicit CPersistentStore(std::string path);

    // $XDG_STATE_HOME/vornstudio/store.dat (default ~/.local/state/vornstudio/store.dat).
    static std::string DefaultPath();

    // Stores a copy under (name, type), replacing a block of the same name and type. The file's code on failure.
    long Put(const std::string &name, const std::string &type, const uint8_t *data, size_t size);
    // 6 when no such block exists (also when the file is missing, damaged or foreign).
    long Get(const std::string &name, const std::string &type, std::vector<uint8_t> &out);
    // Deletes the store file: every block is forgotten.
    long Wipe();

    const std::string &Path() const { return path_; }

    static constexpr size_t kMaxBlock = size_t(64) << 20;

private:
    std::string path_;
};
