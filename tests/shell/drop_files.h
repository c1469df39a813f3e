// Files a user drops on the window, written with the program's own writers: a JPEG, a PNG, a BMP, an AVI
// movie and a show page, each of its own size and colours; and the bad kinds the import must skip.
#pragma once

#include "../engine/movies_avi.h"
#include "tools/showwriter/EngineShowSave.h"
#include "tools/showwriter/ShowWriter.h"
#include "kelvo/gfx/CPngFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dropfiles {

namespace fs = std::filesystem;

// A 24-bit bottom-up BMP of the picture.
inline bool WriteBmp(const std::string &path, const CImage &p)
{
    const int32_t w = p.Width(), h = p.Height(), row = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> f(54 + size_t(row) * size_t(h), 0);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i)); };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1, f[28] = 24;
    put32(34, uint32_t(row * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c = p.At(x, h - 1 - y);
            uint8_t *d = &f[54 + size_t(y) * size_t(row) + size_t(x) * 3];
            d[0] = uint8_t(c), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c >> 16);
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(f.data()), std::streamsize(f.size()));
    return bool(out);
}

// The five kinds the road drops, in the order given: JPEG, PNG, BMP, AVI, show page. Empty on failure.
inline std::vector<std::string> WriteFive(const fs::path &dir)
{
    fs::create_directories(dir);
    std::vector<std::string> paths = {(dir / "beach.jpg").string(), (dir / "tree.png").string(),
                                      (dir / "house.bmp").string(), (dir / "clip.avi").string(),
                                      (dir / "title.shp").string()};
    bool ok = engineshow::SaveJpeg(*engineshow::Bands(400, 300, 1), paths[0]) == 0;
    auto png = engineshow::Bands(240, 320, 2);
    ok = ok && SavePng(paths[1], png->Pixels(), png->Width(), png->Height(), png->Width() * 4) == 0;
    ok = ok && WriteBmp(paths[2], *engineshow::Bands(300, 200, 3));
    ok = ok && movies::WriteAvi(paths[3], AV_CODEC_ID_MJPEG, 5, 160, 120);
    CImage background(640, 480);
    background.SetIVs(CImVector(255, 0x30, 0x50, 0x70));
    ok = ok && testshow::WriteLayoutPage(paths[4], 0x204060u, &background) == 0;
    return ok ? paths : std::vector<std::string>{};
}

} // namespace dropfiles
