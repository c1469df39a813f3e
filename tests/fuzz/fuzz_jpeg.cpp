// libFuzzer target: the JPEG readers of both programs on untrusted bytes. The player's reader decodes from
// memory at the size a 640 x 480 page needs; the image library's reader decodes a file as a page, and as
// a thumbnail with its resample.
#include "FuzzFiles.h"

#include "kelvo/gfx/CImage.h"
#include "pixwell/LoadPicture.h"
#include "player/CImJpegFile.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        player::CImJpegFile reader(data, size, 16);
        reader.SetWantedSize(640, 640);
        if (reader.ReadHeader(0) == 0 && reader.Width() > 0 && reader.Width() <= 8192) {
            std::vector<uint8_t> rows(size_t(reader.Width()) * 4 * 16);
            for (long row = 0; row < reader.Height(); row += 16)
                if (reader.ReadLines(rows.data(), reader.Width() * 4) != 0) break;
        }
    }
    const std::string path = fuzzfiles::Write("p.jpg", data, size);
    CImage page, thumbnail;
    LoadPictureReduced(path, page, 640, 640);
    LoadPicture(path, thumbnail, 100, 75);
    return 0;
}
