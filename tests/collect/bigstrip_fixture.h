// The shipped main canvas on an offscreen desktop of a chosen width, with the sequence strip and the big
// filmstrip over it in the shown in room, slides with pictures of their own colours, and presses driven
// by scripts on the driven clock.
#pragma once

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/SequenceUndo.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CHoCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace bigstrip {

// A big filmstrip that notes the driven time of every scroll by one.
class TimedStrip : public CFilmstrip {
public:
    using CFilmstrip::CFilmstrip;
    long ScrollForwardOne() override
    {
        if (firstVisible < MaxFirstVisible()) forward.push_back(CTimer::NowMicros());
        return CFilmstrip::ScrollForwardOne();
    }
    long ScrollBackOne() override
    {
        if (firstVisible > 0) back.push_back(CTimer::NowMicros());
        return CFilmstrip::ScrollBackOne();
    }
    std::vector<uint64_t> forward, back;
};

class BigStripTest : public ::testing::Test {
protected:
    void SetUp() override { Start(1024); }
    void TearDown() override { Stop(); }

    void Start(int32_t width)
    {
        KelvoSysTerminate_(0);
        ::setenv("VORN_DESKTOP", (std::to_string(width) + "x768").c_str(), 1);
        CBackend::Start(CBackend::Type::Offscreen);
        ::unsetenv("VORN_DESKTOP");
        CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
        dir = std::filesystem::temp_directory_path() /
              ("vorn_bigstrip_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        ASSERT_EQ(InitImageLinks(), 0);
        env = std::make_unique<CResourceEnv>(std::string(VORN_BUILD_DIR) + "/ornaos/data/ornashow.dat");
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        canvas.reset(CHoCanvas::CreateFromRes(env.get(), "ornashow"));
        ASSERT_NE(canvas, nullptr);
        canvas->Show(1);
        map = canvas->RootElement()->Descendency()->FindByName("map room");
        room = map->FindByPathName("in room");
        room->Show(1);
        ASSERT_EQ(CreateNanoFilmstrip(room), 0);
        nano = NanoFilmstrip();
        nano->rootElement->Show(1);
        ClearUndoStep(*UndoRecord());
    }
    void Stop()
    {
        ClearUndoStep(*UndoRecord());
        if (timed && GetFilmstrip() == timed) SetFilmstrip(nullptr);
        delete timed;
        timed = nullptr;
        DestroyBigFilmstrip();
        DestroyNanoFilmstrip();
        canvas.reset();
        env.reset();
        links.clear();
        TermImageLinks();
        std::filesystem::remove_all(dir);
        CFileSp::SetApplicationFolder("");
        KelvoSysTerminate_(0);
    }

    CFilmstrip *MakeBig()
    {
        EXPECT_EQ(CreateBigFilmstrip(room, nano->Slides(), nano->UndoCopy()), 0);
        // Shown as the seq room shows it.
        if (CFilmstrip *big = GetFilmstrip()) big->container->Show(1);
        return GetFilmstrip();
    }
    // The same steps as CreateBigFilmstrip, on a strip that notes its scroll times.
    TimedStrip *MakeTimed()
    {
        CElement *c = nano->rootElement->FindByPathName("filmstrip container");
        EXPECT_EQ(c->ConstructDescendents(0, 1), 0);
        timed = new TimedStrip(c, nano->Slides(), nano->UndoCopy());
        SetFilmstrip(timed);
        EXPECT_EQ(timed->BuildElements(nano->rootElement->Parent()), 0);
        EXPECT_EQ(timed->BuildFrames(), 0);
        c->Show(1);
        return timed;
    }

    // A picture link of its own colour for slide n.
    CImLink *LinkFor(long n)
    {
        const uint32_t colour = 0xFF000000u | uint32_t((n * 53) % 256) << 16 | uint32_t((n * 97) % 256) << 8 |
                                uint32_t((n * 29 + 80) % 256);
        std::vector<uint32_t> px(64 * 48, colour);
        std::string path = (dir / ("pic" + std::to_string(n) + ".png")).string();
        EXPECT_EQ(SavePng(path, px.data(), 64, 48, 64 * 4), 0);
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0);
        links.push_back(link);
        return link;
    }
    // Slots 0 .. n - 1 get pictures; the table has at least n + spare slots.
    void UseFirst(long n, long spare = 4)
    {
        while (nano->SlotCount() < n + spare) nano->InsertSlide(nullptr, -1);
        for (long i = 0; i < n; ++i) nano->SlideAt(i)->SetImageLink(LinkFor(i));
        nano->BuildThumbs();
    }
    std::vector<CSeqElement *> Order(long n) const
    {
        std::vector<CSeqElement *> out;
        for (long i = 0; i < n; ++i) out.push_back(nano->SlideAt(i));
        return out;
    }

    static CElement *Thumb(CFilmstrip *s, long position)
    {
        return reinterpret_cast<CElement *>(s->Frame(position)->UserData(2));
    }
    static C2iVector CentreOf(CElement *e)
    {
        CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
        return C2iVector{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    COffscreenBackend &Off() { return *COffscreenBackend::Running(); }

    // Feeds the script's lines from now on (the driver never asks to quit: it ends in a long wait).
    void Script(const std::vector<std::string> &lines)
    {
        const std::string path = (dir / ("script" + std::to_string(++scripts) + ".vs")).string();
        std::ofstream out(path);
        for (const std::string &l : lines) out << l << "\n";
        out << "wait 3600000\n";
        out.close();
        std::string error;
        ASSERT_EQ(Off().LoadScript(path, error), 0) << error;
        Off().LoopStarted();
    }
    // Runs the element's button handler as a press at its centre, with the script feeding what follows.
    long PressOn(CElement *e, const std::vector<std::string> &lines)
    {
        Script(lines);
        CPlatformEvent event;
        event.where = CentreOf(e);
        CElement *taken = nullptr;
        C2iVector local{e->Location().Width() / 2, e->Location().Height() / 2};
        return e->ButtonHandler()(e, &taken, local, event);
    }
    static std::string At(const char *verb, C2iVector p, int dx = 0, int dy = 0, const char *more = "")
    {
        return std::string(verb) + " " + std::to_string(p.x + dx) + " " + std::to_string(p.y + dy) + more;
    }

    std::filesystem::path dir;
    std::unique_ptr<CResourceEnv> env;
    std::unique_ptr<CHoCanvas> canvas;
    CElement *map = nullptr;
    CElement *room = nullptr;
    CNanoFilmstrip *nano = nullptr;
    TimedStrip *timed = nullptr;
    std::vector<CImLink *> links;
    int scripts = 0;
};

} // namespace bigstrip
