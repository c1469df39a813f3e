// libFuzzer target: the PNG reader on untrusted bytes, as the image library reads a picture's size and
// then the whole picture.
//
// The first byte picks how the rest becomes the file: odd bytes give it as it is; even bytes have every
// chunk's CRC set right, so the fuzzer reaches the chunks' contents.
#include "FuzzFiles.h"

#include "kelvo/gfx/CImage.h"
#include "pixwell/CImFile.h"
#include "pixwell/CPixwell_InternalRW.h"
#include "pixwell/LoadPicture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

void FixChunkCrcs(std::vector<uint8_t> &b)
{
    size_t at = 8;
    while (at + 12 <= b.size()) {
        const uint32_t length = fuzzfiles::Be32(&b[at]);
        if (length > b.size() - at - 12) break;
        fuzzfiles::PutBe32(&b[at + 8 + length], fuzzfiles::Crc32(&b[at + 4], size_t(length) + 4));
        at += 12 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (!(data[0] & 1)) FixChunkCrcs(file);
    const std::string path = fuzzfiles::Write("p.png", file.data(), file.size());
    CFileSp spec(path);
    {
        std::unique_ptr<CImFile> reader(CPixwell_InternalRW::MakeReader(spec, 0));
        if (reader) reader->ReadHeader(1);
    }
    CImage picture;
    LoadPicture(path, picture);
    return 0;
}
