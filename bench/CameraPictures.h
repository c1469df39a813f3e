// The camera-like pictures the benchmarks decode: RGB JPEGs at quality 90 with each benchmark's rows, and
// the 4000 x 3000 ones the import and builder benchmarks drop, a few pictures under many names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace camera {

// A w x h RGB JPEG at quality 90 whose rows fill(y, row) writes, row holding w * 3 bytes.
template <typename Fill>
inline bool WriteRgbJpeg(const std::string &path, int w, int h, Fill fill)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct ci;
    jpeg_error_mgr err;
    ci.err = jpeg_std_error(&err);
    jpeg_create_compress(&ci);
    jpeg_stdio_dest(&ci, f);
    ci.image_width = JDIMENSION(w);
    ci.image_height = JDIMENSION(h);
    ci.input_components = 3;
    ci.in_color_space = JCS_RGB;
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, 90, TRUE);
    jpeg_start_compress(&ci, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (ci.next_scanline < ci.image_height) {
        fill(int(ci.next_scanline), row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    jpeg_finish_compress(&ci);
    jpeg_destroy_compress(&ci);
    return std::fclose(f) == 0;
}

// A camera's picture as far as decoding goes.
inline bool WriteJpeg(const std::string &path, int seed)
{
    const int w = 4000, h = 3000;
    std::mt19937 rng{uint32_t(seed)};
    return WriteRgbJpeg(path, w, h, [&](int y, uint8_t *row) {
        for (int x = 0; x < w; ++x) {
            int n = int(rng() & 0x3f) - 32;
            row[3 * size_t(x)] = uint8_t(std::clamp((x + seed * 500) * 255 / (w + 2000) + n, 0, 255));
            row[3 * size_t(x) + 1] = uint8_t(std::clamp(y * 255 / h + n, 0, 255));
            row[3 * size_t(x) + 2] = uint8_t(std::clamp((x + y) * 255 / (w + h) - n, 0, 255));
        }
    });
}

// `pictures` pictures, each under files / pictures names ("camera<p>_<k>.jpg") in the folder; the paths,
// or none when one cannot be written.
inline std::vector<std::string> WriteNames(const std::filesystem::path &folder, int files, int pictures)
{
    std::vector<std::string> out;
    for (int p = 0; p < pictures; ++p) {
        std::string first = (folder / ("camera" + std::to_string(p) + "_0.jpg")).string();
        if (!WriteJpeg(first, p)) return {};
        out.push_back(first);
        for (int k = 1; k < files / pictures; ++k) {
            std::string name = (folder / ("camera" + std::to_string(p) + "_" + std::to_string(k) + ".jpg")).string();
            std::filesystem::copy_file(first, name, std::filesystem::copy_options::overwrite_existing);
            out.push_back(name);
        }
    }
    return out;
}

// The pictures a drop benchmark drops, written under dir/pictures with a line saying so; none when one
// cannot be written.
inline std::vector<std::string> WriteDropPictures(const std::filesystem::path &dir, int files, int pictures)
{
    std::filesystem::create_directories(dir / "pictures");
    std::printf("writing %d pictures of 4000 x 3000 and %d names in %s ...\n", pictures, files, dir.c_str());
    std::fflush(stdout);
    return WriteNames(dir / "pictures", files, pictures);
}

} // namespace camera
