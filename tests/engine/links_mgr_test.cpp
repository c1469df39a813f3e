// The link manager and the global table: finding, adding, acquiring, and loading with the search for moved files.
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"
#include "os/CFileDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the image link table against real files. The fixture builds a private folder tree, starts
// the table and, after the test body, shuts it down and removes the tree. Tests write small
// one-colour pictures, name them in links, hand the links to the manager, and then load through a
// link. The colour that comes back tells which folder supplied the file, while the table count and
// the link's path tell whether the link was repointed. Added links belong to the table, so the
// tests delete only loaded pictures and a link whose adding failed.
class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the path, so leftovers are removed first.
        root_ = fs::temp_directory_path() / ("vorn_links_" + std::to_string(getpid()));
        fs::remove_all(root_);
        // Nothing is ever written to "gone", so a path into it names a missing file and forces the
        // search. ShowMedia is the media folder that goes with Show.shw.
        for (const char *d : {"app/ornaos/images", "pics", "ShowMedia", "gone"}) fs::create_directories(root_ / d);
        CFileSp::SetApplicationFolder((root_ / "app").string());
        ASSERT_EQ(InitImageLinks(), kNoErr);
    }
    void TearDown() override
    {
        // The fault has to be lifted before the shut-down below, which returns kErrMemory while it
        // is on and would leave the table alive.
        CSpoolMem::SetHoldFaultForTest(false);
        // A responder may capture locals of a test body that has already ended, so it must not
        // outlive the test.
        CFileDialog::SetResponder({});
        EXPECT_EQ(TermImageLinks(), kNoErr);
        EXPECT_EQ(GetImLinkTable(), nullptr);
        CloseSavedFile();
        CFileSp::SetApplicationFolder("");
        fs::remove_all(root_);
    }

    // A w x h picture of one colour, as PNG.
    std::string Picture(const std::string &rel, uint32_t rgb, int32_t w = 8, int32_t h = 6)
    {
        // The size is multiplied as size_t, and the top byte makes each pixel opaque. The default
        // 8 x 6 gives 48 pixels in rows of 32 bytes.
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | rgb);
        const std::string p = (root_ / rel).string();
        EXPECT_EQ(SavePng(p, px.data(), w, h, w * 4), kNoErr);
        return p;
    }
    void OpenShow()
    {
        std::ofstream((root_ / "Show.shw").string()).put('x');
        ASSERT_EQ(OpenSavedFileSpec(CFileSp((root_ / "Show.shw").string())), kNoErr);
    }
    CImLink *Link(const std::string &path)
    {
        // The table takes the link over and deletes it at shut-down; callers keep only a borrowed
        // pointer. The path need not exist, since adding a link does not load its file.
        auto *l = new CImLink;
        l->SetFileSpec(CFileSp(path));
        EXPECT_EQ(GetImLinkMgr()->AddLink(l), kNoErr);
        return l;
    }
    size_t Count() { return GetImLinkTable()->Count(); }
    // Alpha is masked off. A null picture gives 0xDEAD, a colour no test uses, so a failed load
    // shows up as a mismatch and not as a crash.
    static uint32_t Colour(const CImage *p) { return p ? p->At(0, 0) & 0xFFFFFF : 0xDEAD; }

    fs::path root_;
};

