/*
 * Tests the memory pools the application asks for at start and the decisions it makes when told to
 * stop. The stop test runs a real application object on the offscreen backend, with a filmstrip
 * built by hand and the user's answers scripted through PendingServices and the file dialog's
 * responder. It walks one program through a refusal, a cancelled question and a plain stop, then
 * starts a second one for the save and don't-save answers. The filmstrip, dialog mode and
 * application folder are global state that outlives the first application, so the steps depend on
 * their order and the end puts things back.
 */
#include "collect/CNanoFilmstrip.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "shell/COrnashow.h"
#include "shell/PendingServices.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/DialogPanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Places the child before attaching it and returns it, so that the result can serve as the parent
// of the next call.
CElement *Add(CElement *parent, CElement *child, CiRect r)
{
    child->SetLocation(r, 0);
    parent->AddDescendent(child, 0);
    return child;
}

// The sequence strip with its few elements on a canvas of its own.
std::unique_ptr<CCanvas> MakeStrip()
{
    CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");   // the slide frames
    auto canvas = std::make_unique<CCanvas>(CiRect(0, 0, 768, 1024));
    CElement *room = Add(canvas->RootElement(), new CCoElement("in room"), CiRect(0, 0, 768, 1024));
    CElement *strips = Add(room, new CCoElement("filmstrips"), CiRect(600, 0, 700, 1024));
    CElement *c = Add(strips, new CCoElement("nano filmstrip container"), CiRect(0, 0, 80, 700));
    CElement *left = Add(c, new CImElement("nano left frame"), CiRect(7, 20, 55, 80));
    Add(left, new CCoElement("nano thumb container"), CiRect(0, 0, 47, 59));
    Add(c, new CImElement("nano right frame"), CiRect(7, 640, 55, 700));
    CElement *lb = Add(c, new CCoElement("nano left base"), CiRect(0, 0, 80, 20));
    Add(c, new CCoElement("nano center base"), CiRect(0, 20, 80, 620));
    CElement *rb = Add(c, new CCoElement("nano right base"), CiRect(0, 620, 80, 640));
    Add(c, new CImElement("nano glue"), CiRect(0, 0, 60, 4));
    Add(c, new CImElement("drag element"), CiRect(0, 0, 10, 10));
    Add(c, new CCoElement("indicator container"), CiRect(0, 20, 70, 40));
    Add(lb, new CImElement("nano left arrow"), CiRect(0, 0, 20, 20));
    Add(rb, new CImElement("nano right arrow"), CiRect(0, 0, 20, 20));
    // Gets the room alone, so the elements it works with must be in the tree under their names by
    // now.
    EXPECT_EQ(CreateNanoFilmstrip(room), 0);
    return canvas;
}

// CountDiscard has no object to write to, so its count is a global that the test zeroes before
// use.
int discards = 0;
void CountDiscard(CUndoData *) { ++discards; }

TEST(Ornashow, PoolSizesFollowThePhysicalMemory)
{
    // With 8 MB the first pool is 262144 + 2097152 = 2359296 bytes. Half of what the first two
    // pools leave is 2752512, far below 16 MB, so the lower limit decides the third.
    CPlatformParms p = COrnashow::PlatformParms(8388608);
    EXPECT_STREQ(p.name, "Telvar VORN");
    EXPECT_EQ(p.firstPool, 8388608u / 32 + 2097152u);
    EXPECT_EQ(p.secondPool, 524288u);
    EXPECT_EQ(p.thirdPool, 16777216u);   // never below 16 MB
    EXPECT_EQ(p.icon, 101);
    // The cast comes before the shift because 8 << 30 does not fit in an int. Here half of the
    // remainder is above the limit and is used as it is.
    CPlatformParms big = COrnashow::PlatformParms(uint64_t(8) << 30);
    EXPECT_EQ(big.thirdPool, ((uint64_t(8) << 30) - big.firstPool - big.secondPool) / 2);
}

