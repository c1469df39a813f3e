/*
 * Keeps named, typed blocks of bytes in one checksummed file. No contents are cached between
 * calls: Get reads and checks the whole file, and Put reads it, changes one block in memory and
 * rewrites everything through CFile::ReplaceContents. Parse and Serialise must agree byte for
 * byte, since a mismatch makes the file count as damaged. A damaged file is moved aside by the
 * next Put, while Get leaves it where it is.
 */
#include "kelvo/io/CPersistentStore.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/io/Crc32.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// The file layout is written down in docs/formats/store.md.
namespace {
constexpr uint8_t kMagic[4] = {'V', 'P', 'S', 'T'};
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxName = 63;
constexpr uint32_t kMaxBlocks = 4096;
// Beyond this the file cannot be one of ours; it is refused before it is read.
constexpr uint64_t kMaxFile = uint64_t(1) << 30;

// Name and type together are the key; the same name may occur with different types.
struct Block {
    std::string name, type;
    std::vector<uint8_t> bytes;
};

// Missing and damaged are kept apart for Put, which starts afresh in both cases but first sets a
// damaged file aside.
enum class Load { kGood, kMissing, kDamaged };

// On false, blocks may hold the entries read so far; ReadStore clears them.
bool Parse(const std::vector<uint8_t> &f, std::vector<Block> &blocks)
{
    size_t size = f.size();
    // 16 bytes is the smallest store: a 12-byte header and the 4-byte checksum at the end, with no
    // blocks.
    if (size < 16 || std::memcmp(f.data(), kMagic, 4) != 0 || ReadBE32(&f[4]) != kVersion) return false;
    if (ReadBE32(&f[size - 4]) != Crc32(f.data(), size - 4)) return false;
    uint32_t count = ReadBE32(&f[8]);
    if (count > kMaxBlocks) return false;
    size_t at = 12, end = size - 4;
    // Reads a length byte and that many characters. The limit is tested as end - at, which cannot
    // wrap because at stays within end; at + n is formed only after the test.
    auto text = [&](std::string &out) {
        if (at >= end) return false;
        size_t n = f[at++];
        if (n > kMaxName || n > end - at) return false;
        out.assign(reinterpret_cast<const char *>(&f[at]), n);
        at += n;
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        Block b;
        if (!text(b.name) || !text(b.type) || end - at < 8) return false;
        uint32_t n = ReadBE32(&f[at]), crc = ReadBE32(&f[at + 4]);
        at += 8;
        if (n > CPersistentStore::kMaxBlock || n > end - at) return false;
        if (Crc32(&f[at], n) != crc) return false;
        b.bytes.assign(f.begin() + long(at), f.begin() + long(at + n));
        at += n;
        blocks.push_back(std::move(b));
    }
    // Bytes left over after the last block make the file damaged.
    return at == end;
}

Load ReadStore(const std::string &path, std::vector<Block> &blocks)
{
    blocks.clear();
    // A FIFO or a device in the store's place is refused without being opened for a blocking read.
    FILE *file = OpenRegularStream(path);
    struct stat st;
    // Without a stream, only a path that does not exist counts as missing; one that exists but
    // cannot be opened counts as damaged.
    if (!file) return stat(path.c_str(), &st) != 0 && errno == ENOENT ? Load::kMissing : Load::kDamaged;
    std::vector<uint8_t> bytes;
    bool ok = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxFile;
    if (ok) {
        try {
            bytes.resize(size_t(st.st_size));
        } catch (const std::bad_alloc &) {
            ok = false;
        }
    }
    // Asks for exactly the measured size and then the end, so a file that grew or shrank while
    // being read is refused.
    if (ok) ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fgetc(file) == EOF;
    std::fclose(file);
    if (!ok || !Parse(bytes, blocks)) {
        blocks.clear();
        return Load::kDamaged;
    }
    return Load::kGood;
}

// Lengths go into single bytes, which works because Put limits names and types to 63. One block
// with name "a", type "b" and 3 bytes takes 1+1+1+1+8+3 = 15, so the file has 12 + 15 + 4 = 31
// bytes.
std::vector<uint8_t> Serialise(const std::vector<Block> &blocks)
{
    std::vector<uint8_t> f(12);
    std::memcpy(f.data(), kMagic, 4);
    WriteBE32(&f[4], kVersion);
    WriteBE32(&f[8], uint32_t(blocks.size()));
    for (const Block &b : blocks) {
        f.push_back(uint8_t(b.name.size()));
        f.insert(f.end(), b.name.begin(), b.name.end());
        f.push_back(uint8_t(b.type.size()));
        f.insert(f.end(), b.type.begin(), b.type.end());
        uint8_t words[8];
        WriteBE32(words, uint32_t(b.bytes.size()));
        WriteBE32(words + 4, Crc32(b.bytes.data(), b.bytes.size()));
        f.insert(f.end(), words, words + 8);
        f.insert(f.end(), b.bytes.begin(), b.bytes.end());
    }
    uint8_t crc[4];
    // Taken before the checksum is appended, so it covers what Parse checks: everything but the
    // last 4 bytes.
    WriteBE32(crc, Crc32(f.data(), f.size()));
    f.insert(f.end(), crc, crc + 4);
    return f;
}

std::string FolderOf(const std::string &p)
{
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
}

long MakeFolders(const std::string &folder)
{
    std::string partial;
    size_t at = 0;
    while (at != std::string::npos) {
        // Starting at at + 1 skips a leading slash: "/a/b" makes "/a" and then "/a/b", where npos
        // takes the whole text and ends the loop.
        at = folder.find('/', at + 1);
        partial = folder.substr(0, at);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return KelvoWinError_(errno);
    }
    return kNoErr;
}

// "store.dat" → "store.bad", beside it.
std::string AsidePath(const std::string &path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot in a folder name is not an extension: "/a.d/store" gives "/a.d/store.bad".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".bad";
    return path.substr(0, dot) + ".bad";
}
}

