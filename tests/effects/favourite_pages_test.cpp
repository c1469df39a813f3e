// Favourite pages on the red dots: storing from the dialog (atomically, the dot marked only after the
// file is in place), merging a full dot, emptying with Option, damaged favourites, the dots at start,
// and applying a favourite straight to slides of every kind.
#include "textfx_fixture.h"

#include "effects/AnimateRoom.h"
#include "effects/CFiveFavs.h"
#include "effects/FavouritePages.h"
#include "kelvo/io/CFile.h"
#include "shell/kit/AppString.h"

#include <cstdlib>
#include <random>

namespace {

namespace fs = std::filesystem;

// Drives favourite pages through both of their routes: a dot pressed in the open text dialog,
// which stores, merges or empties, and a favourite applied directly to slides in the strip. The
// fixture points XDG_DATA_HOME into the test's own folder, so favN.shp files are written and read
// there. Results are checked on three sides: the file on disk, the dot's state with the row's
// current index, and the slide's link or the page's texts. Failures are forced through static
// hooks, which must be cleared again after use.
bool g_failFavourites = false;

// Returns -36 for writes, creates and renames below a vornstudio folder while the switch is on,
// and 0 for everything else. Reads and files elsewhere are thus unaffected, so a failure can only
// come from storing the favourite.
long FailFavouriteWrites(CFile::EOp op, const std::string &path, size_t &)
{
    const bool write = op == CFile::EOp::kWrite || op == CFile::EOp::kCreate || op == CFile::EOp::kRename;
    return g_failFavourites && write && path.find("/vornstudio/") != std::string::npos ? -36 : 0;
}

class Favourites : public TextFxFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the folder and the dialog used below belong to it.
        TextFxFixture::SetUp();
        // An unset variable and an empty one are both kept as an empty string, and TearDown unsets
        // the variable for either.
        keepData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        fs::create_directories(dir / "data" / "vornstudio");
        dots = FavouriteRow(16);
        ASSERT_NE(dots, nullptr);
        dialog->textDots = dots;
        // Every dot starts empty and none is current, so a test that wants a full dot must say so
        // itself.
        for (long i = 0; i < CFiveFavs::kDots; ++i) dots->ShowDot(i, CFiveFavs::kEmpty);
        dots->current = -1;
        CAppl::ClearSaid();
    }
    void TearDown() override
    {
        // The hook and the copy counter are static, so they are cleared here too, in case a failed
        // ASSERT left a test before its own clean-up.
        CFile::SetFaultHook(nullptr);
        g_failFavourites = false;
        CTextFxDlg::copiesBeforeFailure = -1;
        if (keepData.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", keepData.c_str(), 1);
        TextFxFixture::TearDown();
    }
    static CFileSp Fav(long n)
    {
        CFileSp spec;
        EXPECT_EQ(FavouritePages::Spec(n, spec), 0);
        return spec;
    }
    // Presses dot n inside the open dialog, Option held when asked.
    void Dot(long n, bool option = false)
    {
        // Key 18 is what the dialog reads as Option. It is released after the click in either
        // case, so a later press is a plain one.
        if (option) Off().SetKeyHeld(18, true);
        EXPECT_EQ(dialog->FavouriteDotClick(dots->Dot(n), nullptr, C2iVector{1, 1}), 0);
        Off().SetKeyHeld(18, false);
        Beat();
    }
    // A favourite file written with the engine's page save.
    void StoreFavourite(long n, const std::vector<std::string> &texts, uint32_t colour, bool picture)
    {
        WritePage("data/vornstudio/fav" + std::to_string(n) + ".shp", texts, colour, picture);
    }
    static bool Told(long n) { return Count("notify", AppStringCopy(n)) > 0; }
    // Gives the colour without its alpha byte. Zero means the page would not load, has no
    // background picture or could not read it, so a black centre cannot be told from a failure.
    static uint32_t CentrePixel(const CFileSp &spec)
    {
        CLayoutPage page(0u, 640, 480);
        CImage *picture = nullptr;
        if (page.LoadFromFile(spec, 1, "", 0.5f, 0, 0) || page.backgroundId <= 0 || page.ReadBackgroundImage(picture) ||
            !picture)
            return 0;
        const uint32_t at = picture->At(picture->Width() / 2, picture->Height() / 2);
        // ReadBackgroundImage hands the picture over to the caller, which must delete it.
        delete picture;
        return at & 0x00FFFFFFu;
    }
    static uint32_t ColourOf(const CFileSp &spec)
    {
        CLayoutPage page(0u, 640, 480);
        return page.LoadFromFile(spec, 1, "", 0.5f, 0, 0) ? 0 : page.BackgroundColor();
    }
    // Returns the first slot with no link, or -1 when all are filled, so callers check the index
    // before using it.
    long EmptySlot()
    {
        for (long i = 0; i < Strip()->SlotCount(); ++i)
            if (!Slide(i)->ImageLink()) return i;
        return -1;
    }

    CFiveFavs *dots = nullptr;
    std::string keepData;
};

