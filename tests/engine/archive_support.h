// Temporary folders and raw entry-table surgery for the page archive tests.
#pragma once

#include "kelvo/core/ByteOrder.h"
#include "kelvo/io/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace archive_test {

// Gives the archive tests an empty folder per test name and process, whole-file reads and writes,
// and an editor for the entry table on disk. An EntryTable loads the file into memory, finds the
// live slot and hands out that slot's records for patching; nothing reaches the disk until Save
// has renewed both checksums. A patched table thus still passes its checksums, and a reader has to
// notice the bad values themselves.
inline std::filesystem::path FreshDir(const std::string &name)
{
    auto dir = std::filesystem::temp_directory_path() / ("vorn_p11_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<uint8_t> Slurp(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void Spit(const std::filesystem::path &p, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint64_t Le64(const uint8_t *p) { return uint64_t(ReadLE32(p)) | (uint64_t(ReadLE32(p + 4)) << 32); }
inline void PutLe64(uint8_t *p, uint64_t v) { WriteLE32(p, uint32_t(v)); WriteLE32(p + 4, uint32_t(v >> 32)); }

// The live entry table of a numbered-entry file, editable, and written back with fresh checksums.
struct EntryTable {
    std::vector<uint8_t> file;
    size_t slot = 0;          // byte offset of the live slot
    uint64_t tableOffset = 0;
    uint32_t count = 0;

    explicit EntryTable(const std::filesystem::path &p) : file(Slurp(p))
    {
        uint64_t best = 0;
        // The slot with the higher generation wins, provided the checksum over its first 28 bytes
        // matches the word stored at byte 28.
        for (size_t s : {size_t(64), size_t(96)}) {
            uint64_t gen = Le64(&file[s]);
            if (gen > best && Crc32(&file[s], 28) == ReadLE32(&file[s + 28])) best = gen, slot = s;
        }
        tableOffset = Le64(&file[slot + 8]);
        count = ReadLE32(&file[slot + 20]);
    }
    uint8_t *Record(uint32_t n) { return &file[size_t(tableOffset) + 24u * n]; }
    uint64_t Offset(uint32_t n) { return Le64(Record(n)); }
    uint32_t Size(uint32_t n) { return ReadLE32(Record(n) + 8); }
    void Save(const std::filesystem::path &p)
    {
        // The order matters: this word at byte 24 is itself covered by the slot checksum stored
        // next.
        WriteLE32(&file[slot + 24], Crc32(&file[size_t(tableOffset)], size_t(count) * 24));
        WriteLE32(&file[slot + 28], Crc32(&file[slot], 28));
        Spit(p, file);
    }
};

} // namespace archive_test
