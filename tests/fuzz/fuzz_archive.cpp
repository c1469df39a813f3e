// libFuzzer target: a page archive file and a packed picture list from untrusted bytes.
//
// The first byte chooses the reader: odd bytes feed the rest to the picture list unpackers, even bytes
// write it out as a page file that is opened read-only and read every way the player and the editor
// read one (reserved slots, items of each kind, pictures, animated strings with their glyphs).
#include "FuzzFiles.h"

#include "engine/common/ArchivePictures.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CStack.h"

#include "kelvo/core/CMemBlock.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

const std::string &ScratchPath()
{
    static const std::string path = fuzzfiles::Folder() + "/page.shp";
    return path;
}

void FuzzList(const uint8_t *data, size_t size)
{
    CMemBlock list(CMemPool::Data(), size);
    if (size) std::memcpy(list.Data(), data, size);
    CDynTable<CImage *> *pictures = nullptr;
    UnpackPictureList(pictures, list, 0);
    DeletePictureTable(pictures);
    CDynTable<CRefImage *> *glyphs = nullptr;
    UnpackRefPictureList(glyphs, list, 1);
    DeletePictureTable(glyphs);
}

void FuzzArchive(const uint8_t *data, size_t size)
{
    const std::string &path = ScratchPath();
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CImArchive archive(CFileSp(path), 1);
    if (!archive.IsValid()) return;
    archive.SetQuiet(true);
    CMemBlock block;
    for (unsigned long n = 0; n < 4; ++n) archive.ReadBlob(block, n);
    CStack stack;
    archive.ReadStack(stack, 1);
    CCmFile::SInfo info;
    if (archive.EntryFile()->GetInfo(info) != 0) return;
    const long lastId = long(std::min<uint32_t>(info.entryCount, 64 + 256)) - 63;
    for (long id = 1; id < lastId; ++id) {
        for (uint32_t kind : {3u, 4u, 5u}) archive.ReadItem(block, id, kind);
        CImage picture;
        archive.ReadPicture(picture, id);
        CAnimString string;
        const C2Vector scale{1.0f, 1.0f};
        if (string.Read(archive, id, 0, 1, scale) == 0) {
            CImage target(64, 32);
            string.DrawGlyphs(target);
            string.MeasureLines(scale);
            string.JustifyLines();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    if (data[0] & 1) FuzzList(data + 1, size - 1);
    else FuzzArchive(data + 1, size - 1);
    return 0;
}