TEST_F(Favourites, TheFavouritesAreTheUsersUnderXdgDataHome)
{
    EXPECT_EQ(std::string(Fav(3).Text()), (dir / "data" / "vornstudio" / "fav3.shp").string());
    CFileSp none;
    // Dots run from 0 to 4, so 5 is the first number with no file.
    EXPECT_NE(FavouritePages::Spec(5, none), 0);
}

TEST_F(Favourites, AnEmptyDotStoresThePageAndAFullOneMergesItBack)
{
    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("favourite text");
    Press(kVkReturn);
    Dot(0);
    EXPECT_EQ(PageTexts(Fav(0)), (std::vector<std::string>{"favourite text"}));
    EXPECT_EQ(dots->DotState(0), CFiveFavs::kMarked);
    EXPECT_EQ(dots->current, 0);
    // The page is written under a ".new" name first, and that file must be gone once the store has
    // finished.
    EXPECT_FALSE(fs::exists(std::string(Fav(0).Text()) + ".new"));

    // Another page, then the favourite merged into it: its text replaces the page's, undoably.
    dots->UnmarkCurrent();
    // The dot is still current from the store; clearing that makes the next press a fresh one on a
    // full dot, which merges.
    dots->current = -1;
    Type("other");
    Press(kVkReturn);
    Dot(0);
    ASSERT_EQ(dots->current, 0);
    std::vector<std::string> shown;
    // Only visible texts are counted, because a text replaced by the merge may stay in the page
    // hidden, for undo.
    for (CElement *e : TextElements())
        if (e->Visible()) shown.push_back(TextOf(e));
    EXPECT_EQ(shown, (std::vector<std::string>{"favourite text"}));
    EXPECT_EQ(UndoRecord()->kind, kUndoPageLoad);
}

TEST_F(Favourites, StoringIntoAFullDotNeedsOptionFirst)
{
    StoreFavourite(1, {"old"}, 0xFF102030u, false);
    // The file was written without the dialog knowing, so the dot is set to full by hand; left
    // empty, the press would store over it.
    dots->ShowDot(1, CFiveFavs::kPlain);
    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("new");
    Press(kVkReturn);
    Dot(1);   // a full dot merges
    EXPECT_EQ(PageTexts(Fav(1)), (std::vector<std::string>{"old"}));
    // Option only changes the dot, to empty and no longer current; the next plain press is what
    // writes.
    Dot(1, true);
    EXPECT_EQ(dots->DotState(1), CFiveFavs::kEmpty);
    EXPECT_EQ(dots->current, -1);
    EXPECT_TRUE(fs::exists(Fav(1).Text())) << "emptying keeps the file until the next store";
    Dot(1);
    EXPECT_EQ(dots->DotState(1), CFiveFavs::kMarked);
    // The first press merged "old" over the typed "new", so "old" is what the page now holds and
    // what this store writes.
    EXPECT_EQ(PageTexts(Fav(1)), (std::vector<std::string>{"old"}));
}

