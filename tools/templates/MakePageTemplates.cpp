// Writes the text effects dialog's page templates with the engine's own page save: each a 640 x 480 show
// page with its texts over one of the background pictures of ornaos/backgrounds.
//   vorn_page_templates BACKGROUNDS_FOLDER OUT_FOLDER
#include "engine/common/CAnimString.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "pixwell/CImLink.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one show page file for each entry of a fixed table. main scans the fonts, makes that
// scanner the global one and prepares a bold base style; Write then creates the file, sets the
// background that LoadPicture has scaled to the page, places the texts and saves. A template that
// fails is reported and the others are still written. The exit code is 0 when all succeed, 1 on a
// failure and 2 for wrong arguments.
struct Line {
    const char *text;
    // Alignment 0 starts the text at left, 1 centres it between left and right, and 2 ends it at
    // right.
    int32_t size, alignment;
    uint32_t colour;
    int32_t top, left, right;   // on the 640 x 480 page
};

struct Template {
    const char *leaf;
    const char *background;   // relative to the backgrounds folder
    uint32_t colour;
    std::vector<Line> lines;
};

// Kept in step with the cells tools/make_palette_art.py draws for them.
const std::vector<Template> kTemplates = {
    {"title.shp", "gradients/dusk.png", 0xFF202840u,
     {{"Our Summer", 64, 1, 0xFFFFFFFFu, 150, 40, 600}, {"a show of pictures", 28, 1, 0xFFF0D8A0u, 250, 40, 600}}},
    {"caption.shp", "waves/lagoon.png", 0xFF103040u, {{"A day by the sea", 32, 0, 0xFFFFFFFFu, 390, 40, 600}}},
    {"credits.shp", "rings/night.png", 0xFF000000u,
     {{"Pictures", 30, 1, 0xFFFFE0A0u, 120, 40, 600},
      {"taken by the family", 24, 1, 0xFFFFFFFFu, 180, 40, 600},
      {"The End", 40, 1, 0xFFFFFFFFu, 300, 40, 600}}},
    {"postcard.shp", "checks/linen.png", 0xFF604830u,
     {{"Greetings", 48, 0, 0xFF402010u, 60, 50, 600}, {"from the mountains", 26, 0, 0xFF603010u, 130, 50, 600}}},
};

long LoadPicture(const std::string &path, std::unique_ptr<CImage> &out)
{
    CImLink *link = nullptr;
    if (long code = CImLink::Acquire(link, CFileSp(path))) return code;
    // Takes ownership at once, so the link is released on each return below.
    std::unique_ptr<CImLink> owned(link);
    CImage *read = nullptr;
    if (long code = link->LoadImage(read)) return code;
    std::unique_ptr<CImage> picture(read);
    out = std::make_unique<CImage>(640, 480);
    return out->Resample(*picture, CImage::kFilterSmooth);
}

long Write(const Template &t, const std::filesystem::path &backgrounds, const std::filesystem::path &folder,
           const CTextInfo &base)
{
    const CFileSp spec((folder / t.leaf).string());
    // Clears away a page left by an earlier run; a file that doesn't exist is no error here.
    std::filesystem::remove(spec.Text());
    {
        // The block closes this archive before the page is saved to the same file.
        CImArchive create(spec, 1, "VORN", "Oshp");
        if (!create.IsValid()) return kErrAccess;
    }
    CLayoutPage page(t.colour, 640, 480);
    std::unique_ptr<CImage> picture;
    if (long code = LoadPicture((backgrounds / t.background).string(), picture)) return code;
    if (long code = page.SetBackgroundImage(picture.get())) return code;
    for (const Line &l : t.lines) {
        CTextInfo style(base);
        style.size = l.size;
        style.alignment = l.alignment;
        style.colour = l.colour;
        style.shadowOffsetX = 2;
        style.shadowOffsetY = 2;
        style.shadowSoftness = 4;
        style.shadowOpacity = 0.6f;
        const size_t n = std::strlen(l.text) + 1;
        CMemBlock bytes(CMemPool::Data(), n);
        std::memcpy(bytes.Data(), l.text, n);
        auto string = std::make_unique<CAnimString>(style, bytes);
        // The glyph bounds read below are those of the built string, so this has to come first.
        if (long code = string->Build(C2Vector{1.0f, 1.0f}, 1)) return code;
        const CiRect &b = string->glyphBounds;
        // Measures from 0, or from the left or top edge when that is negative: bounds from -3 to
        // 200 give a width of 203, and bounds from 5 to 200 give 200.
        const int32_t w = b.right - std::min(b.left, 0), h = b.bottom - std::min(b.top, 0);
        int32_t left = l.left;
        // A text 200 wide between 40 and 600 starts at 40 + (560 - 200) / 2 = 220.
        if (l.alignment == 1) left = l.left + (l.right - l.left - w) / 2;
        if (l.alignment == 2) left = l.right - w;
        // The element takes over the string, and the rectangle is given as top, left, bottom,
        // right.
        auto *record = new CTxElem("No Animation", CiRect(l.top, left, l.top + h, left + w), string.release());
        // The page owns the element only once it has been accepted; until then it must be deleted
        // here.
        if (long code = page.AppendElement(record)) {
            delete record;
            return code;
        }
    }
    page.pageFile = spec;
    page.hasFile = 1;
    return page.Save();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorn_page_templates BACKGROUNDS_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path backgrounds = argv[1], folder = argv[2];
    std::filesystem::create_directories(folder);
    CFontScanner scanner;
    if (scanner.ScanFonts() != kNoErr) return 1;
    SetFontScanner(&scanner);
    CTextInfo base;
    base.SetFaceName("DejaVu Sans");
    base.fontIndex = int32_t(scanner.FindFace("DejaVu Sans"));
    base.bold = 1;
    int failed = 0;
    for (const Template &t : kTemplates)
        if (long code = Write(t, backgrounds, folder, base)) {
            std::fprintf(stderr, "vorn_page_templates: %s: error %ld\n", t.leaf, code);
            failed = 1;
        }
    // The scanner is a local of main, so the global pointer is cleared before it goes away.
    SetFontScanner(nullptr);
    return failed;
}