// Quitting: the undo step always goes; an open dialog refuses with a beep; a changed show is asked about.
TEST(Ornashow, StopRefusesAsksOrStops)
{
    KelvoSysInitialize_(0, 0);
    PendingServices::Reset();
    SetDialogMode(0);
    auto *app = new COrnashow(COrnashow::PlatformParms(uint64_t(1) << 30));
    ASSERT_NE(COffscreenBackend::Running(), nullptr);

    // Holding the space bar during StartingExtras turns the interface transitions off.
    COffscreenBackend::Running()->SetKeyHeld(kVkSpace, true);
    app->StartingExtras();
    EXPECT_EQ(UITransitionsOn, 0);
    COffscreenBackend::Running()->SetKeyHeld(kVkSpace, false);

    discards = 0;
    app->Undo().discard = CountDiscard;
    // A dialog mode other than 0 stands for an open dialog. Stop still discards the undo step, so
    // the count is 1 and the kind -1 even though the program goes on running.
    SetDialogMode(16);
    long beeps = KelvoBeepCount_();
    app->Stop();
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
    EXPECT_TRUE(CAppl::IsRunning());
    EXPECT_EQ(discards, 1);
    EXPECT_EQ(app->Undo().kind, -1);

    // A show with slides but unchanged, until the builder's mark says it was just built.
    SetDialogMode(0);
    auto canvas = MakeStrip();
    ASSERT_NE(NanoFilmstrip(), nullptr);
    CImLink picture;
    // The slide borrows a link that lives on the stack, so it has to be taken out again before the
    // strip is destroyed.
    NanoFilmstrip()->SlideAt(0)->link = &picture;
    // The mark makes Stop set changed to 1 by itself, which leads to the question; the answer 24
    // cancels the stop.
    PendingServices::SetResult("TakeBuilderJustBuiltMark", 1);
    PendingServices::SetResult("AskTabletChoice", 24);
    app->Stop();
    EXPECT_EQ(NanoFilmstrip()->changed, 1);
    EXPECT_EQ(PendingServices::Calls("AskTabletChoice"), 1);
    EXPECT_TRUE(CAppl::IsRunning());   // cancelled
    PendingServices::SetResult("TakeBuilderJustBuiltMark", 0);
    NanoFilmstrip()->changed = 0;
    app->Stop();   // not changed: not asked
    EXPECT_EQ(PendingServices::Calls("AskTabletChoice"), 1);
    EXPECT_FALSE(CAppl::IsRunning());
    delete app;

    // The first application has stopped and been deleted, so the system is initialised again. The
    // filmstrip is still the one built above.
    KelvoSysInitialize_(0, 0);
    app = new COrnashow(COrnashow::PlatformParms(uint64_t(1) << 30));
    NanoFilmstrip()->changed = 1;
    // Save: the untitled show's save dialog is cancelled, so the save fails and the program keeps running.
    CFileDialog::SetResponder([](const CFileDialogRequest &) { return CFileDialogResult{24, "", ""}; });
    // Answer 0 asks for a save. The responder cancels its dialog with 24, and that must keep the
    // program running.
    PendingServices::SetResult("AskTabletChoice", 0);
    app->Stop();
    EXPECT_TRUE(CAppl::IsRunning());
    CFileDialog::SetResponder({});
    // Answer 26 lets the program stop without a save.
    PendingServices::SetResult("AskTabletChoice", 26);
    app->Stop();
    EXPECT_FALSE(CAppl::IsRunning());
    delete app;
    // The link to the local picture goes first, then the strip, and last the canvas that holds the
    // strip's elements.
    NanoFilmstrip()->SlideAt(0)->link = nullptr;
    DestroyNanoFilmstrip();
    canvas.reset();
    CFileSp::SetApplicationFolder("");
    PendingServices::Reset();
    SetDialogMode(0);
    KelvoSysTerminate_(0);
}

} // namespace
