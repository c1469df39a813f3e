// Writes the seed corpus of fuzz_archive into the folder named on the command line: page archives the
// writer makes (slots, data items, a picture, animated strings laid out without fonts) and packed lists.
#include "engine/common/ArchivePictures.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CStack.h"
#include "engine/common/CTextInfo.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CRefImage.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Builds small pictures and strings in code, passes them through CImArchive or PackPictureList,
// and stores the resulting bytes as seeds. Archive seeds go by way of a scratch file: a block
// writes page.tmp, the archive object's scope ends, then Slurp reads the file back and Emit stores
// it behind a mode byte, 0 for archives and 1 for packed lists. Picture and HandMadeString return
// new objects, which the caller must delete or hand to an owner. Pixels follow from the size and
// seed alone, so they are the same on each run.
CImage *Picture(int32_t w, int32_t h, uint32_t seed)
{
    auto *p = new CImage(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p->At(x, y) = (x + y) % 3 ? 0u : (seed * 2654435761u) ^ uint32_t(x * 77 + y);
    return p;
}

// A string of hand-made characters, so seeds need no installed fonts.
CAnimString *HandMadeString(const char *text)
{
    CTextInfo style;
    style.SetFaceName("DejaVu Sans");
    style.size = 20;
    // The extra byte takes in the terminating zero, so even an empty text gives a block of one
    // byte.
    CMemBlock block(CMemPool::Data(), std::strlen(text) + 1);
    std::memcpy(block.Data(), text, block.Size());
    auto *s = new CAnimString(style, block);
    float x = 0;
    for (const char *p = text; *p; ++p) {
        // Line breaks stay in the text block but get no character and no advance: "ab\rc" yields
        // three characters at x 0, 6 and 12, and a line width of 18.
        if (*p == '\r' || *p == '\n') continue;
        auto *glyph = new CRefImage(6, 8);
        glyph->SetIVs(CImVector(uint8_t(40 * (*p & 7)), 10, 20, 30));
        // 'b' goes without a shadow, so one string can hold characters of both kinds.
        CImage *shadow = *p == 'b' ? nullptr : Picture(6, 8, uint32_t(*p));
        s->chars->Append(new CAnimChar(glyph, shadow, uint8_t(*p), x, 0, 6));
        x += 6;
    }
    s->lineHeight = 8;
    s->lineWidths.Append(x);
    s->lineCount = 1;
    s->ComputeBounds(s->glyphBounds, s->shadowBounds);
    return s;
}

void Emit(const std::filesystem::path &dir, const std::string &name, uint8_t mode, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(dir / name, std::ios::binary);
    out.put(char(mode));
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Slurp(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // The scratch file lies in the seed folder itself, so it has to be removed at the end or it
    // would stay there among the seeds.
    const std::filesystem::path page = dir / "page.tmp";

    {
        std::filesystem::remove(page);
        CImArchive a(CFileSp(page.string()), 1, "VORN", "Oshp");
        CMemBlock header(CMemPool::Data(), 80);
        WriteBE32(header.Data(), 640);
        WriteBE32(header.Data() + 4, 480);
        a.WriteBlob(header, 0);
        CStack list;
        list.PushWord(1);
        a.WriteStack(list, 1);
        long id = 0;
        std::unique_ptr<CImage> bg(Picture(24, 16, 5));
        a.AddPicture(*bg, id);
        std::unique_ptr<CAnimString> s(HandMadeString("ab\rc"));
        s->Write(a, id);
        CMemBlock opaque(CMemPool::Data(), 40);
        a.AddItem(opaque, id, 3);
    }
    Emit(dir, "page_with_string", 0, Slurp(page));
    {
        std::filesystem::remove(page);
        CImArchive a(CFileSp(page.string()), 1, "VORN", "Oshp");
        std::unique_ptr<CAnimString> s(HandMadeString(""));
        long id = 0;
        s->Write(a, id);
    }
    Emit(dir, "page_empty_string", 0, Slurp(page));
    std::filesystem::remove(page);

    CDynTable<CImage *> *table = NewPictureTable<CImage>();
    table->Append(Picture(10, 12, 1));
    table->Append(Picture(3, 4, 2));
    // A null entry is kept beside the pictures, so the packed list has three entries but two
    // pictures.
    table->Append(nullptr);
    CMemBlock packed;
    PackPictureList(packed, table);
    Emit(dir, "list_three", 1, std::vector<uint8_t>(packed.Data(), packed.Data() + packed.Size()));
    DeletePictureTable(table);
    Emit(dir, "list_empty", 1, std::vector<uint8_t>(8, 0));
    return 0;
}