TEST_F(Links, FindingIsCaseExactAndTheTableGrowsPastSixtyFour)
{
    CImLinkMgr &mgr = *GetImLinkMgr();
    EXPECT_TRUE(mgr.IsValid());
    CImLink *upper = nullptr, *lower = nullptr;
    ASSERT_EQ(mgr.AcquireOne(upper, CFileSp(Picture("pics/Pic.png", 0x112233))), kNoErr);
    // The two names differ only in case, so both files can exist only on a file system that tells
    // case apart.
    ASSERT_EQ(mgr.AcquireOne(lower, CFileSp(Picture("pics/pic.png", 0x445566))), kNoErr);
    EXPECT_NE(upper, lower);
    CImLink *found = nullptr;
    ASSERT_TRUE(mgr.FindLinkByFile(found, CFileSp((root_ / "pics/pic.png").string())));
    EXPECT_EQ(found, lower);
    ASSERT_TRUE(mgr.FindLinkByFile(found, CFileSp((root_ / "pics/Pic.png").string())));
    EXPECT_EQ(found, upper);
    // A failed search also clears the result: found still held upper from the search before.
    EXPECT_FALSE(mgr.FindLinkByFile(found, CFileSp((root_ / "pics/PIC.png").string())));
    EXPECT_EQ(found, nullptr);
    // A link that names nothing is never found.
    auto *empty = new CImLink;
    ASSERT_EQ(mgr.AddLink(empty), kNoErr);
    EXPECT_FALSE(mgr.FindLinkByFile(found, CFileSp()));

    EXPECT_EQ(GetImLinkTable()->Capacity(), 64u);
    // Three links are in already, so this adds 62 and the 65th no longer fits in 64 places. Going
    // on to 129 gives 192 and not 256, which shows growth by 64 at a time and not by doubling.
    for (int i = 0; Count() < 65; ++i) Link("/x/" + std::to_string(i) + ".jpg");
    EXPECT_EQ(GetImLinkTable()->Capacity(), 128u);
    for (int i = 0; Count() < 129; ++i) Link("/y/" + std::to_string(i) + ".jpg");
    EXPECT_EQ(GetImLinkTable()->Capacity(), 192u);
    EXPECT_TRUE(mgr.FindLinkByFile(found, CFileSp("/y/3.jpg")));
}

TEST_F(Links, OwnedLinksAreAddedOnceAndDeletedOnce)
{
    CImLinkMgr &mgr = *GetImLinkMgr();
    CImLink *a = Link("/a.jpg");
    auto *b = new CImLink;
    EXPECT_TRUE(mgr.OwnsLink(a));
    EXPECT_FALSE(mgr.OwnsLink(b));
    EXPECT_EQ(mgr.AddLinkIfNew(a), kNoErr);
    EXPECT_EQ(mgr.AddLinkIfNew(b), kNoErr);
    EXPECT_EQ(mgr.AddLinkIfNew(b), kNoErr);
    // One plain add and three calls of AddLinkIfNew leave two links: a link already owned counts
    // as success but takes no second place.
    EXPECT_EQ(Count(), 2u);
    // Even a link added twice by hand is deleted once at shut-down (TearDown).
    EXPECT_EQ(mgr.AddLink(a), kNoErr);
}

TEST_F(Links, EveryOperationGivesNineWhenTheTableCannotBeHeld)
{
    CImLinkMgr &mgr = *GetImLinkMgr();
    const std::string pic = Picture("pics/a.png", 0x010203);
    // Set only after the picture is written, so that holding the table is the one thing that can
    // fail.
    CSpoolMem::SetHoldFaultForTest(true);
    CImLink *out = nullptr, *found = nullptr;
    auto *l = new CImLink;
    EXPECT_EQ(mgr.AddLink(l), kErrMemory);
    // A failed AddLink leaves the link with the caller. After a successful one this delete would
    // free it twice.
    delete l;
    EXPECT_EQ(mgr.AcquireOne(out, CFileSp(pic)), kErrMemory);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(mgr.AcquireFromFileSpec(CFileSp((root_ / "pics").string())), kErrMemory);
    EXPECT_FALSE(mgr.FindLinkByFile(found, CFileSp(pic)));
    EXPECT_EQ(TermImageLinks(), kErrMemory);
    CSpoolMem::SetHoldFaultForTest(false);
    // The refused shut-down left the table in place and still empty, so it can be counted here and
    // ended properly in TearDown.
    EXPECT_EQ(Count(), 0u);
}

