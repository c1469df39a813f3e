/*
 * Makes pictures from a seed, writes them as JPEG or PNG and reads them back with libjpeg and
 * libpng alone, which gives tests a reference that does not depend on the program's own decoders.
 * Pixels is the common currency: Pattern fills it, the writers split it into byte rows, and the
 * decoders pack rows back into the same 32-bit form. The decoders report failure as an empty
 * picture. The functions share no state except the scratch folder, which is named after the
 * process.
 */
#include "Fixtures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fixtures {

// The process id keeps test programs that run side by side apart. Creating a folder that already
// exists is no error, so every call may do it.
std::string TempPath(const std::string &leaf)
{
    auto dir = std::filesystem::temp_directory_path() / ("vorn_pixwell_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / leaf).string();
}

// Reads through the stream buffer, so whitespace bytes are kept. A file that cannot be opened
// gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void WriteAll(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The generator's sequence is fixed by the C++ standard and one number is drawn per pixel, row by
// row, so the same size and seed give the same picture everywhere.
Pixels Pattern(int32_t w, int32_t h, uint32_t seed)
{
    Pixels p{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t n = rng() & 0x1f;
            // The max avoids dividing by zero when a side is one pixel. Red can wrap: at the right
            // edge 255 plus noise of 3 becomes 2, a hard jump between neighbours.
            uint32_t r = (x * 255 / std::max(w - 1, 1) + n) & 0xff, g = (y * 255 / std::max(h - 1, 1)) & 0xff,
                     b = ((x + y) * 3 + n * 2) & 0xff;
            p.px[size_t(y) * size_t(w) + size_t(x)] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    return p;
}

namespace {
// pub must stay the first member: libjpeg knows only its address, and Exit casts that back to Err
// to reach jump.
struct Err {
    jpeg_error_mgr pub;
    jmp_buf jump;
};
// libjpeg does not allow error_exit to return, so this jumps back to the setjmp in DecodeJpeg.
void Exit(j_common_ptr c) { longjmp(reinterpret_cast<Err *>(c->err)->jump, 1); }
void Quiet(j_common_ptr) {}
} // namespace

// Keeps libjpeg's standard error handler, which ends the process on an error, so a bad argument
// stops the whole test program. manyScans wins over progressive when both are set.
void WriteJpeg(const std::string &path, const Pixels &p, int components, int quality, bool progressive, bool manyScans)
{
    jpeg_compress_struct ci;
    jpeg_error_mgr err;
    ci.err = jpeg_std_error(&err);
    jpeg_create_compress(&ci);
    FILE *f = fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&ci, f);
    ci.image_width = JDIMENSION(p.w);
    ci.image_height = JDIMENSION(p.h);
    ci.input_components = components;
    ci.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality comes after, or the
    // defaults would overwrite it.
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, quality, TRUE);
    std::vector<jpeg_scan_info> script;
    if (manyScans) {
        // One DC scan, then every AC coefficient of every component alone: 1 + 63 * components scans.
        jpeg_scan_info dc{};
        dc.comps_in_scan = components;
        for (int c = 0; c < components; ++c) dc.component_index[c] = c;
        script.push_back(dc);
        for (int c = 0; c < components; ++c)
            for (int k = 1; k < 64; ++k) {
                jpeg_scan_info s{};
                // A progressive AC scan may hold only one component, unlike the DC scan above.
                // With three components the script has 190 scans, with one 64.
                s.comps_in_scan = 1;
                s.component_index[0] = c;
                s.Ss = k;
                s.Se = k;
                script.push_back(s);
            }
        // libjpeg keeps this pointer and does not copy the script, which is why the vector lives
        // outside this block and must not grow from here on.
        ci.scan_info = script.data();
        ci.num_scans = int(script.size());
    } else if (progressive) {
        jpeg_simple_progression(&ci);
    }
    jpeg_start_compress(&ci, TRUE);
    std::vector<uint8_t> row(size_t(p.w) * size_t(components));
    while (ci.next_scanline < ci.image_height) {
        const uint32_t *src = &p.px[size_t(ci.next_scanline) * size_t(p.w)];
        for (int32_t x = 0; x < p.w; ++x) {
            uint32_t v = src[x];
            // Grey is taken from the green byte alone, not from a weighted mix of the three.
            if (components == 1) row[size_t(x)] = uint8_t(v >> 8);
            else {
                row[3 * size_t(x)] = uint8_t(v >> 16);
                row[3 * size_t(x) + 1] = uint8_t(v >> 8);
                row[3 * size_t(x) + 2] = uint8_t(v);
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    jpeg_finish_compress(&ci);
    jpeg_destroy_compress(&ci);
    fclose(f);
}

Pixels DecodeJpeg(const std::string &path, unsigned denom)
{
    Pixels out;
    FILE *volatile f = fopen(path.c_str(), "rb");
    if (!f) return out;
    jpeg_decompress_struct ci;
    Err err;
    ci.err = jpeg_std_error(&err.pub);
    // Set after jpeg_std_error, which fills in every handler and would undo these.
    err.pub.error_exit = Exit;
    err.pub.output_message = Quiet;
    // Errors in the calls below land here. A new Pixels is returned because out may already have
    // its size and some rows.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&ci);
        fclose(f);
        return Pixels();
    }
    jpeg_create_decompress(&ci);
    jpeg_stdio_src(&ci, f);
    jpeg_read_header(&ci, TRUE);
    // Reading the header picks a default colour space, so this has to follow it. RGB makes grey
    // files give three bytes a pixel too, as the row buffer expects.
    ci.out_color_space = JCS_RGB;
    ci.scale_num = 1;
    ci.scale_denom = denom;
    jpeg_start_decompress(&ci);
    // The scaled size is known only after the start call and is rounded up: a width of 100 at 1/8
    // gives 13.
    out.w = int32_t(ci.output_width);
    out.h = int32_t(ci.output_height);
    out.px.resize(size_t(out.w) * size_t(out.h));
    std::vector<uint8_t> row(size_t(out.w) * 3);
    while (ci.output_scanline < ci.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        size_t y = ci.output_scanline;
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&ci, &r, 1);
        for (int32_t x = 0; x < out.w; ++x)
            out.px[y * size_t(out.w) + size_t(x)] = 0xff000000u | (uint32_t(row[3 * size_t(x)]) << 16) |
                                                    (uint32_t(row[3 * size_t(x) + 1]) << 8) | row[3 * size_t(x) + 2];
    }
    jpeg_finish_decompress(&ci);
    jpeg_destroy_decompress(&ci);
    fclose(f);
    return out;
}

// Any colour type other than palette and RGB is filled as four bytes a pixel, so RGBA is the only
// other one that fits.
void WritePng(const std::string &path, const Pixels &p, int colourType)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    FILE *f = fopen(path.c_str(), "wb");
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(p.w), png_uint_32(p.h), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte trans[16];
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 16; ++i) {
            palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 7)};
            // Alpha climbs from 0 at entry 0 to 255 at entry 15, so the palette covers clear,
            // partial and opaque.
            trans[i] = png_byte(i * 17);
        }
        // Palette and transparency must be set before png_write_info, which writes their chunks.
        png_set_PLTE(png, info, palette, 16);
        png_set_tRNS(png, info, trans, 16, nullptr);
    }
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(p.w) * 4);
    for (int32_t y = 0; y < p.h; ++y) {
        for (int32_t x = 0; x < p.w; ++x) {
            uint32_t v = p.px[size_t(y) * size_t(p.w) + size_t(x)];
            // The index is the low four bits of the blue byte, so it stays within the 16 entries:
            // blue 0x37 gives 7.
            if (colourType == PNG_COLOR_TYPE_PALETTE) row[size_t(x)] = uint8_t(v % 16);
            else if (colourType == PNG_COLOR_TYPE_RGB) {
                row[3 * size_t(x)] = uint8_t(v >> 16); row[3 * size_t(x) + 1] = uint8_t(v >> 8); row[3 * size_t(x) + 2] = uint8_t(v);
            } else {
                row[4 * size_t(x)] = uint8_t(v >> 16); row[4 * size_t(x) + 1] = uint8_t(v >> 8);
                // Alpha is made from the blue byte, not from the pixel's own alpha, and wraps at
                // 256: blue 10 gives 70, blue 40 gives 280 - 256 = 24.
                row[4 * size_t(x) + 2] = uint8_t(v); row[4 * size_t(x) + 3] = uint8_t(v * 7);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

Pixels DecodePng(const std::string &path)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    // libpng refuses the structure unless the version is set and the other fields start as zero.
    img.version = PNG_IMAGE_VERSION;
    Pixels out;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    // The bytes lie as B, G, R, A, which a little-endian machine reads as 0xAARRGGBB, so they go
    // straight into px.
    img.format = PNG_FORMAT_BGRA;
    out.w = int32_t(img.width);
    out.h = int32_t(img.height);
    out.px.resize(size_t(out.w) * size_t(out.h));
    // A stride of 0 means rows without padding, which matches how px was sized.
    if (!png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr)) return Pixels();
    return out;
}

} // namespace fixtures
