// A room tree with the sequence strip's elements on an offscreen canvas, and slides that count as used.
#pragma once

#include "collect/CNanoFilmstrip.h"
#include "collect/SequenceUndo.h"
#include "collect/CollectSeams.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace striptest {

// Cells may span 600 pixels between the bases; the template frame is 60 x 48; the indicator sits at 20.
constexpr int32_t kBaseGap = 600;
constexpr int32_t kFrameWidth = 60;
// Also the right edge of the left base, so the cells' room runs from 20 to 620, where the right
// base begins.
constexpr int32_t kBaseX = 20;

// Sets the place before hanging the child in the tree and returns the child, so a call can build
// an element and keep it in one expression.
inline CElement *Add(CElement *parent, CElement *child, CiRect r)
{
    child->SetLocation(r, 0);
    parent->AddDescendent(child, 0);
    return child;
}

// The sequence strip's elements below parent; the one named in missing is left out.
inline void BuildStripTree(CElement *parent, const std::string &missing)
{
    CElement *strips = Add(parent, new CCoElement("filmstrips"), CiRect(600, 0, 700, 1024));
    // The caller has already made e when the name is compared, so a left-out element is deleted
    // here. The null result lets the caller skip what would hang below it.
    auto maybe = [&](const char *name, CElement *under, CElement *e, CiRect r) -> CElement * {
        if (missing == name) {
            delete e;
            return nullptr;
        }
        return Add(under, e, r);
    };
    CElement *c = maybe("nano filmstrip container", strips, new CCoElement("nano filmstrip container"),
                        CiRect(0, 0, 80, 700));
    // Everything that follows hangs below the container, so without it there is nothing more to
    // build.
    if (!c) return;
    // CiRect takes top, left, bottom, right: 55 - 7 = 48 high and 80 - 20 = 60 wide, the template
    // size the cells are laid out from.
    CElement *left = maybe("nano left frame", c, new CImElement("nano left frame"), CiRect(7, 20, 55, 20 + kFrameWidth));
    if (left) maybe("nano thumb container", left, new CCoElement("nano thumb container"), CiRect(0, 0, 47, 59));
    maybe("nano right frame", c, new CImElement("nano right frame"), CiRect(7, 640, 55, 700));
    CElement *lb = maybe("nano left base", c, new CCoElement("nano left base"), CiRect(0, 0, 80, 20));
    maybe("nano center base", c, new CCoElement("nano center base"), CiRect(0, 20, 80, 620));
    CElement *rb = maybe("nano right base", c, new CCoElement("nano right base"), CiRect(0, 20 + kBaseGap, 80, 640 + kBaseGap));
    maybe("nano glue", c, new CImElement("nano glue"), CiRect(0, 0, 60, 4));
    maybe("drag element", c, new CImElement("drag element"), CiRect(0, 0, 10, 10));
    maybe("indicator container", c, new CCoElement("indicator container"), CiRect(0, kBaseX, 70, kBaseX + 20));
    // The arrows are children of the bases, so leaving out a base leaves out its arrow too.
    if (lb) maybe("nano left arrow", lb, new CImElement("nano left arrow"), CiRect(0, 0, 20, 20));
    if (rb) maybe("nano right arrow", rb, new CImElement("nano right arrow"), CiRect(0, 0, 20, 20));
}

class StripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends whatever an earlier test in the process left running before a new backend starts.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");
        // The process id and the test's name keep test processes that run side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("vorn_strip_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left files under the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_EQ(InitImageLinks(), 0);
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 768, 1024));
        canvas->Show(1);
        room = Add(canvas->RootElement(), new CCoElement("in room"), CiRect(0, 0, 768, 1024));
        BuildTree(room, "");
        // The undo record is one for the whole process, so a step from an earlier test must not
        // reach this one.
        ClearUndoStep(*UndoRecord());
    }
    void TearDown() override
    {
        // The step goes while its strip still exists, then the strip, then the canvas with its
        // elements, and the image links last, since slides refer to them until then.
        ClearUndoStep(*UndoRecord());
        DestroyNanoFilmstrip();
        canvas.reset();
        TermImageLinks();
        std::filesystem::remove_all(dir);
        CFileSp::SetApplicationFolder("");
        KelvoSysTerminate_(0);
    }

    // The strip's elements; the one named in missing is left out.
    void BuildTree(CElement *parent, const std::string &missing) { BuildStripTree(parent, missing); }

    // Builds the strip from the tree under room; a test that wants to see creation fail calls
    // CreateNanoFilmstrip itself.
    CNanoFilmstrip *Create()
    {
        EXPECT_EQ(CreateNanoFilmstrip(room), 0);
        return NanoFilmstrip();
    }

    // Made at the first call and then handed out again, so all slots filled by Use and UseFirst
    // share one link. The picture is 4 x 4 pixels, 16 bytes a row.
    CImLink *Link()
    {
        if (!link) {
            std::vector<uint32_t> px(16, 0xFF00FF00u);
            std::string path = (dir / "pic.png").string();
            EXPECT_EQ(SavePng(path, px.data(), 4, 4, 16), 0);
            EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0);
        }
        return link;
    }

    // Gives the slots a picture link (without loading anything).
    void Use(CNanoFilmstrip *s, std::initializer_list<long> slots)
    {
        for (long i : slots) s->SlideAt(i)->link = Link();
    }
    // Fills slots 0 to n - 1 and leaves the rest as they are: going from 5 to 3 used slides takes
    // clearing the links first.
    void UseFirst(CNanoFilmstrip *s, long n)
    {
        for (long i = 0; i < n; ++i) s->SlideAt(i)->link = Link();
    }

    std::filesystem::path dir;
    std::unique_ptr<CCanvas> canvas;
    // Belongs to the canvas's tree and goes with it.
    CElement *room = nullptr;
    CImLink *link = nullptr;
};

} // namespace striptest