CPersistentStore::CPersistentStore(std::string path) : path_(std::move(path)) {}

std::string CPersistentStore::DefaultPath()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, so the store's place does not depend on the current
    // folder.
    if (state && *state == '/') return std::string(state) + "/vornstudio/store.dat";
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/vornstudio/store.dat";
}

long CPersistentStore::Put(const std::string &name, const std::string &type, const uint8_t *data, size_t size)
{
    // A null pointer is accepted only with size 0, which stores an empty block.
    if (name.size() > kMaxName || type.size() > kMaxName || size > kMaxBlock || (size && !data)) return kErrBadData;
    std::vector<Block> blocks;
    if (ReadStore(path_, blocks) == Load::kDamaged) {
        // Keep the damaged file once for whoever wants to look at it; the new store replaces it.
        std::rename(path_.c_str(), AsidePath(path_).c_str());
        blocks.clear();
    }
    bool replaced = false;
    for (Block &b : blocks) {
        if (b.name == name && b.type == type) {
            b.bytes.assign(data, data + size);
            replaced = true;
        }
    }
    if (!replaced) {
        // The limit applies to new blocks; a full store can still replace one it has.
        if (blocks.size() >= kMaxBlocks) return kErrDiskFull;
        blocks.push_back({name, type, std::vector<uint8_t>(data, data + size)});
    }
    // The folder must exist first, because ReplaceContents puts its temporary there.
    if (long rc = MakeFolders(FolderOf(path_))) return rc;
    std::vector<uint8_t> file = Serialise(blocks);
    return CFile::ReplaceContents(path_, file.data(), file.size());
}

long CPersistentStore::Get(const std::string &name, const std::string &type, std::vector<uint8_t> &out)
{
    std::vector<Block> blocks;
    // A missing store, a damaged one and an absent block give the same result, and out is left
    // unchanged.
    if (ReadStore(path_, blocks) != Load::kGood) return kErrNothing;
    for (Block &b : blocks) {
        if (b.name == name && b.type == type) {
            out = std::move(b.bytes);
            return kNoErr;
        }
    }
    return kErrNothing;
}

long CPersistentStore::Wipe()
{
    // Removes the store with all its blocks; a file already gone counts as success. A copy set
    // aside as ".bad" stays.
    if (::unlink(path_.c_str()) == 0 || errno == ENOENT) return kNoErr;
    return KelvoWinError_(errno);
}
