// A kit host with the sequence strip built in its room, slides with picture links, and the menus' services.
#pragma once

#include "popupmenu_fixture.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CollectSeams.h"
#include "collect/SequenceUndo.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "pixwell/CImLink.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"
#include "shell/PendingServices.h"
#include "shell/kit/DialogPanel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Gives each menu test a scratch folder, the pop-up menu resources and, on request, a filmstrip
// whose slides hold a loaded picture. MakeStrip lays out the elements under the room and creates
// the strip, but the test installs it with SetFilmstrip. Picture and Movie make their link on
// first use and hand out the same one afterwards. A derived fixture runs this SetUp before its own
// and this TearDown after its own, since its menus stand on the room and resources kept here.
class MenuStripFixture : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        PendingServices::Reset();
        SetDialogMode(0);
        UITransitionsOn = 0;
        CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");
        // The process number and the test's name keep tests that run side by side apart, as in
        // vorn_menus_4321_UndoLabelsFollowTheRecord.
        dir = std::filesystem::temp_directory_path() /
              ("vorn_menus_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process numbers come round again, so a folder left by an interrupted run is emptied
        // first. Removing a folder that does not exist is no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_EQ(InitImageLinks(), 0);
        env = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/popupmenu.dat");
        ASSERT_TRUE(env->IsValid());
        SetPopUpMenuResources(env.get());
    }
    void TearDown() override
    {
        // The strip goes before the links its slides point to.
        DestroyNanoFilmstrip();
        SetFilmstrip(nullptr);
        // The movie link was made with new here and is deleted here. The picture link came from
        // the link manager and is left to it.
        delete movie;
        SetMenuServices(CMenuServices());
        SetPopUpMenuResources(nullptr);
        TermImageLinks();
        std::filesystem::remove_all(dir);
        CFileSp::SetApplicationFolder("");
        PendingServices::Reset();
        SetDialogMode(0);
        KitFixture::TearDown();
        // Kept until the base has taken down the elements, some of which were built from these
        // resources.
        env.reset();
    }
    // Returns the child so that calls can nest. Rectangles run top, left, bottom, right: (600, 0,
    // 700, 1024) is 100 high and 1024 wide.
    CElement *Add(CElement *parent, CElement *child, CiRect r)
    {
        child->SetLocation(r, 0);
        parent->AddDescendent(child, 0);
        return child;
    }
    // The strip's elements below the room, and the strip with slots 0 .. used - 1 holding pictures.
    CNanoFilmstrip *MakeStrip(long used)
    {
        CElement *strips = Add(room, new CCoElement("filmstrips"), CiRect(600, 0, 700, 1024));
        CElement *c = Add(strips, new CCoElement("nano filmstrip container"), CiRect(0, 0, 80, 700));
        CElement *left = Add(c, new CImElement("nano left frame"), CiRect(7, 20, 55, 80));
        Add(left, new CCoElement("nano thumb container"), CiRect(0, 0, 47, 59));
        Add(c, new CImElement("nano right frame"), CiRect(7, 640, 55, 700));
        CElement *lb = Add(c, new CCoElement("nano left base"), CiRect(0, 0, 80, 20));
        Add(c, new CCoElement("nano center base"), CiRect(0, 20, 80, 620));
        CElement *rb = Add(c, new CCoElement("nano right base"), CiRect(0, 620, 80, 1240));
        Add(c, new CImElement("nano glue"), CiRect(0, 0, 60, 4));
        Add(c, new CImElement("drag element"), CiRect(0, 0, 10, 10));
        Add(c, new CCoElement("indicator container"), CiRect(0, 20, 70, 40));
        Add(lb, new CImElement("nano left arrow"), CiRect(0, 0, 20, 20));
        Add(rb, new CImElement("nano right arrow"), CiRect(0, 0, 20, 20));
        // Creation is given just the room, so the whole element tree has to be in place by now.
        // EXPECT is used because ASSERT cannot return from a function with a result; a null strip
        // is passed on for the caller to check.
        EXPECT_EQ(CreateNanoFilmstrip(room), 0);
        CNanoFilmstrip *s = NanoFilmstrip();
        for (long i = 0; s && i < used; ++i) s->SlideAt(i)->link = Picture();
        if (s) s->changed = 0;
        return s;
    }
    CImLink *Picture()
    {
        if (!picture) {
            std::vector<uint32_t> px(16, 0xFF00FF00u);
            std::string path = (dir / "pic.png").string();
            EXPECT_EQ(SavePng(path, px.data(), 4, 4, 16), 0);
            EXPECT_EQ(GetImLinkMgr()->AcquireOne(picture, CFileSp(path)), 0);
        }
        return picture;
    }
    // A valid link that names a movie file.
    CImLink *Movie()
    {
        if (!movie) {
            // Copying the picture's link keeps it valid, and then the path alone is changed. No
            // clip.avi is written to the folder.
            movie = new CImLink(*Picture());
            movie->SetFileSpec(CFileSp((dir / "clip.avi").string()));
        }
        return movie;
    }
    void Select(CNanoFilmstrip *s, std::initializer_list<long> slots)
    {
        // All slots are cleared first, so the selection ends up as exactly the list given, and an
        // empty list selects nothing.
        for (long i = 0; i < s->SlotCount(); ++i) s->SlideAt(i)->selectionState = 0;
        for (long i : slots) s->SlideAt(i)->selectionState = CSeqElement::kSelected;
    }
    static bool Enabled(CPopUpMenu *menu, long item) { return CPopUpMenu::GetItemData(menu->ItemElement(item))->enabled; }
    // Calls the item's function directly, without the mouse and without looking at the enabled
    // flag, so a disabled item can be chosen too. As in Enabled, item is a position in the menu;
    // callers turn an entry into one with Item.
    static void Choose(CPopUpMenu *menu, long item)
    {
        CMenuItemData *data = CPopUpMenu::GetItemData(menu->ItemElement(item));
        ASSERT_NE(data->choose, nullptr) << item;
        data->choose(menu->ItemElement(item));
    }

    std::filesystem::path dir;
    std::unique_ptr<CResourceEnv> env;
    CImLink *picture = nullptr;
    CImLink *movie = nullptr;
};