TEST_F(Favourites, AFailedStoreLeavesTheDotUnmarkedAndNoFile)
{
    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("lost");
    Press(kVkReturn);
    struct Case {
        const char *what;
        bool failWrites;
        long copies;
    } cases[] = {{"the file layer fails", true, -1}, {"a text cannot be copied", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CAppl::ClearSaid();
        g_failFavourites = c.failWrites;
        CFile::SetFaultHook(FailFavouriteWrites);
        CTextFxDlg::copiesBeforeFailure = c.copies;
        Dot(2);
        CFile::SetFaultHook(nullptr);
        CTextFxDlg::copiesBeforeFailure = -1;
        // Both failures must look alike: the user is told, the dot stays empty, and neither the
        // favourite nor its ".new" file is left behind.
        EXPECT_TRUE(Told(FavouritePages::kStrNotStored));
        EXPECT_EQ(dots->DotState(2), CFiveFavs::kEmpty);
        EXPECT_EQ(dots->current, -1);
        EXPECT_FALSE(fs::exists(Fav(2).Text()));
        EXPECT_FALSE(fs::exists(std::string(Fav(2).Text()) + ".new"));
    }
}

TEST_F(Favourites, ADamagedFavouriteIsToldOfAndChangesNothing)
{
    StoreFavourite(3, {"a", "b"}, 0xFF102030u, false);
    std::vector<uint8_t> bytes = Bytes(Fav(3));
    // The fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // One file is cut to half its length; the other keeps the full length but holds noise, so its
    // size alone does not give it away.
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)),
        [&] {
            std::vector<uint8_t> noise(bytes.size());
            for (uint8_t &b : noise) b = uint8_t(random());
            return noise;
        }()};
    Current(0);
    ASSERT_EQ(Open(), 0);
    Type("kept");
    Press(kVkReturn);
    for (size_t k = 0; k < damaged.size(); ++k) {
        SCOPED_TRACE(k);
        std::ofstream(Fav(3).Text(), std::ios::binary)
            .write(reinterpret_cast<const char *>(damaged[k].data()), std::streamsize(damaged[k].size()));
        // The dot must count as full in each round, so that the press tries to merge the damaged
        // file instead of storing over it.
        dots->ShowDot(3, CFiveFavs::kPlain);
        CAppl::ClearSaid();
        Dot(3);
        EXPECT_TRUE(Told(FavouritePages::kStrNotMerged));
        EXPECT_EQ(dots->DotState(3), CFiveFavs::kPlain);
        EXPECT_EQ(dots->current, -1);
        // A failed merge may neither add elements nor hide the ones already there, so one visible
        // text remains.
        ASSERT_EQ(TextElements().size(), 1u);
        EXPECT_EQ(TextOf(TextElements()[0]), "kept");
        EXPECT_TRUE(TextElements()[0]->Visible());
    }
}

TEST_F(Favourites, AtStartEveryDotShowsWhetherItsFavouriteIsStored)
{
    StoreFavourite(0, {"x"}, 0xFF000000u, false);
    StoreFavourite(3, {"y"}, 0xFF000000u, false);
    // All dots first claim to be full, so the empty ones among the results can only come from
    // ShowStored finding no file.
    for (long i = 0; i < CFiveFavs::kDots; ++i) dots->ShowDot(i, CFiveFavs::kPlain);
    FavouritePages::ShowStored(dots);
    const int32_t expected[] = {CFiveFavs::kPlain, CFiveFavs::kEmpty, CFiveFavs::kEmpty, CFiveFavs::kPlain,
                                CFiveFavs::kEmpty};
    for (long i = 0; i < CFiveFavs::kDots; ++i) EXPECT_EQ(dots->DotState(i), expected[i]) << i;
}

