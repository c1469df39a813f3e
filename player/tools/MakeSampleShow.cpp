// Writes the sample stand-alone show the main job plays: a few pictures drawn here, a layout page and
// the show file that lists them, with everything in the show's media folder.
//
// Usage: vorn_sample_show OUT.sas
#include "../../tests/player/ShowWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A picture of soft rings around a point, in two colours.
std::vector<uint8_t> Rings(int w, int h, uint32_t a, uint32_t b, int seed)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    const double cx = w * (0.3 + 0.1 * seed), cy = h * (0.4 + 0.05 * seed);
    while (c.next_scanline < c.image_height) {
        int y = int(c.next_scanline);
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x - cx, y - cy);
            double t = 0.5 + 0.5 * std::sin(d / (12.0 + 4 * seed));
            for (int k = 0; k < 3; ++k) {
                double ca = double((a >> (16 - 8 * k)) & 0xFF), cb = double((b >> (16 - 8 * k)) & 0xFF);
                row[size_t(x) * 3 + size_t(k)] = uint8_t(ca * t + cb * (1 - t));
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.sas\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path show = fs::absolute(argv[1]);
    std::string stem = show.stem().string();
    fs::path media = show.parent_path() / (stem + "Media");
    fs::create_directories(media);

    const uint32_t palette[][2] = {{0xF2C14E, 0x1B3A4B}, {0x7FB069, 0x2D1E2F}, {0xE56B6F, 0x355070}, {0x9AD1D4, 0x3C1642}};
    const char *transitions[] = {"Dissolve", "Ripple", "Cut", "Dissolve", "Dissolve"};
    testshow::Show s;
    s.click = 0;
    s.loop = 1;
    auto add = [&](const std::string &leaf, int n) {
        testshow::Slide slide;
        slide.hasPicture = slide.hasArchived = true;
        slide.picture.path = (media / leaf).string();
        slide.archived.path = (media / leaf).string();
        slide.transition = transitions[n % 5];
        slide.delay = 2.5f;
        s.slides.push_back(slide);
    };
    int n = 0;
    for (const auto &p : palette) {
        std::string leaf = "picture" + std::to_string(n + 1) + ".jpg";
        testshow::Write((media / leaf).string(), Rings(640, 480, p[0], p[1], n));
        add(leaf, n++);
    }
    CImage background(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            background.At(x, y) = 0xFF000000u | uint32_t(40 + y / 4) << 16 | uint32_t(30 + x / 8) << 8 | 90u;
    if (long rc = testshow::WriteLayoutPage((media / "page.shp").string(), 0x102040u, &background)) {
        std::fprintf(stderr, "the layout page could not be written (%ld)\n", rc);
        return 1;
    }
    add("page.shp", n++);
    testshow::Write(show.string(), testshow::File(s));
    return 0;
}
