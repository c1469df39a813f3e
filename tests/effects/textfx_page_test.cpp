// The page the text effects dialog edits: opening it over pictures, pages and empty slots, merging another
// page's text, committing it to a page file with its undo, and damaged or unwritable files.
#include "textfx_fixture.h"

#include "collect/CFilmstrip.h"
#include "collect/SequenceUndo.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/io/CFile.h"
#include "shell/kit/AppString.h"
#include "shell/kit/DialogPanel.h"

#include <atomic>
#include <map>
#include <random>

namespace {

namespace fs = std::filesystem;

// Compares exactly, without a tolerance, so a matrix that is off by rounding alone does not count
// as identity.
bool Identity(const C22Matrix &m) { return m.m00 == 1 && m.m01 == 0 && m.m10 == 0 && m.m11 == 1; }
bool Same(const C22Matrix &a, const C22Matrix &b)
{
    return a.m00 == b.m00 && a.m01 == b.m01 && a.m10 == b.m10 && a.m11 == b.m11;
}

// Opens that fail: of page files (".shp") the predicate names, every open after the first `spared`.
std::function<bool(const std::string &)> g_failing;
// Counts the opens of each path since the hook was last armed, refused ones included, so every
// path has its own allowance.
std::map<std::string, int> g_opens;
int g_spared = 0;

// A result of 0 lets the operation go ahead and anything else is the error it fails with. With
// g_spared at 1, a path's first open counts 1 and passes (1 > 1 is false) and its second counts 2
// and fails. With g_spared at 0 the first open fails already.
long FailOpens(CFile::EOp op, const std::string &path, size_t &)
{
    if (op != CFile::EOp::kOpen || !g_failing || !g_failing(path)) return 0;
    return ++g_opens[path] > g_spared ? -54 : 0;
}

class TextFxPage : public TextFxFixture {
protected:
    // The hook and its globals outlive a test, so they are cleared here. The hook goes before the
    // base teardown runs, so that nothing opened there is refused.
    void TearDown() override
    {
        CFile::SetFaultHook(nullptr);
        g_failing = nullptr;
        g_opens.clear();
        TextFxFixture::TearDown();
    }
    // The predicate, the counts and the allowance are set before the hook goes in, so counting
    // starts from zero each time. The predicate is kept until teardown or the next call, so it
    // must capture its strings by value.
    void FailOpensOf(std::function<bool(const std::string &)> which, int spared)
    {
        g_failing = std::move(which);
        g_opens.clear();
        g_spared = spared;
        CFile::SetFaultHook(FailOpens);
    }
    // Lets the program run one beat after Done, whether or not Done succeeded, and gives back
    // Done's own code. A test that must look at the state straight after a failed Done calls Done
    // itself.
    long Commit()
    {
        const long code = dialog->Done();
        Beat();
        return code;
    }
    // The record's one function serves both directions: calling this a second time redoes the step
    // where the step has a redo. The assertion leaves only this helper, so the calling test
    // carries on after a failure.
    static void Undo()
    {
        CUndoData *record = UndoRecord();
        ASSERT_NE(record->perform, nullptr);
        record->perform(record);
    }
    static bool Told(long n) { return Count("notify", AppStringCopy(n)) > 0; }
    // Opens on slide i, types one text and commits.
    void TypeAndCommit(long i, const std::string &text)
    {
        Current(i);
        ASSERT_EQ(Open(), 0);
        Type(text);
        ASSERT_EQ(Commit(), 0);
    }
    // An open show file whose media folder holds a page; slide i uses that copy.
    CFileSp MediaPageSlide(long i, const std::vector<std::string> &texts)
    {
        // The show is opened before the slide gets its links. Both links are filled with different
        // pages, and usesArchived makes ImageLink() give the media copy, so a commit that started
        // from the wrong page would show the text "the original".
        const CFileSp show((dir / "Trip.shw").string());
        EXPECT_EQ(OpenSavedFile(show, "VORN", "Oshw"), 0);
        fs::create_directories(dir / "TripMedia");
        const CFileSp media = WritePage("TripMedia/page.shp", texts);
        const CFileSp original = WritePage("original.shp", {"the original"});
        CSeqElement *slide = Slide(i);
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(slide->link, original), 0);
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(slide->archivedLink, media), 0);
        slide->usesArchived = 1;
        return media;
    }
    // Matches by file spec and not by link, so it can be asked about a file no slide uses any
    // more. With no show open nothing is pending.
    static bool Pending(const CFileSp &spec)
    {
        CSavedFile *show = GetSavedFile();
        if (!show) return false;
        for (size_t k = 0; k < show->PendingCount(); ++k)
            if (show->PendingFiles()[k] == spec) return true;
        return false;
    }
};

