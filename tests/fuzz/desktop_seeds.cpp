// Writes the seeds of the desktop fuzz target into a folder: desktops the program's own Flatten made of
// pictures written beside the folder, so the fuzzer starts from pebbles that really come back.
#include "desktop_surface.h"

#include "collect/CPebbleInfo.h"
#include "collect/PebbleCreation.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CStack.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    const fs::path out = argv[1];
    const fs::path pictures = fs::absolute(out).parent_path() / "desktop-pictures";
    fs::create_directories(out);
    fs::create_directories(pictures);
    desktopfuzz::Surface &s = desktopfuzz::Shared();
    if (!s.desktop || InitImageLinks() != 0) return 1;
    // Empty; one picture; three of them, one scaled and one with layout memories.
    const int sizes[][2] = {{40, 30}, {20, 50}, {64, 64}};
    for (int n : {0, 1, 3}) {
        for (int i = 0; i < n; ++i) {
            std::string file = (pictures / ("p" + std::to_string(i) + ".png")).string();
            std::vector<uint32_t> px(size_t(sizes[i][0]) * size_t(sizes[i][1]), 0xFF4080C0u + uint32_t(i) * 0x101010u);
            SavePng(file, px.data(), sizes[i][0], sizes[i][1], sizes[i][0] * 4);
            CImLink *link = nullptr;
            CImElement *p = nullptr;
            if (GetImLinkMgr()->AcquireOne(link, CFileSp(file)) != 0 ||
                CreateImagePebble(p, s.surface, link, 0.05f, kPebblePicture, 0) != 0)
                return 1;
            if (i == 1) GetPebbleInfo(p)->scale = 1.25f;
            if (i == 2) GetPebbleInfo(p)->SetLayoutRect(3, 0.5f, 0.5f, 32, 32);
        }
        CStack stack;
        if (s.desktop->Flatten(stack) != 0) return 1;
        std::ofstream f(out / ("desktop" + std::to_string(n)), std::ios::binary);
        f.write(reinterpret_cast<const char *>(stack.Image()), std::streamsize(stack.Size()));
        s.desktop->DeleteAll();
    }
    TermImageLinks();
    return 0;
}