TEST_F(Links, AcquiringAddsEveryPictureAndNothingOnFailure)
{
    // Written b first, yet expected a first below: a folder's pictures are added in name order,
    // not in order of creation.
    Picture("pics/b.png", 1);
    Picture("pics/a.png", 2);
    std::ofstream((root_ / "pics/readme.txt").string()) << "text";
    {
        // A caller may hold the table already (the drop callback does): holds nest and the table grows.
        CHolder outer(GetImLinkTable());
        // Fills the table exactly to its 64 places, so the next picture makes it grow while the
        // outer hold is active.
        for (int i = 0; Count() < 64; ++i) Link("/full/" + std::to_string(i) + ".jpg");
        EXPECT_EQ(GetImLinkMgr()->AcquireFromFileSpec(CFileSp((root_ / "pics").string())), kNoErr);
        EXPECT_EQ(GetImLinkTable()->HoldCount(), 1);
    }
    // 64 fillers plus two pictures. The text file in the folder is passed over without an error,
    // though naming it directly below gives kErrBadData.
    ASSERT_EQ(Count(), 66u);
    EXPECT_EQ((*GetImLinkTable())[64]->ImageName(), "a.png");
    // Restarting gives an empty table. It deletes the links made so far and must wait until the
    // holder above has gone out of scope.
    TermImageLinks();
    ASSERT_EQ(InitImageLinks(), kNoErr);
    EXPECT_EQ(GetImLinkMgr()->AcquireFromFileSpec(CFileSp((root_ / "pics").string())), kNoErr);
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ((*GetImLinkTable())[0]->ImageName(), "a.png");
    CImLinkMgr &mgr = *GetImLinkMgr();
    EXPECT_EQ(mgr.AcquireFromFileSpec(CFileSp((root_ / "pics/nothing.png").string())), kErrFileNotFound);
    EXPECT_EQ(mgr.AcquireFromFileSpec(CFileSp((root_ / "pics/readme.txt").string())), kErrBadData);
    EXPECT_EQ(Count(), 2u);

    long answer = kNoErr;
    const std::string chosen = (root_ / "pics/b.png").string();
    // Captured by reference, so assigning answer later changes the dialog's reply without a new
    // responder.
    CFileDialog::SetResponder([&](const CFileDialogRequest &) { return CFileDialogResult{answer, chosen, ""}; });
    EXPECT_EQ(mgr.AcquireSeveralByDialog(), kNoErr);
    // b.png already has a link, yet the count rises: acquiring does not look for an existing link
    // to the same file.
    EXPECT_EQ(Count(), 3u);
    CImLink *record = nullptr;
    EXPECT_EQ(mgr.AcquireOneByDialog(record), kNoErr);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(mgr.OwnsLink(record));
    answer = kErrCancelled;
    CImLink *untouched = record;
    // Cancelling counts as success when several are asked for, but is reported for a single link,
    // whose pointer then stays as it was.
    EXPECT_EQ(mgr.AcquireSeveralByDialog(), kNoErr);
    EXPECT_EQ(mgr.AcquireOneByDialog(untouched), kErrCancelled);
    EXPECT_EQ(untouched, record);
    EXPECT_EQ(Count(), 4u);
}

TEST_F(Links, WholePictureSearchOrderAndRelinkSeenByEverySlide)
{
    struct Slide { CImLink *link; };
    // Where the link points wins.
    CImLink *here = Link(Picture("pics/here.png", 0x0000AA));
    CImage *p = nullptr;
    ASSERT_EQ(LoadLinkImage(p, here), kNoErr);
    EXPECT_EQ(Colour(p), 0x0000AAu);
    delete p;

    // Moved: the media folder beats "images"; the link is repointed where both slides see it.
    Picture("ShowMedia/photo.png", 0x00BB00);
    // Same name, different colour: green can only come from the media folder, red only from
    // "images".
    Picture("app/ornaos/images/photo.png", 0xCC0000);
    CImLink *moved = Link((root_ / "gone/photo.png").string());
    Slide first{moved}, second{moved};
    OpenShow();
    const size_t before = Count();
    ASSERT_EQ(LoadLinkImage(p, first.link), kNoErr);
    EXPECT_EQ(Colour(p), 0x00BB00u);
    delete p;
    EXPECT_EQ(fs::path(second.link->FileSpec().Text()), root_ / "ShowMedia/photo.png");
    // Relocating puts one new link in the table, although the slides keep their old pointer.
    EXPECT_EQ(Count(), before + 1);

    // Not in the media folder: "images" still has it.
    CImLink *stock = Link("C:\\Program Files\\Vorn\\images\\photo.png");
    fs::remove(root_ / "ShowMedia/photo.png");
    ASSERT_EQ(LoadLinkImage(p, stock), kNoErr);
    EXPECT_EQ(Colour(p), 0xCC0000u);
    delete p;

    // Nowhere: -43, no picture, the link as it was.
    CImLink *lost = Link((root_ / "gone/lost.png").string());
    const std::string was = lost->FileSpec().Text();
    // A non-null dummy, never followed, shows that a failed load really sets the result to null.
    p = reinterpret_cast<CImage *>(1);
    EXPECT_EQ(LoadLinkImage(p, lost), kErrFileNotFound);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(lost->FileSpec().Text(), was);

    // Damaged where found: the load's own code comes back.
    std::ofstream((root_ / "ShowMedia/broken.png").string()) << "not a png";
    CImLink *broken = Link((root_ / "gone/broken.png").string());
    EXPECT_EQ(LoadLinkImage(p, broken), kErrBadData);
}