TEST_F(TextFxPage, ACommitOnTheLastEmptySlotLeavesANewOneAfterIt)
{
    // The count is read before the commit, so slots - 1 is the last slot then and index slots
    // exists only if the commit added one.
    const long slots = Strip()->SlotCount();
    TypeAndCommit(slots - 1, "last");
    ASSERT_EQ(Strip()->SlotCount(), slots + 1);
    EXPECT_NE(Slide(slots - 1)->ImageLink(), nullptr);
    EXPECT_EQ(Slide(slots)->ImageLink(), nullptr);
    EXPECT_EQ(Slide(slots - 1)->selectionState, CSeqElement::kSelected);
    // Not for a slot with something in it.
    PictureSlide(0, 320, 240, 0x3060C0);
    TypeAndCommit(0, "first");
    EXPECT_EQ(Strip()->SlotCount(), slots + 1);
}

TEST_F(TextFxPage, APageOverATurnedPictureKeepsTheTurnAndTheSlideGoesToIdentity)
{
    PictureSlide(0, 640, 480, 0x2080C0);
    Slide(0)->Rotate90();
    TypeAndCommit(0, "turned");
    CSeqElement *slide = Slide(0);
    // The commit draws the turn into the stored background. If the slide kept its turned matrix as
    // well, the page would be turned a second time.
    EXPECT_TRUE(Identity(slide->matrix));
    ASSERT_NE(slide->CachedImage(), nullptr);
    // 80 by 60 is the 640 by 480 page at one eighth. A cached image that still followed the turned
    // picture would be taller than wide.
    EXPECT_EQ(slide->CachedImage()->Width(), 80);
    EXPECT_EQ(slide->CachedImage()->Height(), 60);
    // The stored background: the turned picture, upright and narrower than the page, its white band down
    // one side.
    CLayoutPage page(0u, 640, 480);
    ASSERT_EQ(page.LoadFromFile(slide->ImageLink()->FileSpec(), 1, "", 0.5f, 0, 0), 0);
    ASSERT_EQ(page.LoadBackgroundItem(), 0);
    ASSERT_NE(page.madeBackground, nullptr);
    const CImage &b = *page.madeBackground;
    auto rgb = [&](int32_t x, int32_t y) { return b.At(x, y) & 0xFFFFFF; };
    // Masks the low four bits of each channel, so any colour with all three channels at 240 or
    // above counts as white and small losses in the stored picture do not matter.
    auto white = [&](int32_t x, int32_t y) { return (rgb(x, y) & 0xF0F0F0) == 0xF0F0F0; };
    // Turned, the picture is 480 by 640, and fitted to the page's height it is 360 by 480.
    // Centred, that covers columns 140 to 500, so columns 20 and 620 lie in the border, while 185
    // and 455 lie 45 pixels inside either edge. The band may be on either side, hence the "or"
    // below.
    EXPECT_EQ(rgb(20, 240), 0u) << "a border of the page colour";
    EXPECT_EQ(rgb(620, 240), 0u);
    EXPECT_FALSE(white(320, 20)) << "the band no longer runs across the top";
    EXPECT_TRUE(white(185, 240) || white(455, 240));
    EXPECT_EQ(PageTexts(slide->ImageLink()->FileSpec()), std::vector<std::string>{"turned"});
}

