// A pebble surface set up from a small resource file of its own ("in pebble", "show pebble"), on an
// offscreen canvas, with the pebble operations and the desktop on it, and pictures of any size.
#pragma once

#include "pebble_resources.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CollectSeams.h"
#include "collect/PebbleCreation.h"
#include "collect/PebbleGlobals.h"
#include "collect/SequenceUndo.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CStack.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace pebbletest {

namespace fs = std::filesystem;


class PebbleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        CAppl::ClearSaid();
        dir = fs::temp_directory_path() / ("vorn_pebbles_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<uint32_t> face(118 * 33, 0xFF202830u);
        ASSERT_EQ(SavePng((dir / "show.png").string(), face.data(), 118, 33, 118 * 4), 0);
        std::ofstream(dir / "pebbles.dat") << kResources;
        env = std::make_unique<CResourceEnv>((dir / "pebbles.dat").string());
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        // The program's own prompt strings, so what is told can be read.
        prompts = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/prompt.dat");
        ASSERT_TRUE(prompts->IsValid()) << prompts->Problem();
        strings = std::make_unique<CIxText>(prompts.get(), "Ask Strings", -1);
        SetAppStringSource(strings.get());
        ASSERT_EQ(InitImageLinks(), 0);
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 600, 800));
        canvas->Show(1);
        surface = MakeSurface("surface");
        ClearUndoStep(*UndoRecord());
        ImportStartFlag = 0;
    }
    void TearDown() override
    {
        ClearUndoStep(*UndoRecord());
        Drop();
        canvas.reset();
        TermImageLinks();
        SetAppStringSource(nullptr);
        strings.reset();
        prompts.reset();
        env.reset();
        fs::remove_all(dir);
        KelvoSysTerminate_(0);
    }

    // A surface of the resource file on the canvas, with operations and a desktop; the old one goes.
    CElement *MakeSurface(const char *name)
    {
        Drop();
        CElement *made = nullptr;
        EXPECT_EQ(CResBuilder::CreateNamed(env.get(), name, made), 0);
        canvas->RootElement()->AddDescendent(made, 0);
        SetPebbleSurfaceElement(made);
        ops = std::make_unique<CPebbleSysOps>(made);
        SetPebbleOps(ops.get());
        desktop = std::make_unique<CDesktop>(made);
        SetDesktop(desktop.get());
        made->SetDragSource(&PebbleDragSource());
        surface = made;
        return made;
    }
    void Drop()
    {
        if (desktop) desktop->DeleteAll();
        desktop.reset();
        ops.reset();
        SetDesktop(nullptr);
        SetPebbleOps(nullptr);
        SetPebbleSurfaceElement(nullptr);
        if (surface) canvas->RootElement()->DestroyDescendent(surface, 1, 0);
        surface = nullptr;
    }

    // A w x h picture file of one colour, linked into the global table.
    CImLink *Picture(int32_t w, int32_t h, const std::string &name = std::string(), uint32_t argb = 0xFF3080C0u)
    {
        std::string file = (dir / (name.empty() ? "p" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                                                      std::to_string(++made) + ".png"
                                                : name)).string();
        std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
        EXPECT_EQ(SavePng(file, px.data(), w, h, w * 4), 0);
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(file)), 0);
        return link;
    }
    CImElement *Pebble(int32_t w, int32_t h, int32_t kind = kPebblePicture)
    {
        CImElement *p = nullptr;
        EXPECT_EQ(CreateImagePebble(p, surface, Picture(w, h), 0.05f, kind, 1), 0);
        return p;
    }
    std::vector<CImElement *> Pebbles()
    {
        std::vector<CImElement *> out;
        for (CElement *e : surface->Children())
            if (CImElement *p = AsPebble(e)) out.push_back(p);
        return out;
    }
    intptr_t Selected() const { return surface->UserData(3); }
    // Moves a pebble so that its top-left corner is at (x, y) with the given size in pixels.
    void Place(CElement *p, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        CPositioner &pos = EnsurePositioner(p);
        float W = float(surface->Location().Width()), H = float(surface->Location().Height());
        pos.relPos = C2Vector{float(x) / W, float(y) / H};
        pos.offset = C2Vector{};
        pos.relSize = C2Vector{float(w) / W, float(h) / H};
        p->SetLocation(C2iVector{0, 0}, 0);
    }
    // Without an ask tablet the tablet's texts are notified.
    // The last text told of the kind, or "".
    std::string Told(const std::string &kind) const
    {
        std::string text;
        for (const auto &[k, t] : CAppl::Said())
            if (k == kind) text = t;
        return text;
    }
    int Said(const std::string &kind) const
    {
        int n = 0;
        for (const auto &[k, t] : CAppl::Said()) n += k == kind;
        return n;
    }

    fs::path dir;
    std::unique_ptr<CResourceEnv> env, prompts;
    std::unique_ptr<CIxText> strings;
    std::unique_ptr<CCanvas> canvas;
    CElement *surface = nullptr;
    std::unique_ptr<CPebbleSysOps> ops;
    std::unique_ptr<CDesktop> desktop;
    int made = 0;
};

} // namespace pebbletest
