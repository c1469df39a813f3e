// Writes a show sequence for the web export's runs: three landscapes in slots 0, 2 and 4 with empty
// slots between, saved with the engine's own save. The pictures go into a folder beside the show.
//
// Usage: vorn_web_show OUT.shw
#include "../web_show.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.shw\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path show = fs::absolute(argv[1]);
    const fs::path pictures = show.parent_path() / (show.stem().string() + " pictures");
    fs::create_directories(pictures);
    const struct { const char *name; uint32_t tint; int32_t w, h; } scenes[] = {
        {"summer lake.jpg", 0xF2C14E, 1024, 768}, {"evening hills.jpg", 0xE56B6F, 960, 640},
        {"blue morning.jpg", 0x6FA8DC, 800, 600}};
    std::vector<std::string> slots;
    int seed = 0;
    for (const auto &s : scenes) {
        const std::string path = (pictures / s.name).string();
        if (long rc = webshow::SaveJpeg(webshow::Scene(s.w, s.h, s.tint, seed++), path)) {
            std::fprintf(stderr, "a picture could not be saved (%ld)\n", rc);
            return 1;
        }
        if (!slots.empty()) slots.push_back("");
        slots.push_back(path);
    }
    if (long rc = webshow::WriteShow(show.string(), slots)) {
        std::fprintf(stderr, "the show could not be written (%ld)\n", rc);
        return 1;
    }
    return 0;
}
