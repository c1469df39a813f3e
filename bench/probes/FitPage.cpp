// A JPEG fitted into a 640 x 480 page by the image library, as the authoring program fits a picture,
// written as a PPM on standard output: the whole process, for comparison with djpeg -scale 1/4.
// Linked as vornstudio is. Usage: bench_fit_page FILE.jpg > out.ppm
#include "pixwell/LoadPicture.h"
#include "shell/COrnashow.h"

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    if (argc > 99) return int(COrnashow::PlatformParms(0).icon);
    CImage picture;
    if (LoadPicture(argv[1], picture, 640, 480) != 0) return 1;
    std::printf("P6\n%d %d\n255\n", picture.Width(), picture.Height());
    std::vector<unsigned char> row(size_t(picture.Width()) * 3);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.At(x, y);
            row[size_t(x) * 3] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
