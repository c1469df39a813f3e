// libFuzzer target: the show stream reader, as an open reads a show file.
//
// The first byte picks how the rest becomes the file: odd bytes give the rest as the whole file (checksum
// word included); even bytes give the rest as the stream behind a correct checksum word, so the fuzzer
// reaches the header and the slide records.
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemPool.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    static bool quiet = [] {
        ShowStream::SetServices({[](const std::string &) {}});
        return true;
    }();
    (void)quiet;
    CMemBlock image(CMemPool::Data());
    if (data[0] & 1) {
        if (image.Resize(size - 1, false) != 0) return 0;
        if (size > 1) std::memcpy(image.Data(), data + 1, size - 1);
        if (!ShowChecksumMatches(image.Data(), image.Size())) return 0;
    } else {
        if (image.Resize(size + 3, false) != 0) return 0;
        if (size > 1) std::memcpy(image.Data() + 4, data + 1, size - 1);
        WriteLE32(image.Data(), ShowChecksum(image));
    }
    // Links read from the stream join the link table; a fresh table per input keeps memory flat.
    if (InitImageLinks() != 0) return 0;
    {
        CStack stack;
        CShowSettings settings;
        CShowSlides slides(CMemPool::Objects(), 0, 8, 1.0f);
        if (PushShowImage(stack, image) == 0 && PopShowHeader(stack, settings) == 0)
            PopSlides(stack, slides, -1, nullptr);
        DeleteShowSlides(slides);
    }
    TermImageLinks();
    return 0;
}
