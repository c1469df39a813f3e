// The web page export engine: placeholders, picture names and files, copied references, overwriting.
#include "web_fixture.h"

#include "effects/CHtml.h"
#include "engine/common/EngineMessages.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CImLink.h"

#include <memory>

using namespace webtest;

namespace {

// Exercises the page engine directly, with no rooms or dialog, on an offscreen back end. SetUp
// splits a scratch folder into templates, for the input, and out, for the results. Make writes a
// template and returns an engine aimed at out; a test then sets the picture link and fields such
// as totalFrames or orientation before it calls WritePage, WritePicture or CopyReferencedFiles.
// Results are checked by return code, by FailedStep and by what is in the folders.
class WebPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends whatever an earlier test in this process left running, so the back end starts
        // afresh.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        CAppl::ClearSaid();
        dir = ScratchFolder("page");
        templates = dir / "templates";
        out = dir / "out";
        fs::create_directories(templates);
        fs::create_directories(out);
        // Messages come out as "string" and their number, so the engine needs no string table
        // here. The hook is global, hence the reset in TearDown.
        EngineMessages::SetTextProc([](long n, const char *) { return "string " + std::to_string(n); });
        // The space and the double extension are deliberate: this picture must come out as
        // my_summer.jpg.
        WriteBmp(templates / "my summer.tif.bmp", 40, 20, 0x2080C0);
    }
    void TearDown() override
    {
        EngineMessages::SetTextProc(nullptr);
        fs::remove_all(dir);
        KelvoSysTerminate_(0);
    }

    std::unique_ptr<CHtml> Make(const std::string &text, const std::string &name = "t.htm")
    {
        // The default name is reused, so a second call without a name replaces the template of the
        // first.
        WriteText(templates / name, text);
        auto html = std::make_unique<CHtml>(CFileSp((templates / name).string()));
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_EQ(html->SetOutputFolder(CFileSp(out.string())), 0);
        return html;
    }
    // The link is made from the path alone and the file need not exist, which the missing picture
    // test relies on.
    static CImLink Link(const fs::path &p)
    {
        CImLink link;
        link.SetFileSpec(CFileSp(p.string()));
        return link;
    }

    fs::path dir, templates, out;
};