TEST_F(Favourites, ApplyingAFavouriteBySlideKind)
{
    const uint32_t kFavColour = 0xFF306090u;
    struct Case {
        const char *kind;
        std::vector<std::string> favourite;
        bool favouritePicture;
        std::vector<std::string> texts;   // of the slide's page afterwards
        uint32_t centre;                  // the background's centre pixel (0: none checked)
    } cases[] = {
        {"movie", {"fav"}, false, {}, 0},
        {"page", {"fav one", "fav two"}, false, {"fav one", "fav two"}, 0},
        {"page", {}, true, {"page text"}, 0x808080},
        {"picture", {"fav"}, false, {"fav"}, 0xC02010},
        {"picture", {"fav"}, true, {"fav"}, 0x808080},
        {"empty", {"fav"}, false, {"fav"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " with " << c.favourite.size() << " texts"
                                        << (c.favouritePicture ? " and a picture" : ""));
        // Favourite 4 is rewritten in each round, so nothing carries over from the case before.
        StoreFavourite(4, c.favourite, kFavColour, c.favouritePicture);
        CAppl::ClearSaid();
        const std::string kind = c.kind;
        long index = 0;
        if (kind == "movie") {
            const auto path = dir / "clip.avi";
            webtest::WriteText(path, "RIFF");
            ASSERT_EQ(GetImLinkMgr()->AcquireOne(Slide(0)->link, CFileSp(path.string())), 0);
        } else if (kind == "page") {
            PageSlide(0, "slide.shp", {"page text"});
        } else if (kind == "picture") {
            PictureSlide(0, 320, 240, 0xC02010u);
        } else {
            index = EmptySlot();
            ASSERT_GE(index, 0);
        }
        CSeqElement *slide = Slide(index);
        CImLink *before = slide->ImageLink();
        // Counted after the slide is prepared and before applying, so the difference is due to the
        // apply alone.
        const long slots = Strip()->SlotCount();
        EXPECT_EQ(ApplyFavouritePage(slide, 4), 0);
        if (kind == "movie") {
            EXPECT_TRUE(Told(FavouritePages::kStrMovieSlide));
            EXPECT_EQ(slide->ImageLink(), before);
            // A movie slide is refused with a notice and gets no page, so the page checks below do
            // not apply to it.
            continue;
        }
        ASSERT_NE(slide->ImageLink(), nullptr);
        const CFileSp page = slide->ImageLink()->FileSpec();
        EXPECT_EQ(PageTexts(page), c.texts);
        EXPECT_EQ(ColourOf(page) & 0x00FFFFFFu, kFavColour & 0x00FFFFFFu);
        if (c.centre) {
            // Only red is compared: 0xC02010 gives 192 and 0x808080 gives 128. A tolerance of 12
            // allows for small changes in the stored picture and still tells the two apart.
            EXPECT_NEAR(double(CentrePixel(page) >> 16), double(c.centre >> 16), 12.0);
        }
        if (kind == "page") {
            EXPECT_EQ(slide->ImageLink(), before) << "a page slide keeps its link";
        }
        // Filling an empty slot adds a new empty one at the end, so the strip still offers a free
        // place; other kinds leave the count alone.
        EXPECT_EQ(Strip()->SlotCount(), slots + (kind == "empty" ? 1 : 0));
        if (kind == "empty") {
            EXPECT_EQ(Slide(Strip()->SlotCount() - 1)->ImageLink(), nullptr);
        }
        // A second apply to the same slide replaces the text it was given.
        if (kind == "picture" && !c.favouritePicture) {
            // The first apply turned the picture slide into a page, so this one goes by the rule
            // for pages and must not add "second" beside "fav".
            StoreFavourite(4, {"second"}, kFavColour, false);
            EXPECT_EQ(ApplyFavouritePage(slide, 4), 0);
            EXPECT_EQ(PageTexts(slide->ImageLink()->FileSpec()), (std::vector<std::string>{"second"}));
        }
    }
}

TEST_F(Favourites, AnUnreadableFavouriteChangesNoSlideAndAppendsNoSlot)
{
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // the favourite is read.
    std::ofstream(Fav(2).Text(), std::ios::binary) << "not a page at all";
    PictureSlide(0, 64, 48, 0x2040C0u);
    const long index = EmptySlot();
    ASSERT_GT(index, 0);
    CImLink *picture = Slide(0)->ImageLink();
    const long slots = Strip()->SlotCount();
    // The call returns 0 even though nothing was applied, so only the links and the slot count
    // show that the slides were left alone.
    EXPECT_EQ(ApplyFavouritePage(Slide(0), 2), 0);
    EXPECT_EQ(ApplyFavouritePage(Slide(index), 2), 0);
    EXPECT_EQ(Slide(0)->ImageLink(), picture);
    EXPECT_EQ(Slide(index)->ImageLink(), nullptr);
    EXPECT_EQ(Strip()->SlotCount(), slots);
}

} // namespace

namespace {

TEST_F(Favourites, ARedDotInTheRoomAppliesItsFavouriteToTheSelectedSlidesOnly)
{
    StoreFavourite(1, {"from the dot"}, 0xFF102030u, false);
    FavouritePages::ShowStored(dots);
    PictureSlide(0, 64, 48, 0xC02010u, "a.jpg");
    PictureSlide(1, 64, 48, 0x2040C0u, "b.jpg");
    // The current slide and the selected one differ on purpose: slide 0 is current, slide 1
    // selected, and only the selection may decide.
    Current(0);
    Slide(0)->selectionState = CSeqElement::kNotSelected;
    Slide(1)->selectionState = CSeqElement::kSelected;
    CImLink *first = Slide(0)->ImageLink(), *second = Slide(1)->ImageLink();
    // The dialog's own click handler is taken off, so the press belongs to the room.
    dots->overrideHandler = nullptr;
    const CiRect r = dots->Dot(1)->LocalToKelvoDesktop(dots->Dot(1)->LocalLocation());
    CPlatformEvent event;
    // The event carries the dot's centre in desktop coordinates, while the press also gets a point
    // local to the dot; both must lie on the same dot.
    event.where = C2iVector{(r.left + r.right) / 2, (r.top + r.bottom) / 2};

    Off().SetKeyHeld(18, true);
    FavouriteDotPress(dots->Dot(1), nullptr, C2iVector{2, 2}, event);
    Off().SetKeyHeld(18, false);
    EXPECT_EQ(Slide(1)->ImageLink(), second) << "nothing with Option held";

    FavouriteDotPress(dots->Dot(1), nullptr, C2iVector{2, 2}, event);
    // Links are compared by pointer: the unselected slide keeps its own, and the picture slide
    // gets a new link to the page made for it.
    EXPECT_EQ(Slide(0)->ImageLink(), first);
    ASSERT_NE(Slide(1)->ImageLink(), second);
    EXPECT_EQ(PageTexts(Slide(1)->ImageLink()->FileSpec()), std::vector<std::string>{"from the dot"});
}

} // namespace
