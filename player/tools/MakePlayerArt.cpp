// Draws the player's splash and help pictures: our own shapes and text, set with FreeType in an installed
// font, written as baseline JPEG files.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
    Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    void Blend(int x, int y, Rgb c, int coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
        Rgb &p = pixels[size_t(y) * size_t(width) + size_t(x)];
        p.r = uint8_t((p.r * (255 - coverage) + c.r * coverage) / 255);
        p.g = uint8_t((p.g * (255 - coverage) + c.g * coverage) / 255);
        p.b = uint8_t((p.b * (255 - coverage) + c.b * coverage) / 255);
    }
};

void VerticalGradient(Canvas &c, Rgb top, Rgb bottom)
{
    for (int y = 0; y < c.height; ++y) {
        int t = y * 255 / std::max(1, c.height - 1);
        Rgb row{uint8_t((top.r * (255 - t) + bottom.r * t) / 255), uint8_t((top.g * (255 - t) + bottom.g * t) / 255),
                uint8_t((top.b * (255 - t) + bottom.b * t) / 255)};
        for (int x = 0; x < c.width; ++x) c.pixels[size_t(y) * size_t(c.width) + size_t(x)] = row;
    }
}

// A soft-edged disc, for the overlapping "slides" of the picture.
void Disc(Canvas &c, double cx, double cy, double radius, Rgb colour, int opacity)
{
    for (int y = int(cy - radius - 2); y <= int(cy + radius + 2); ++y)
        for (int x = int(cx - radius - 2); x <= int(cx + radius + 2); ++x) {
            double d = std::hypot(x - cx, y - cy);
            double edge = std::clamp(radius - d + 0.5, 0.0, 1.0);
            c.Blend(x, y, colour, int(edge * opacity));
        }
}

void Frame(Canvas &c, int left, int top, int w, int h, int thickness, Rgb colour, int opacity)
{
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) {
            bool border = x < left + thickness || x >= left + w - thickness || y < top + thickness ||
                          y >= top + h - thickness;
            c.Blend(x, y, colour, border ? opacity : opacity / 6);
        }
}

std::string FindFont(const char *pattern)
{
    std::string file;
    FcInit();
    FcPattern *p = FcNameParse(reinterpret_cast<const FcChar8 *>(pattern));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    if (FcPattern *match = FcFontMatch(nullptr, p, &result)) {
        FcChar8 *name = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
            file = reinterpret_cast<const char *>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(p);
    return file;
}

class Writer {
public:
    explicit Writer(const std::string &fontFile)
    {
        ok_ = FT_Init_FreeType(&library_) == 0 && !fontFile.empty() &&
              FT_New_Face(library_, fontFile.c_str(), 0, &face_) == 0;
    }
    ~Writer()
    {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    bool Ok() const { return ok_; }

    int Measure(const std::string &text, int pixels)
    {
        if (!ok_) return 0;
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
        int advance = 0;
        for (unsigned char ch : text)
            if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) == 0) advance += int(face_->glyph->advance.x >> 6);
        return advance;
    }

    // Draws the text with its baseline at y, starting at x (or centred on x when centre is set).
    void Draw(Canvas &c, const std::string &text, int pixels, int x, int y, Rgb colour, bool centre)
    {
        if (!ok_) return;
        if (centre) x -= Measure(text, pixels) / 2;
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
        for (unsigned char ch : text) {
            if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face_->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col)
                    c.Blend(x + g->bitmap_left + int(col), y - g->bitmap_top + int(row), colour,
                            g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]);
            x += int(g->advance.x >> 6);
        }
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