// Each row: a template, the page's state, and the page it gives.
TEST_F(WebPage, PlaceholdersAreFilledOrRemovedWithTheirText)
{
    // A placeholder runs from two tildes to the next tilde, with a back-quote before its key. Text
    // around the key is kept with the value and dropped without it: "~~n=`totalframes!~" gives
    // "n=3!" for three frames. A key matches by its beginning, so "backdrop" is back followed by
    // the text "drop", while "totals" matches nothing and is removed.
    struct Row {
        const char *what, *text;
        long frame, total;
        bool back, forward;
        const char *mail, *link, *page;
        long result;
    } rows[] = {
        {"image", "<x>~~<p>`image</p>~</x>", 1, 1, false, false, "", "", "<x><p>my_summer.jpg</p></x>", 0},
        {"back on page 1", "a~~<b>`back</b>~z", 1, 3, false, true, "", "", "az", 0},
        {"forward on the last page", "a~~<f>`forward</f>~z", 3, 3, true, false, "", "", "az", 0},
        {"backdrop", "[~~`backdrop~]", 2, 3, true, true, "", "", "[page0001.htmdrop]", 0},
        {"forward", "[~~<`forward>~]", 2, 3, true, true, "", "", "[<page0003.htm>]", 0},
        {"totals", "[~~<t>`totals</t>~]", 2, 3, true, true, "", "", "[]", 0},
        {"totalframes", "[~~n=`totalframes!~]", 2, 3, true, true, "", "", "[n=3!]", 0},
        {"framenum", "[~~`framenum~ of ~~`totalframes~]", 2, 3, true, true, "", "", "[2 of 3]", 0},
        {"no frame number", "[~~`framenum~]", 0, 3, false, false, "", "", "[]", 0},
        {"mailto escaped", "<a href=\"mailto:~~`mailto~\">", 1, 1, false, false, "\"><script>alert(1)</script>", "",
         "<a href=\"mailto:&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">", 0},
        {"mailto empty", "[~~m:`mailto~]", 1, 1, false, false, "", "", "[]", 0},
        {"link escaped", "[~~`link~]", 1, 1, false, false, "", "http://a.b/?x=1&y='2'", "[http://a.b/?x=1&amp;y=&#39;2&#39;]", 0},
        {"unknown key", "[~~pre`nothing post~]", 1, 1, false, false, "", "", "[]", 0},
        {"single tildes stay", "a ~ b `c` ~ d", 1, 1, false, false, "", "", "a ~ b `c` ~ d", 0},
        {"no closing tilde", "ab~~`image", 1, 1, false, false, "", "", "ab", 1},
        {"no back-quote", "ab~~image~cd", 1, 1, false, false, "", "", "ab", 1},
        {"back-quote after the tilde", "ab~~x~`image~", 1, 1, false, false, "", "", "ab", 1},
        {"malformed after a good one", "[~~`framenum~]~~x", 2, 3, false, false, "", "", "[2]", 1},
    };
    for (const Row &r : rows) {
        // Emptied for each row, since a page left by the row before would bring up the overwrite
        // question, and an old picture would satisfy the last check.
        fs::remove_all(out);
        fs::create_directories(out);
        auto html = Make(r.text);
        html->SetImageLink(Link(templates / "my summer.tif.bmp"));
        html->totalFrames = r.total;
        // SetText's result serves as the on flag, so an empty text switches its placeholder off,
        // as the "mailto empty" row shows.
        html->backOn = r.back ? CHtml::SetText(html->backText, "page0001.htm") : 0;
        html->forwardOn = r.forward ? CHtml::SetText(html->forwardText, "page0003.htm") : 0;
        html->mailtoOn = CHtml::SetText(html->mailtoText, r.mail);
        html->linkOn = CHtml::SetText(html->linkText, r.link);
        EXPECT_EQ(html->WritePage("page0002.htm", r.frame), r.result) << r.what;
        // Failed rows are compared too: a malformed placeholder ends the page there, and the text
        // before it stays in the file.
        EXPECT_EQ(ReadText(out / "page0002.htm"), r.page) << r.what;
        EXPECT_EQ(html->FailedStep(), r.result ? CHtml::EStep::kTemplate : CHtml::EStep::kNone) << r.what;
        // The picture is there even when the template never mentions it or is malformed, so
        // writing it does not depend on the template's text.
        EXPECT_TRUE(fs::is_regular_file(out / "my_summer.jpg")) << r.what;
    }
}

TEST_F(WebPage, PictureNamesArePlainFileNames)
{
    // The name is cut at its first dot, not its last, and ".jpg" is added. That is why "my
    // summer.tif.bmp" loses both endings and ".hidden.png" has nothing left but ".jpg".
    struct Row { const char *leaf, *name; } rows[] = {
        {"my summer.tif.bmp", "my_summer.jpg"}, {"noext", "noext.jpg"}, {"a b c.JPG", "a_b_c.jpg"},
        {"back\\slash.png", "back_slash.jpg"}, {".hidden.png", ".jpg"},
    };
    for (const Row &r : rows) EXPECT_EQ(CHtml::PictureFileName(r.leaf), r.name) << r.leaf;
    EXPECT_EQ(CHtml::PageFileName("page", 7), "page0007.htm");
    // The slashes become underscores, so a prefix can't lead out of the output folder. The dots
    // stay here, but a name made of nothing but dots is replaced, as the next checks show.
    EXPECT_EQ(CHtml::PageFileName("../up/", 12), ".._up_0012.htm");
    EXPECT_EQ(CHtml::PlainName(".."), "__");
    EXPECT_EQ(CHtml::PlainName("."), "_");
}

// The picture box fits the picture with its aspect kept, smaller pictures enlarged, turned ones turned.
TEST_F(WebPage, PicturesAreFittedIntoTheBoxAndTurned)
{
    // The smaller of the two ratios sets the scale: 100 x 50 in 320 x 240 allows 3.2 and 4.8, so
    // 3.2 gives 320 x 160. The last row is turned before it is fitted: 200 x 100 becomes 100 x
    // 200, and 1.2 gives 120 x 240.
    struct Row { int32_t w, h; long boxW, boxH; C22Matrix m; int32_t outW, outH; } rows[] = {
        {100, 50, 320, 240, {}, 320, 160},
        {50, 100, 320, 240, {}, 120, 240},
        {400, 300, 640, 480, {}, 640, 480},
        {1000, 300, 640, 480, {}, 640, 192},
        {200, 100, 320, 240, {0, 1, -1, 0}, 120, 240},
    };
    int k = 0;
    for (const Row &r : rows) {
        // A name of its own for each row, because out is not emptied between rows and pictures of
        // the same name would get in each other's way.
        const fs::path picture = templates / ("p" + std::to_string(k) + ".jpg");
        WriteJpeg(picture, r.w, r.h, 0x30A050);
        auto html = Make("~~`image~", "t" + std::to_string(k++) + ".htm");
        html->pictureWidth = r.boxW;
        html->pictureHeight = r.boxH;
        html->orientation = r.m;
        html->SetImageLink(Link(picture));
        ASSERT_EQ(html->WritePicture(), 0);
        CImLink written = Link(out / html->PictureName());
        EXPECT_EQ(written.ImageSize().x, r.outW) << r.w << "x" << r.h;
        EXPECT_EQ(written.ImageSize().y, r.outH) << r.w << "x" << r.h;
    }
}

TEST_F(WebPage, APictureIsWrittenOncePerNameAndAnotherPictureOfThatNameIsNumbered)
{
    // Same file name, different folders and colours: the engine has to tell the two apart by more
    // than the name.
    WriteJpeg(templates / "a" / "sun.jpg", 64, 48, 0xC03020);
    WriteJpeg(templates / "b" / "sun.jpg", 64, 48, 0x2030C0);
    // This file was in the output folder before the export, and old.png below wants the same name.
    WriteText(out / "old.jpg", "kept");
    WriteJpeg(templates / "old.png", 64, 48, 0x20C030);
    // One engine writes all four pages. It has to remember which picture got which name, so that
    // the third slide gets sun.jpg again and not a new number.
    auto html = Make("~~`image~");
    const struct { fs::path picture; const char *name; } slides[] = {
        {templates / "a" / "sun.jpg", "sun.jpg"}, {templates / "b" / "sun.jpg", "sun_2.jpg"},
        {templates / "a" / "sun.jpg", "sun.jpg"}, {templates / "old.png", "old.jpg"}};
    long page = 0;
    for (const auto &s : slides) {
        html->SetImageLink(Link(s.picture));
        std::string name = CHtml::PageFileName("page", ++page);
        ASSERT_EQ(html->WritePage(name.c_str(), page), 0);
        // The template is a lone image placeholder, so the page's whole text is the picture name
        // it refers to.
        EXPECT_EQ(ReadText(out / name), s.name);
    }
    EXPECT_EQ(Listing(out), (std::set<std::string>{"old.jpg", "page0001.htm", "page0002.htm", "page0003.htm",
                                                   "page0004.htm", "sun.jpg", "sun_2.jpg"}));
    EXPECT_EQ(ReadText(out / "old.jpg"), "kept");
    // Each name holds its own picture: the red one first, the blue one numbered.
    for (const auto &[name, red] : {std::pair{"sun.jpg", true}, std::pair{"sun_2.jpg", false}}) {
        CImage *picture = nullptr;
        ASSERT_EQ(Link(out / name).LoadImage(picture), 0);
        // LoadImage hands over a new image, which the caller has to free.
        std::unique_ptr<CImage> hold(picture);
        // Three quarters down is clear of the white band that WriteJpeg puts across the top
        // quarter.
        uint32_t p = picture->At(picture->Width() / 2, picture->Height() * 3 / 4);
        // Red is compared with blue instead of testing exact values, since JPEG compression shifts
        // them a little.
        EXPECT_EQ(((p >> 16) & 0xFF) > (p & 0xFF), red) << name;
    }
}

TEST_F(WebPage, AMissingPictureStopsThePageWithThePictureStep)
{
    auto html = Make("~~`image~");
    html->SetImageLink(Link(templates / "gone.jpg"));
    EXPECT_NE(html->WritePage("page0001.htm", 1), 0);
    EXPECT_EQ(html->FailedStep(), CHtml::EStep::kPicture);
    // The picture comes before the page, so a picture that can't be read leaves no page behind.
    EXPECT_FALSE(fs::exists(out / "page0001.htm"));
    CHtml nothing(CFileSp((templates / "t.htm").string()));
    EXPECT_EQ(nothing.WritePicture(), 1);   // no link, no folder
}

// With no answer to the question (no ask tablet here) an existing page is left as it was.
TEST_F(WebPage, AnExistingPageIsNotReplacedWithoutAYes)
{
    WriteText(out / "page0001.htm", "old 1");
    auto html = Make("new");
    html->SetImageLink(Link(templates / "my summer.tif.bmp"));
    EXPECT_EQ(html->WritePage("page0001.htm", 1), 24);
    EXPECT_EQ(ReadText(out / "page0001.htm"), "old 1");
    // A page that is not replaced counts as a cancel, 24, and not as a failed step.
    EXPECT_EQ(html->FailedStep(), CHtml::EStep::kNone);
    // With the question switched off, the same engine replaces the page at once.
    html->askBeforeOverwriting = 0;
    EXPECT_EQ(html->WritePage("page0001.htm", 1), 0);
    EXPECT_EQ(ReadText(out / "page0001.htm"), "new");
}

TEST_F(WebPage, TheSixReferenceWordsCopyTheirFilesAndPlaceholdersCopyNothing)
{
    // Each file contains its own name, so a copy can be checked by its content. A file really
    // called "`image" exists so that a placeholder wrongly taken for a reference would show up in
    // the listing.
    for (const char *f : {"a.png", "b.png", "c.png", "d.png", "e.png", "sub/f.png", "`image"})
        WriteText(templates / f, f);
    // Both words count in lower case, upper case and with a leading capital, but "sRc" does not. A
    // backslash in a reference is taken as a folder separator.
    auto html = Make("<img src=\"a.png\"><x SRC=\"b.png\"><x Src=\"c.png\"><body background=\"d.png\">"
                     "<x BACKGROUND=\"e.png\"><x Background=\"sub\\f.png\"><img src=\"~~`image~\"><x src=\"`image\">"
                     "<x sRc=\"no.png\"><x src=\"unclosed.png");
    // no.png and unclosed.png don't exist, and a missing reference would give an error, so 0 shows
    // that neither was taken as a reference.
    EXPECT_EQ(html->CopyReferencedFiles(), 0);
    EXPECT_EQ(Listing(out), (std::set<std::string>{"a.png", "b.png", "c.png", "d.png", "e.png", "sub", "sub/f.png"}));
    EXPECT_EQ(ReadText(out / "sub" / "f.png"), "sub/f.png");
}

// References that leave the template's folder are never followed, whatever exists where they point.
TEST_F(WebPage, ReferencesOutsideTheTemplateFolderAreNotCopied)
{
    // The targets outside are real files, so a reference that was followed would succeed and be
    // noticed, not just fail to find anything.
    WriteText(dir / "x.png", "outside");
    WriteText(dir / "y", "outside");
    WriteText(templates / "ok.png", "inside");
    fs::create_directories(templates / "sub");
    // The link's name lies inside the template folder but its target doesn't, so checking the path
    // text alone would let it through.
    fs::create_symlink(dir / "x.png", templates / "link.png");
    auto html = Make("<img src=\"../../x.png\"><img src=\"../x.png\"><img src=\"/etc/passwd\">"
                     "<img src=\"http://example.invalid/a.png\"><img src=\"sub/../../y\"><img src=\"C:\\x.png\">"
                     "<img src=\"\\share\\x.png\"><img src=\"c:x.png\"><img src=\"link.png\"><img src=\"sub/../ok.png\">"
                     "<img src=\"ok.png\">");
    // The whole scratch folder is listed, not just out, so that a copy landing beside the output
    // folder is noticed too.
    const std::set<std::string> parentBefore = Listing(dir);
    // References that lead outside are skipped without an error, unlike a missing file inside the
    // folder.
    EXPECT_EQ(html->CopyReferencedFiles(), 0);
    EXPECT_EQ(Listing(out), (std::set<std::string>{"ok.png"}));
    std::set<std::string> parentAfter = parentBefore;
    parentAfter.insert("out/ok.png");
    EXPECT_EQ(Listing(dir), parentAfter);
}

TEST_F(WebPage, AMissingReferencedFileIsReportedAndReturned)
{
    auto html = Make("<img src=\"missing.png\">");
    EXPECT_EQ(html->CopyReferencedFiles(), kErrFileNotFound);
    bool said = false;
    // The message has to name the file, so the user can tell which reference is broken.
    for (const auto &[kind, text] : CAppl::Said()) said = said || (kind == "notify" && text.find("missing.png") != std::string::npos);
    EXPECT_TRUE(said);
}

TEST_F(WebPage, AnEmptyOrUnreadableTemplateFailsAsTheTemplate)
{
    // An empty template exists but gives 1, like a malformed one, while a missing file gives its
    // own file error. Both are reported as the template step.
    auto empty = Make("", "empty.htm");
    empty->SetImageLink(Link(templates / "my summer.tif.bmp"));
    EXPECT_EQ(empty->WritePage("page0001.htm", 1), 1);
    EXPECT_EQ(empty->FailedStep(), CHtml::EStep::kTemplate);
    // Built by hand, because Make would create the very file that has to be missing.
    CHtml gone(CFileSp((templates / "gone.htm").string()));
    gone.SetOutputFolder(CFileSp(out.string()));
    gone.SetImageLink(Link(templates / "my summer.tif.bmp"));
    EXPECT_EQ(gone.WritePage("page0001.htm", 1), kErrFileNotFound);
    EXPECT_EQ(gone.FailedStep(), CHtml::EStep::kTemplate);
}

} // namespace