TEST_F(Links, AnotherThreadLoadsTheFoundFileButNeverRepointsTheLink)
{
    Picture("app/ornaos/images/far.png", 0x123456);
    CImLink *link = Link((root_ / "gone/far.png").string());
    const std::string was = link->FileSpec().Text();
    const size_t before = Count();
    // Starting values that no successful load gives, so a thread that did nothing fails the test.
    // They are read only after join, which makes the unlocked sharing sound.
    long rc = -1;
    uint32_t colour = 0;
    std::thread render([&] {
        CImage *p = nullptr;
        rc = LoadLinkImage(p, link);
        colour = Colour(p);
        delete p;
        CImage *t = nullptr;
        LoadLinkThumbnail(t, link);
        delete t;
    });
    render.join();
    EXPECT_EQ(rc, kNoErr);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(link->FileSpec().Text(), was);
    EXPECT_EQ(Count(), before);

    // Nor on the main thread when relocation is not allowed.
    CImage *p = nullptr;
    EXPECT_EQ(LoadLinkImage(p, link, 0), kNoErr);
    delete p;
    EXPECT_EQ(link->FileSpec().Text(), was);
}

TEST_F(Links, ThumbnailSearchOrder)
{
    Picture("app/ornaos/images/wide.png", 0x0A0B0C, 300, 150);
    CImLink *link = Link((root_ / "gone/wide.png").string());
    CImage *t = nullptr;

    // Without a show: "images", and the link itself is pointed there (no new link).
    size_t before = Count();
    ASSERT_EQ(LoadLinkThumbnail(t, link), kNoErr);
    EXPECT_EQ(t->Width(), 100);
    EXPECT_EQ(t->Height(), 50);
    delete t;
    EXPECT_EQ(fs::path(link->FileSpec().Text()), root_ / "app/ornaos/images/wide.png");
    EXPECT_EQ(Count(), before);

    // With a show open, "images" is not searched for thumbnails.
    OpenShow();
    // A fresh link is needed, because the first one now points straight at the file in "images".
    CImLink *other = Link((root_ / "gone/wide.png").string());
    EXPECT_EQ(LoadLinkThumbnail(t, other), kErrFileNotFound);
    EXPECT_EQ(t, nullptr);

    // The media folder relinks through a new link.
    Picture("ShowMedia/wide.png", 0x0D0E0F, 50, 80);
    before = Count();
    ASSERT_EQ(LoadLinkThumbnail(t, other), kNoErr);
    EXPECT_EQ(t->Width(), 50);   // never enlarged
    EXPECT_EQ(Colour(t), 0x0D0E0Fu);
    delete t;
    EXPECT_EQ(Count(), before + 1);
    EXPECT_EQ(fs::path(other->FileSpec().Text()), root_ / "ShowMedia/wide.png");
}

TEST_F(Links, ShowPagesAndMoviesGetLinksThroughTheRegisteredReaders)
{
    // Both files hold plain text, so the type cannot come from their content. The capital
    // extension has to match too.
    std::ofstream((root_ / "pics/page.shp").string()) << "page";
    std::ofstream((root_ / "pics/movie.AVI").string()) << "movie";
    CImLink *page = nullptr, *movie = nullptr;
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(page, CFileSp((root_ / "pics/page.shp").string())), kNoErr);
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(movie, CFileSp((root_ / "pics/movie.AVI").string())), kNoErr);
    EXPECT_EQ(page->ImageType(), "Halvorn Layout page format");
    EXPECT_EQ(movie->ImageType(), "AVI Movie format");
}

} // namespace
