// Writes the sample stand-alone show the main job plays: a few pictures drawn here and a layout page with
// animated text, saved with the authoring engine's own stand-alone save, which copies them into the
// show's media folder.
// The drawn files are removed afterwards, so the show plays from its media folder alone.
//
// Usage: vorn_sample_show OUT.sas
#include "tools/showwriter/EngineShowSave.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A picture of soft rings around a point, in two colours.
CImage Rings(int32_t w, int32_t h, uint32_t a, uint32_t b, int seed)
{
    CImage picture(w, h);
    const double cx = w * (0.3 + 0.1 * seed), cy = h * (0.4 + 0.05 * seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double t = 0.5 + 0.5 * std::sin(std::hypot(x - cx, y - cy) / (12.0 + 4 * seed));
            uint32_t pixel = 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                const int shift = 16 - 8 * k;
                const double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
                pixel |= uint32_t(ca * t + cb * (1 - t)) << shift;
            }
            picture.At(x, y) = pixel;
        }
    return picture;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.sas\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path show = fs::absolute(argv[1]);
    const fs::path drawn = show.parent_path() / (show.stem().string() + "Drawn");
    // A fresh media folder: the save numbers its copies around names already there.
    fs::remove(show);
    fs::remove_all(CSavedFile::MediaFolderOf(show.string()));
    fs::create_directories(drawn);

    const uint32_t palette[][2] = {{0xF2C14E, 0x1B3A4B}, {0x7FB069, 0x2D1E2F}, {0xE56B6F, 0x355070}, {0x9AD1D4, 0x3C1642}};
    const char *transitions[] = {"Dissolve", "Ripple", "Cut", "Dissolve", "Dissolve"};
    std::vector<engineshow::Slide> slides;
    int n = 0;
    for (const auto &p : palette) {
        const std::string path = (drawn / ("picture" + std::to_string(n + 1) + ".jpg")).string();
        if (long rc = engineshow::SaveJpeg(Rings(640, 480, p[0], p[1], n), path)) {
            std::fprintf(stderr, "a picture could not be saved (%ld)\n", rc);
            return 1;
        }
        slides.push_back({path, 2.5f, transitions[n++ % 5]});
    }
    CImage background(640, 480);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            background.At(x, y) = 0xFF000000u | uint32_t(40 + y / 4) << 16 | uint32_t(30 + x / 8) << 8 | 90u;
    const std::string page = (drawn / "page.shp").string();
    engineshow::TextElement title, line;
    title.text = "VORN Player";
    title.rect = CiRect(150, 60, 260, 600);
    title.size = 72;
    title.colour = 0xFFFFE08Au;
    title.in = "Fade";
    title.out = "Fly Out";
    line.text = "Pictures, pages and transitions";
    line.rect = CiRect(290, 60, 340, 600);
    line.size = 30;
    line.in = "Typewriter";
    if (long rc = engineshow::SaveTextPage(page, 0xFF102040u, {title, line}, &background)) {
        std::fprintf(stderr, "the layout page could not be written (%ld)\n", rc);
        return 1;
    }
    slides.push_back({page, 2.5f, transitions[n % 5]});

    CShowSettings settings;
    settings.clickToAdvance = 0;
    settings.loop = 1;
    settings.delay = 2.5f;
    const long rc = engineshow::SaveStandAlone(show.string(), slides, settings);
    fs::remove_all(drawn);
    if (rc != kNoErr) {
        std::fprintf(stderr, "the show could not be saved (%ld)\n", rc);
        return 1;
    }
    return 0;
}
