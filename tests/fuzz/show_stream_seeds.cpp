// Writes the seed shows of the show stream fuzz target into a folder, each as the target reads it: a 0
// byte, then the stream the program's own writer made.
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    const fs::path out = argv[1];
    fs::create_directories(out);
    const fs::path work = out / "work";
    fs::create_directories(work);
    if (InitImageLinks() != 0) return 1;
    std::vector<uint32_t> px(16, 0xFF00FF00u);
    SavePng((work / "a.png").string(), px.data(), 4, 4, 16);
    CImLink *link = nullptr;
    GetImLinkMgr()->AcquireOne(link, CFileSp((work / "a.png").string()));
    OpenSavedFile(CFileSp((work / "Seed.shw").string()), "VORN", "Oshw");

    // Empty; one picture; picture, empty, picture with a transition and a sound; settings changed.
    std::vector<std::vector<int>> layouts = {{}, {1}, {1, 0, 2}, {0, 1}};
    for (size_t k = 0; k < layouts.size(); ++k) {
        std::vector<CSeqElement *> made;
        CShowSlides slides(CMemPool::Objects(), 0, 8, 1.0f);
        for (int kind : layouts[k]) {
            CSeqElement *s = new CSeqElement();
            if (kind) s->link = link;
            if (kind == 2) {
                std::strcpy(s->transitionName, "Ripple");
                s->sound = CSoundFxData(8, (work / "song.wav").string().c_str());
                s->sound.flags |= CSoundFxData::kSoundSet;
            }
            made.push_back(s);
            slides.Append(s);
        }
        CShowSettings settings;
        settings.loop = uint8_t(k & 1);
        settings.pageCounter = int32_t(k * 7);
        CStack stack;
        if (PushShowStream(stack, slides, settings, 0, nullptr) != 0) return 3;
        std::ofstream seed(out / ("show" + std::to_string(k)), std::ios::binary);
        seed.put(0);
        seed.write(reinterpret_cast<const char *>(stack.Image()), std::streamsize(stack.Size()));
        for (CSeqElement *s : made) delete s;
    }
    CloseSavedFile();
    TermImageLinks();
    fs::remove_all(work);
    return 0;
}