bool WriteJpeg(const Canvas &c, const char *path)
{
    FILE *out = std::fopen(path, "wb");
    if (!out) return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(c.width);
    cinfo.image_height = JDIMENSION(c.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(c.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const Rgb *p = &c.pixels[size_t(cinfo.next_scanline) * size_t(c.width)];
        for (int x = 0; x < c.width; ++x) {
            row[size_t(x) * 3] = p[x].r;
            row[size_t(x) * 3 + 1] = p[x].g;
            row[size_t(x) * 3 + 2] = p[x].b;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

void DrawSplash(Canvas &c, Writer &bold, Writer &plain)
{
    VerticalGradient(c, {18, 22, 48}, {4, 6, 14});
    // Three tilted "slides" fanned out behind the title.
    Disc(c, 150, 120, 90, {222, 120, 40}, 90);
    Disc(c, 250, 95, 70, {60, 160, 210}, 110);
    Disc(c, 330, 135, 55, {120, 200, 90}, 100);
    Frame(c, 70, 190, 180, 120, 4, {240, 240, 240}, 200);
    Frame(c, 230, 170, 180, 120, 4, {240, 240, 240}, 160);
    Frame(c, 390, 190, 180, 120, 4, {240, 240, 240}, 120);
    bold.Draw(c, "VORN Player", 56, c.width / 2, 390, {250, 250, 250}, true);
    plain.Draw(c, "Stand-alone slide shows, full screen", 20, c.width / 2, 425, {190, 200, 220}, true);
}

// The help picture's frame and the two columns inside it: each key list, a gap, then what the keys do.
constexpr int kFrameInset = 30, kFrameThickness = 3, kColumnMargin = 24, kColumnGap = 28;
constexpr int kLargestText = 20, kSmallestText = 12;

const char *const kHelpLines[][2] = {
    {"Enter, Space, Right, Page Down", "next page"},
    {"Left, Page Up", "previous page"},
    {"Home, End", "first page, last page"},
    {"Ctrl Space", "timed or manual advance"},
    {"Up, Down", "faster, slower"},
    {"0 to 9, +, -", "choose a CD track"},
    {"F1, H", "this help"},
    {"Esc", "end the show"},
};

struct HelpLayout {
    int size = kLargestText;
    int keysX = 0, meaningsX = 0;
    int keysWidth = 0, meaningsWidth = 0;
    int insideLeft = 0, insideRight = 0;
};

// The largest text size at which the widest keys and the widest meaning fit side by side inside the
// frame (the smallest size when even that does not).
HelpLayout LayOutHelp(Writer &plain, int pictureWidth)
{
    HelpLayout l;
    l.insideLeft = kFrameInset + kFrameThickness;
    l.insideRight = pictureWidth - kFrameInset - kFrameThickness;
    for (l.size = kLargestText;; --l.size) {
        l.keysWidth = l.meaningsWidth = 0;
        for (auto &line : kHelpLines) {
            l.keysWidth = std::max(l.keysWidth, plain.Measure(line[0], l.size));
            l.meaningsWidth = std::max(l.meaningsWidth, plain.Measure(line[1], l.size));
        }
        const int needed = l.keysWidth + kColumnGap + l.meaningsWidth;
        const int room = l.insideRight - l.insideLeft - 2 * kColumnMargin;
        if (needed <= room || l.size == kSmallestText) {
            // What is left over goes on both sides, so the columns stand in the middle.
            l.keysX = l.insideLeft + kColumnMargin + std::max(0, room - needed) / 2;
            l.meaningsX = l.keysX + l.keysWidth + kColumnGap;
            return l;
        }
    }
}

void DrawHelp(Canvas &c, Writer &bold, Writer &plain)
{
    VerticalGradient(c, {10, 30, 36}, {2, 8, 10});
    Frame(c, kFrameInset, kFrameInset, c.width - 2 * kFrameInset, c.height - 2 * kFrameInset, kFrameThickness,
          {120, 200, 200}, 180);
    bold.Draw(c, "Keys while a show plays", 30, c.width / 2, 90, {240, 250, 250}, true);
    const HelpLayout l = LayOutHelp(plain, c.width);
    int y = 150;
    for (auto &line : kHelpLines) {
        plain.Draw(c, line[0], l.size, l.keysX, y, {200, 230, 230}, false);
        plain.Draw(c, line[1], l.size, l.meaningsX, y, {250, 250, 250}, false);
        y += 34;
    }
    plain.Draw(c, "Press any key or click to go back to the show.", 18, c.width / 2, 440, {150, 190, 190}, true);
}

// One line per help line: the left and right ends of the keys and of their meaning, then the inside of
// the frame; what a test checks the picture against.
void PrintHelpLayout(Writer &plain, int pictureWidth)
{
    const HelpLayout l = LayOutHelp(plain, pictureWidth);
    for (auto &line : kHelpLines)
        std::printf("row %d %d %d %d\n", l.keysX, l.keysX + plain.Measure(line[0], l.size), l.meaningsX,
                    l.meaningsX + plain.Measure(line[1], l.size));
    std::printf("inside %d %d\n", l.insideLeft, l.insideRight);
}

}  // namespace

int main(int argc, char **argv)
{
    const bool layout = argc == 2 && std::string(argv[1]) == "--help-layout";
    if (argc != 3 && !layout) {
        std::fprintf(stderr, "usage: %s SPLASH.jpg HELP.jpg | --help-layout\n", argv[0]);
        return 2;
    }
    Writer bold(FindFont("DejaVu Sans:bold"));
    Writer plain(FindFont("DejaVu Sans"));
    if (layout) {
        if (!plain.Ok()) return 1;
        PrintHelpLayout(plain, 640);
        return 0;
    }
    if (!bold.Ok() || !plain.Ok())
        std::fprintf(stderr, "player art: no font found; the pictures carry no text\n");
    Canvas splash(640, 480, {0, 0, 0});
    DrawSplash(splash, bold, plain);
    Canvas help(640, 480, {0, 0, 0});
    DrawHelp(help, bold, plain);
    if (!WriteJpeg(splash, argv[1]) || !WriteJpeg(help, argv[2])) {
        std::fprintf(stderr, "player art: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
