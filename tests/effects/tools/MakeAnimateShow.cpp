// Writes the show the animate room's program runs open: four slides on pictures of their own (one of them
// smaller than the presentation area), saved with the authoring engine's stand-alone save.
//   vorn_animate_show OUT.sas
#include "tools/showwriter/EngineShowSave.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// A sky of the hue over a hill, with a sun placed by the seed: easy to tell apart in a panel.
CImage Scene(int32_t w, int32_t h, uint32_t hue, int seed)
{
    CImage picture(w, h);
    const double hr = ((hue >> 16) & 255) / 255.0, hg = ((hue >> 8) & 255) / 255.0, hb = (hue & 255) / 255.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            double r = 0.3 + 0.6 * hr * (1 - v), g = 0.3 + 0.6 * hg * (1 - v), b = 0.35 + 0.6 * hb * (1 - v);
            if (std::hypot(u - (0.2 + 0.2 * seed), v - 0.3) < 0.09) r = 1.0, g = 0.85, b = 0.4;
            if (v > 0.65 + 0.08 * std::sin(u * 6 + seed)) r = 0.2, g = 0.45 + 0.2 * hg, b = 0.2;
            auto c = [](double k) { return uint32_t(std::lround(std::fmin(1.0, std::fmax(0.0, k)) * 255)); };
            picture.At(x, y) = 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
        }
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_animate_show OUT.sas\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    const std::filesystem::path pictures = out.parent_path() / "pictures";
    std::filesystem::create_directories(pictures);
    const struct { const char *name; uint32_t hue; int32_t w, h; const char *transition; } slides[] = {
        {"dawn.jpg", 0xF2A65A, 800, 600, "Dissolve"},
        {"noon.jpg", 0x6FA8DC, 1024, 768, ""},
        {"small.jpg", 0xE56B6F, 320, 240, "Cut"},
        {"dusk.jpg", 0x9B7FD4, 640, 480, "Dissolve"},
    };
    std::vector<engineshow::Slide> list;
    int seed = 0;
    for (const auto &s : slides) {
        const std::string path = (pictures / s.name).string();
        if (engineshow::SaveJpeg(Scene(s.w, s.h, s.hue, seed++), path) != 0) return 1;
        engineshow::Slide slide;
        slide.picture = path;
        slide.transition = s.transition;
        list.push_back(slide);
    }
    CShowSettings settings;
    return engineshow::SaveStandAlone(out.string(), list, settings) == 0 ? 0 : 1;
}
