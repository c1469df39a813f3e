// libFuzzer target: the persistent store on untrusted bytes: blocks are read back and one is stored, which
// reads the whole file and writes it anew.
//
// The first byte picks how the rest becomes the file: odd bytes give it as it is; even bytes have the CRC
// of every block that lies within the file, and the file's own CRC, set right, so the fuzzer reaches the
// blocks.
#include "FuzzFiles.h"

#include "kelvo/io/CPersistentStore.h"

#include <cstdint>
#include <vector>

namespace {

void FixCrcs(std::vector<uint8_t> &f)
{
    if (f.size() < 16) return;
    const size_t end = f.size() - 4;
    size_t at = 12;
    for (uint32_t i = 0, count = fuzzfiles::Be32(&f[8]); i < count && at < end; ++i) {
        for (int text = 0; text < 2 && at < end; ++text) at += 1 + f[at];
        if (at + 8 > end) break;
        const uint32_t n = fuzzfiles::Be32(&f[at]);
        if (n > end - at - 8) break;
        fuzzfiles::PutBe32(&f[at + 4], fuzzfiles::Crc32(&f[at + 8], n));
        at += 8 + n;
    }
    fuzzfiles::PutBe32(&f[end], fuzzfiles::Crc32(f.data(), end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (!(data[0] & 1)) FixCrcs(file);
    const std::string path = fuzzfiles::Write("store.dat", file.data(), file.size());
    CPersistentStore store(path);
    std::vector<uint8_t> block;
    for (const char *name : {"map room", "in room", "sort room", "edit room", "out room"}) store.Get(name, "CStack", block);
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    store.Put("in room", "CStack", bytes, sizeof bytes);
    store.Get("in room", "CStack", block);
    return 0;
}
