// Writes what the in and seq rooms' road takes into the folder given: trip.shw, a show of ten pictures
// (each slide a colour of its own, a light bar further right the later the slide), saved with the
// engine's own save and keeping no copies, and lake.jpg, the one picture the road imports.
#include "tools/showwriter/EngineShowSave.h"

#include <cstdio>
#include <filesystem>

namespace {

// Slide k of ten: its colour darkening downwards, with a light bar at k tenths of the width.
CImage Slide(int k)
{
    static const uint32_t kColours[10] = {0xD94F3D, 0xE8913A, 0xE9C94B, 0x8CC152, 0x3FAE7A,
                                          0x38A3C9, 0x4A6FD1, 0x7D5BC4, 0xC054A6, 0x8A8F98};
    const int32_t w = 400, h = 300;
    CImage picture(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = kColours[k];
            const int shade = 255 - y * 120 / h;
            auto ch = [&](int s) { return uint32_t(((c >> s) & 0xFF) * uint32_t(shade) / 255u) << s; };
            const bool bar = x >= k * w / 10 && x < (k + 1) * w / 10 && y > h / 5 && y < h * 4 / 5;
            picture.At(x, y) = 0xFF000000u | (bar ? 0xF4F1E8u : ch(16) | ch(8) | ch(0));
        }
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder / "trip pictures");
    if (InitImageLinks() != kNoErr) return 1;
    std::vector<engineshow::Slide> slides;
    long rc = engineshow::SaveJpeg(*engineshow::Bands(480, 360, 11), (folder / "lake.jpg").string());
    for (int k = 0; rc == kNoErr && k < 10; ++k) {
        const std::string path = (folder / "trip pictures" / ("slide " + std::to_string(k + 1) + ".jpg")).string();
        rc = engineshow::SaveJpeg(Slide(k), path);
        slides.push_back(engineshow::Slide{path, 2.0f, ""});
    }
    if (rc == kNoErr) rc = engineshow::SaveStandAlone((folder / "trip.shw").string(), slides, CShowSettings(), false);
    TermImageLinks();
    if (rc != kNoErr) std::fprintf(stderr, "the road's files could not be written (%ld)\n", rc);
    return rc == kNoErr ? 0 : 1;
}
