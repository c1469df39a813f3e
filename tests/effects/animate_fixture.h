// The authoring program running in-process with its shipped resources, a sequence of slides on pictures of
// the test's own, the animate room entered, and the "Table" transition of tests/effects/plugins loaded.
#pragma once

#include "../shell/rooms_fixture.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/SequenceUndo.h"
#include "effects/AnimateRoom.h"
#include "effects/CFiveFavs.h"
#include "effects/COutTransDlg.h"
#include "effects/PagePanels.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CTabCell.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"
#include "shell/kit/CTabScrollMenu.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/DialogPanel.h"
#include "vorn/plugin/CBaseTransition.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace animtest {

// The test transition's controls, found in the library the transition manager loaded.
struct TableTransition {
    void (*choose)(const STransUpdate *table, int count, float baseSeconds) = nullptr;
    int (*times)(float *out, int max) = nullptr;

    static std::string Folder() { return std::string(VORN_BUILD_DIR) + "/tests/effects_plugins"; }
    bool Find()
    {
        void *lib = ::dlopen((Folder() + "/tabletrans.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return false;
        choose = reinterpret_cast<decltype(choose)>(::dlsym(lib, "VornTableChoose"));
        times = reinterpret_cast<decltype(times)>(::dlsym(lib, "VornTableTimes"));
        ::dlclose(lib);
        return choose && times;
    }
    std::vector<float> Times()
    {
        std::vector<float> out(100000);
        int n = times(out.data(), int(out.size()));
        out.resize(size_t(std::min<int>(n, int(out.size()))));
        return out;
    }
};

// A picture file of one colour, w x h.
inline std::string Picture(const std::filesystem::path &dir, const std::string &name, int32_t w, int32_t h,
                           uint32_t colour)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
    const std::string path = (dir / name).string();
    EXPECT_EQ(SavePng(path, px.data(), w, h, w * 4), 0) << path;
    return path;
}

class AnimateFixture : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        pictures = state_ / "pictures";
        std::filesystem::create_directories(pictures);
        ASSERT_NE(GetImTransMgr(), nullptr);
        ASSERT_EQ(GetImTransMgr()->LoadPlugInsFrom(TableTransition::Folder()), 0);
        ASSERT_TRUE(table.Find());
        ClearUndo();
    }
    void TearDown() override
    {
        SetDialogMode(0);
        RoomsFixture::TearDown();
    }

    CNanoFilmstrip *Strip() { return NanoFilmstrip(); }
    CSeqElement *Slide(long i) { return Strip()->SlideAt(i); }

    // Slots 0 .. n - 1 on pictures of the colours (0 leaves the slot empty), every other slot empty.
    void Slides(const std::vector<uint32_t> &colours, int32_t w = 640, int32_t h = 480)
    {
        for (size_t i = 0; i < colours.size(); ++i) {
            if (!colours[i]) continue;
            CImLink *link = nullptr;
            std::string path = Picture(pictures, "slide" + std::to_string(i) + ".png", w, h, colours[i]);
            ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0);
            Slide(long(i))->link = link;
        }
        Strip()->BuildThumbs();
    }
    void Enter()
    {
        GoTo(kAnimateRoom);
        Beat();
        ASSERT_TRUE(AnimateRoomSetUpDone());
    }
    static void ClearUndo() { ClearUndoStep(*UndoRecord()); }

    // A press and release at the element's middle (or a point in its local co-ordinates), then a pass.
    void Click(CElement *e, C2iVector local = {-1, -1})
    {
        ASSERT_NE(e, nullptr);
        if (local.x < 0) local = {e->Location().Width() / 2, e->Location().Height() / 2};
        C2iVector at = e->LocalToKelvoDesktop(local);
        Off().InjectButton(at.x, at.y, 1, true);
        Off().InjectButton(at.x, at.y, 1, false);
        Beat();
    }
    static CElement *Room() { return RoomElement(kAnimateRoom); }
    static CElement *Find(const char *path) { return Room() ? Room()->FindByPathName(path) : nullptr; }
    // An effect button pressed, and the dialog switch it posted run.
    void Button(const char *name)
    {
        static const char *const corners[][2] = {{"in transition", "low left container"},
                                                 {"out transition", "low right container"},
                                                 {"realtime text", "up left container"},
                                                 {"sound fx", "up right container"}};
        for (auto &c : corners)
            if (std::strcmp(c[0], name) == 0) Click(Find((std::string(c[1]) + "|" + name).c_str()));
        Beat();
    }
    // The dialog's row of that internal name.
    static CElement *Row(CInTransDlg *dialog, const char *name)
    {
        for (long i = 0; i < dialog->list->RowCount(); ++i)
            if (std::strcmp((*dialog->cells)[size_t(i)]->name, name) == 0) return dialog->list->Row(i);
        return nullptr;
    }
    static std::string Name(CSeqElement *slide) { return slide->transitionName; }
    void Select(std::initializer_list<long> slots)
    {
        for (long i = 0; i < Strip()->SlotCount(); ++i) Slide(i)->selectionState = 0;
        ClearHotSlide();
        for (long i : slots) Slide(i)->selectionState = CSeqElement::kSelected;
    }

    std::filesystem::path pictures;
    TableTransition table;
};

} // namespace animtest