TEST_F(TextFxPage, APresentationSizedPictureIsFittedAndASmallerOneDrawnAtThePagesScale)
{
    // The two sizes sit on either side of the limit: 640 by 480 is stretched to the edge, and one
    // pixel less each way leaves the last column in the page's black.
    struct Case {
        int32_t w, h;
        bool lastColumnIsPicture;
    } cases[] = {{640, 480, true}, {639, 479, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        // The width is part of the name, so the second round does not reuse the first round's
        // file.
        PictureSlide(0, c.w, c.h, 0x20C040, "fit" + std::to_string(c.w) + ".jpg");
        Current(0);
        ASSERT_EQ(Open(), 0);
        const CImage &picture = *dialog->central->Image();
        const int32_t x = picture.Width() - 1, y = picture.Height() / 2;
        EXPECT_EQ((picture.At(x, y) & 0xFFFFFF) != 0, c.lastColumnIsPicture);
        // The middle must hold picture in both cases. Without this check an entirely black panel
        // would pass as the smaller one.
        EXPECT_NE(picture.At(x / 2, y) & 0xFFFFFF, 0u);
        ASSERT_EQ(dialog->Cancel(), 0);
    }
}

TEST_F(TextFxPage, AMediaCopyPageCommitsToANewFileAndUndoTakesTheMediaLinkBack)
{
    const CFileSp media = MediaPageSlide(0, {"stored"});
    CSeqElement *slide = Slide(0);
    // The link object itself is kept, because the undo has to put this very link back and not
    // another one to the same file.
    CImLink *archived = slide->archivedLink;
    const std::vector<uint8_t> mediaBytes = Bytes(media);
    TypeAndCommit(0, "added");
    ASSERT_NE(slide->ImageLink(), nullptr);
    EXPECT_FALSE(slide->ImageLink()->FileSpec() == media);
    EXPECT_EQ(slide->usesArchived, 0);
    EXPECT_EQ(PageTexts(slide->ImageLink()->FileSpec()), (std::vector<std::string>{"stored", "added"}));
    EXPECT_EQ(Bytes(media), mediaBytes);
    EXPECT_TRUE(Pending(media)) << "the unused media page goes at the next save";

    // The undo has to reverse three things together: the flag, the link the slide shows, and the
    // media file's place among the files to delete. If the last were missed, the next save would
    // delete a page the slide uses again.
    Undo();
    EXPECT_EQ(slide->usesArchived, 1);
    EXPECT_EQ(slide->ImageLink(), archived);
    EXPECT_FALSE(Pending(media)) << "in use again";
    EXPECT_EQ(Bytes(media), mediaBytes);
    EXPECT_EQ(UndoRecord()->perform, nullptr) << "no redo";
    // What a save does first keeps it.
    GetSavedFile()->DeletePendingFiles();
    EXPECT_TRUE(fs::exists(media.Text()));
}

TEST_F(TextFxPage, UndoOfACommitOverThePageItselfPutsTheOldPageBack)
{
    CImLink *link = PageSlide(0, "own.shp", {"old"});
    // The page is rewritten in place, so this spec stays good for reading the file before and
    // after the undo, and the slide keeps the same link throughout.
    const CFileSp spec = link->FileSpec();
    TypeAndCommit(0, "new");
    EXPECT_EQ(Slide(0)->ImageLink(), link);
    EXPECT_EQ(PageTexts(spec), (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(UndoRecord()->kind, kUndoPageCommit);
    EXPECT_EQ(UndoRecord()->data[1], 1) << "a backup was made";
    // The spec is copied before the undo, which ends the step and removes the file it names.
    const CFileSp backup = dialog->pageBackup;
    Undo();
    EXPECT_EQ(PageTexts(spec), std::vector<std::string>{"old"});
    EXPECT_EQ(Slide(0)->ImageLink(), link);
    EXPECT_FALSE(fs::exists(backup.Text())) << "the step is over, the backup goes";
}

TEST_F(TextFxPage, UndoOfANewPageNeedsNoBackupAndGivesThePictureBack)
{
    CImLink *picture = PictureSlide(0, 320, 240, 0xC08020);
    TypeAndCommit(0, "over");
    EXPECT_NE(Slide(0)->ImageLink(), picture);
    // The commit went to a new file and overwrote nothing, so there is no backup to record and
    // putting the picture's link back is enough.
    EXPECT_EQ(UndoRecord()->data[1], 0);
    Undo();
    EXPECT_EQ(Slide(0)->ImageLink(), picture);
    EXPECT_EQ(UndoRecord()->kind, 24);
}

TEST_F(TextFxPage, CancelLeavesTheFileAndTheSlideAsTheyWere)
{
    CImLink *link = PageSlide(0, "keep.shp", {"one"});
    CSeqElement *slide = Slide(0);
    // The turn makes the matrix differ from identity, so a cancel that reset it, as a commit does,
    // would be noticed.
    slide->Rotate90();
    const std::vector<uint8_t> before = Bytes(link->FileSpec());
    const C22Matrix matrix = slide->matrix;
    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("two");
    Press(kVkReturn);
    ASSERT_EQ(dialog->Cancel(), 0);
    EXPECT_FALSE(dialog->root->Visible());
    EXPECT_EQ(Bytes(link->FileSpec()), before);
    EXPECT_EQ(slide->link, link);
    EXPECT_EQ(slide->usesArchived, 0);
    EXPECT_TRUE(Same(slide->matrix, matrix));
    EXPECT_NE(UndoRecord()->kind, kUndoPageCommit);
}

TEST_F(TextFxPage, CancelClosesEvenWhenTheSlideCannotBeDrawnBack)
{
    CImLink *picture = PictureSlide(0, 320, 240, 0x40A060, "gone.jpg");
    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("never kept");
    // Taking the file away while the dialog is open makes drawing the slide back fail. Cancel
    // reports that error, yet it must still hide the dialog, drop the page, leave the dialog mode
    // and keep the slide's link.
    fs::remove(picture->FileSpec().Text());
    EXPECT_NE(dialog->Cancel(), 0);
    EXPECT_FALSE(dialog->root->Visible());
    EXPECT_EQ(dialog->page, nullptr);
    EXPECT_EQ(DialogMode(), 0);
    EXPECT_EQ(Slide(0)->link, picture);
}

TEST_F(TextFxPage, ALoadWithoutTextKeepsTheTextAndTakesTheBackground)
{
    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("mine");
    Press(kVkReturn);
    // A page with no texts but with a background picture, so the load can only change what lies
    // behind the text.
    const CFileSp bare = WritePage("bare.shp", {}, 0xFF000000u, true);
    ASSERT_EQ(dialog->LoadPage(&bare, 1), 0);
    ASSERT_EQ(TextElements().size(), 1u);
    EXPECT_TRUE(TextElements()[0]->Visible());
    EXPECT_EQ(TextOf(TextElements()[0]), "mine");
    const CImage &picture = *dialog->central->Image();
    EXPECT_EQ(picture.At(2, 2) & 0xFFFFFF, 0x808080u) << "the loaded page's background picture";

    // A load with text hides the old text until the step is discarded; undo and redo trade them.
    const CFileSp other = WritePage("other.shp", {"theirs"});
    ASSERT_EQ(dialog->LoadPage(&other, 0), 0);
    ASSERT_EQ(TextElements().size(), 2u);
    EXPECT_FALSE(TextElements()[0]->Visible());
    EXPECT_TRUE(TextElements()[1]->Visible());
    EXPECT_EQ(UndoRecord()->kind, kUndoPageLoad);
    // The first call shows the old text and hides the loaded one, and the second swaps them again.
    // Both elements stay in the page meanwhile, since either may be needed.
    Undo();
    EXPECT_TRUE(TextElements()[0]->Visible());
    EXPECT_FALSE(TextElements()[1]->Visible());
    Undo();
    EXPECT_FALSE(TextElements()[0]->Visible());
    // Discarding the step deletes whichever text is hidden at that moment. That is "mine" here, so
    // "theirs" moves up to index 0 and one element is left.
    ClearUndoStep(*UndoRecord());
    ASSERT_EQ(TextElements().size(), 1u);
    EXPECT_EQ(TextOf(TextElements()[0]), "theirs");
    EXPECT_EQ(dialog->page->ElementCount(), 1);
}

// Memory for the edited page's element table runs out while a load moves records in.
std::atomic<bool> g_refuse{false};
// Refuses only blocks of exactly 16 pointers, the size the table asks for when its 8 places are
// full, and only while the flag is set. Other sizes go through, so the load gets as far as moving
// records.
bool RefuseTableGrowth(size_t size) { return g_refuse && size == 16 * sizeof(void *); }

TEST_F(TextFxPage, ALoadThatFailsMidwayShowsTheOldTextAgain)
{
    Current(0);
    ASSERT_EQ(Open(), 0);
    // Eight texts fill the table, so a record moved in from the other page makes it grow.
    for (int i = 0; i < 8; ++i) {
        Type("t" + std::to_string(i));
        Press(kVkReturn);
    }
    ASSERT_EQ(dialog->page->ElementCount(), 8);
    const CFileSp other = WritePage("two.shp", {"a", "b"});
    CMemBlock::SetFaultHook(RefuseTableGrowth);
    g_refuse = true;
    const long code = dialog->LoadPage(&other, 0);
    // Memory is given back before the checks, which allocate themselves.
    g_refuse = false;
    CMemBlock::SetFaultHook(nullptr);
    EXPECT_EQ(code, kErrMemory);
    EXPECT_EQ(dialog->page->ElementCount(), 8);
    ASSERT_EQ(TextElements().size(), 8u);
    // A text left hidden or marked here would be taken for a discarded one later and deleted,
    // although the load never happened.
    for (CElement *e : TextElements()) {
        EXPECT_TRUE(e->Visible());
        EXPECT_EQ(CTextFxDlg::RecordOf(e)->mark, 0);
    }
    // Nothing is left for a later discard to delete.
    ClearUndoStep(*UndoRecord());
    dialog->DeleteHiddenElements();
    EXPECT_EQ(dialog->page->ElementCount(), 8);
}

TEST_F(TextFxPage, DamagedPageFilesChangeNothingAndAreNeverWritten)
{
    const CFileSp good = WritePage("good.shp", {"first", "second"});
    const std::vector<uint8_t> whole = Bytes(good);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
    // Cuts the good file at 0, 64, 128 and so on, always short of its full length. The first entry
    // is therefore an empty file.
    for (size_t keep = 0; keep < whole.size(); keep += 64)
        damaged.push_back({"cut at " + std::to_string(keep), std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep))});
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(whole.size());
    for (uint8_t &b : noise) b = uint8_t(random());
    damaged.push_back({"random bytes", noise});
    // The element count is the top word of the list, so it can be popped and replaced without
    // touching the entries below it. The archive is local and is gone when the lambda returns,
    // before the file's bytes are read back.
    auto writeCount = [&](uint32_t count) {
        const CFileSp spec((dir / "counted.shp").string());
        fs::copy_file(good.Text(), spec.Text(), fs::copy_options::overwrite_existing);
        CImArchive a(spec, 3);
        CStack list;
        EXPECT_EQ(a.ReadStack(list, 1), 0);
        uint32_t n = 0;
        list.PopWord(n);
        list.PushWord(count);
        EXPECT_EQ(a.WriteStack(list, 1), 0);
    };
    // The list now claims 1001 elements while the entries behind it are still those of the good
    // page.
    writeCount(1001);
    damaged.push_back({"1001 elements", Bytes(CFileSp((dir / "counted.shp").string()))});

    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("before");
    Press(kVkReturn);
    CLayoutPage *page = dialog->page;
    int failedOpens = 0;
    for (const auto &[what, bytes] : damaged) {
        SCOPED_TRACE(what);
        const fs::path path = dir / "bad.shp";
        webtest::WriteText(path, std::string(bytes.begin(), bytes.end()));
        const CFileSp spec(path.string());
        // A cut near the end may still leave a page that reads. A separate page finds that out for
        // each file, and the strict checks below apply only to files that gave no elements.
        CLayoutPage probe(0u, 640, 480);
        probe.SetQuiet(true);
        const bool readable = probe.LoadFromFile(spec, 1, "", 0.5f, 0, 0) == 0 && probe.ElementCount() > 0;
        // A load gives 0 and, for a file that cannot be read, changes nothing.
        EXPECT_EQ(dialog->LoadPage(&spec, 1), 0);
        if (!readable) {
            EXPECT_EQ(dialog->page->ElementCount(), 1);
            EXPECT_NE(UndoRecord()->kind, kUndoPageLoad);
        }
        // Ends the step a readable file's load has left, so the open below starts with no undo
        // pending.
        ClearUndoStep(*UndoRecord());
        // Opening gives the read error and keeps the page.
        const long code = dialog->OpenPageFile(&spec);
        if (!readable) {
            EXPECT_NE(code, 0);
            EXPECT_EQ(dialog->page, page);
            ASSERT_EQ(TextElements().size(), 1u);
            EXPECT_EQ(TextOf(TextElements()[0]), "before");
            ++failedOpens;
        }
        EXPECT_EQ(Bytes(spec), bytes) << "nothing is written";
        // A file that did open has replaced the page and the text "before" with it, so the checks
        // on the old page no longer hold and the loop stops.
        if (dialog->page != page) break;
    }
    // At most two files may go without a failed open, counting both those that read and those left
    // over after an early stop.
    EXPECT_GE(failedOpens, int(damaged.size()) - 2);

    // A corrupt element record is left out; the rest of the page reads.
    const CFileSp spec((dir / "record.shp").string());
    fs::copy_file(good.Text(), spec.Text(), fs::copy_options::overwrite_existing);
    {
        // The bad record is stored first, to get an id, and the id is then entered in the element
        // list. The block ends before the dialog opens the file, so the archive is closed by then.
        CImArchive a(spec, 3);
        CStack junk;
        const uint8_t garbage[40] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        junk.Push(garbage, sizeof garbage);
        long id = 0;
        ASSERT_EQ(a.AddStackItem(junk, id), 0);
        CStack list;
        ASSERT_EQ(a.ReadStack(list, 1), 0);
        uint32_t n = 0;
        list.PopWord(n);
        // The id goes on before the count, because the count has to be the top word. A list of n
        // entries becomes one of n + 1.
        list.PushWord(uint32_t(id));
        list.PushWord(n + 1);
        ASSERT_EQ(a.WriteStack(list, 1), 0);
    }
    ASSERT_EQ(dialog->OpenPageFile(&spec), 0);
    std::vector<std::string> texts;
    for (CElement *e : TextElements()) texts.push_back(TextOf(e));
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TextFxPage, APageThatCannotBeWrittenLeavesTheSlideAsItWasAndTheDialogOpen)
{
    struct Case {
        const char *what;
        bool media;
        int spared;        // opens of the page file that still work (the first is the backup's copy)
        bool told;         // string 37
    } cases[] = {
        {"the page file itself", false, 1, true},
        {"the page file and its backup", false, 0, false},
        {"the new file of a media page, once the page is copied in", true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Messages gathered in an earlier case would otherwise count for this one.
        CAppl::ClearSaid();
        CFileSp media;
        if (c.media) media = MediaPageSlide(0, {"stored"});
        else PageSlide(0, "written.shp", {"stored"});
        CSeqElement *slide = Slide(0);
        CImLink *const before[2] = {slide->link, slide->archivedLink};
        const uint8_t usedArchived = slide->usesArchived;
        const CFileSp file = slide->ImageLink()->FileSpec();
        const std::vector<uint8_t> bytes = Bytes(file);
        Current(0);
        ASSERT_EQ(Open(), 0);
        Type("lost");
        const std::string mediaPath = media.Text();
        if (c.media)
            FailOpensOf(
                [mediaPath](const std::string &p) {
                    // The new file's name is not known beforehand, so it is recognised as a page
                    // other than the media one that has reached the same size, which it has once
                    // the page is copied in. With the error code, file_size gives its largest
                    // value for a missing file instead of throwing, so such a path does not match
                    // and may be created.
                    std::error_code ec;
                    return p.ends_with(".shp") && p != mediaPath && fs::file_size(p, ec) == fs::file_size(mediaPath, ec);
                },
                c.spared);
        else
            FailOpensOf([p0 = std::string(file.Text())](const std::string &p) { return p == p0; }, c.spared);
        EXPECT_NE(dialog->Done(), 0);
        // The hook goes before the checks and the cancel, which have to open the page file again.
        CFile::SetFaultHook(nullptr);
        EXPECT_EQ(Told(CTextFxDlg::kStrPageNotWritten), c.told);
        EXPECT_TRUE(dialog->root->Visible());
        EXPECT_NE(dialog->page, nullptr);
        EXPECT_EQ(slide->link, before[0]);
        EXPECT_EQ(slide->archivedLink, before[1]);
        EXPECT_EQ(slide->usesArchived, usedArchived);
        EXPECT_EQ(Bytes(file), bytes);
        EXPECT_FALSE(c.media && Pending(media));
        ASSERT_EQ(dialog->Cancel(), 0);
        // A media case opens a show of its own, so it is closed here and the next case starts
        // without one.
        CloseSavedFile();
    }
}

TEST_F(TextFxPage, AnUndoWhoseBackupCannotBeMergedTellsAndKeepsTheStep)
{
    CImLink *link = PageSlide(0, "undo.shp", {"old"});
    TypeAndCommit(0, "new");
    // The backup exists but is no page, so the undo fails after it has begun. It must leave the
    // committed page and the step alone.
    webtest::WriteText(dialog->pageBackup.Text(), "not a page at all");
    CAppl::ClearSaid();
    Undo();
    EXPECT_TRUE(Told(CTextFxDlg::kStrPageNotRestored));
    EXPECT_EQ(Slide(0)->ImageLink(), link);
    EXPECT_EQ(UndoRecord()->kind, kUndoPageCommit) << "the step stays";
    EXPECT_EQ(PageTexts(link->FileSpec()), (std::vector<std::string>{"old", "new"}));

    // A backup that has gone: the links come back without a word.
    ClearUndoStep(*UndoRecord());
    TypeAndCommit(0, "third");
    // A missing backup is treated differently from a damaged one: the undo goes through, ends the
    // step and says nothing.
    fs::remove(dialog->pageBackup.Text());
    CAppl::ClearSaid();
    Undo();
    EXPECT_EQ(Count("notify", AppStringCopy(CTextFxDlg::kStrPageNotRestored)), 0);
    EXPECT_EQ(Slide(0)->ImageLink(), link);
    EXPECT_EQ(UndoRecord()->kind, 24);
}

TEST_F(TextFxPage, TypedCharactersWithoutAWindows1252ByteAreDropped)
{
    Current(0);
    ASSERT_EQ(Open(), 0);
    // The u with two dots becomes the single byte FC. The snowman has no byte and goes, but the
    // spaces on both sides of it stay, which is why two stand before 2024.
    Type(CIntlSupport::Utf8ToSys("Z\xC3\xBCrich \xE2\x98\x83 2024"));
    ASSERT_EQ(TextElements().size(), 1u);
    EXPECT_EQ(TextOf(TextElements()[0]), "Z\xFCrich  2024");
}

TEST_F(TextFxPage, AMovieSlideIsRefused)
{
    const auto path = dir / "clip.avi";
    webtest::WriteText(path, "RIFF");
    CSeqElement *slide = Slide(0);
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(slide->link, CFileSp(path.string())), 0);
    Current(0);
    // The refusal has its own code and comes before anything is set up: no page is made and the
    // dialog stays hidden.
    EXPECT_EQ(Open(), 2);
    EXPECT_FALSE(dialog->root->Visible());
    EXPECT_EQ(dialog->page, nullptr);
}

} // namespace
