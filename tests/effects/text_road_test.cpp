// The text effects road, as a user takes it (docs/dialogs/text-road.vs): the program opens a show, the
// animate room's "realtime text" opens the dialog over the first slide, typing makes the text, the style
// menus and the colour picker restyle it and undo takes the colour back, Done makes the slide a page, P
// plays it, and the saved show carries the page, which the player shows too.
#include "engine/common/CStack.h"
#include "engine/common/CTxElem.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CTextInfo.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"

#include "road_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TextRoad : public RoadFixture {
protected:
    TextRoad() : RoadFixture("text-road") {}

    // The texts of the first slide's page as the saved show names it (through its media folder), and
    // their styles when asked.
    std::vector<std::string> FirstSlideTexts(const fs::path &show, std::vector<CTextInfo> *styles = nullptr)
    {
        std::vector<std::string> texts;
        EXPECT_EQ(InitImageLinks(), 0);
        CMemBlock image(CMemPool::Data());
        CStack stack;
        CShowSettings settings;
        CShowSlides slides(CMemPool::Objects(), 0, 8, 1.0f);
        EXPECT_EQ(ReadShowFileImage(CFileSp(show.string()), image), 0);
        EXPECT_EQ(PushShowImage(stack, image), 0);
        EXPECT_EQ(PopShowHeader(stack, settings), 0);
        EXPECT_EQ(PopSlides(stack, slides, -1, nullptr), 0);
        CImLink *link = slides.Count() ? slides[0]->ImageLink() : nullptr;
        if (link) {
            // The page lies in the media folder by its leaf.
            const fs::path leaf = fs::path(link->FileSpec().Text()).filename();
            CLayoutPage page(0u, 640, 480);
            page.SetQuiet(true);
            const fs::path stored = dir / "tripMedia" / leaf;
            if (page.LoadFromFile(CFileSp(stored.string()), 1, "", 0.5f, 0, 0) == 0)
                for (long i = 0; i < page.ElementCount(); ++i)
                    if (auto *t = dynamic_cast<CTxElem *>(page.GetElement(i)); t && t->text && t->text->text) {
                        texts.push_back(reinterpret_cast<const char *>(t->text->text->Data()));
                        if (styles && t->text->style) styles->push_back(*t->text->style);
                    }
        }
        DeleteShowSlides(slides);
        TermImageLinks();
        return texts;
    }
    // Near-white pixels inside the rectangle (top, left, bottom, right) of a shot.
    static int TextPixels(const CImage &shot, CiRect r)
    {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint32_t p = shot.At(x, y);
                n += ((p >> 16) & 255) > 225 && ((p >> 8) & 255) > 225 && (p & 255) > 225;
            }
        return n;
    }
    // Pixels inside the rectangle whose colour passes the test.
    template <class Test>
    static int Count(const CImage &shot, CiRect r, Test test)
    {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint32_t p = shot.At(x, y);
                n += test(int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255));
            }
        return n;
    }
    // The longest run of near-white pixels in one row of the rectangle: an outline's edge, not glyphs.
    static int LongestWhiteRow(const CImage &shot, CiRect r)
    {
        int best = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            int run = 0;
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint32_t p = shot.At(x, y);
                const bool white = ((p >> 16) & 255) > 225 && ((p >> 8) & 255) > 225 && (p & 255) > 225;
                run = white ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }
    static bool Cyan(int r, int g, int b) { return r < 120 && g > 170 && b > 170; }
    CImage Shot(const char *name)
    {
        CImage shot;
        EXPECT_EQ(LoadPng((dir / name).string(), shot), 0) << name;
        return shot;
    }
};

TEST_F(TextRoad, TypedTextBecomesAPageThatPlaysInBothPrograms)
{
    const fs::path show = dir / "trip.sas";
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/tests/vorn_animate_show", {show.string()}, {}), 0) << Err();
    EXPECT_TRUE(FirstSlideTexts(show).empty()) << "a picture slide to begin with";

    const std::string script = std::string(VORN_SOURCE_DIR) + "/docs/dialogs/text-road.vs";
    std::vector<std::string> env = Headless(script);
    env.push_back("VORN_DIALOG_REPLIES=" + show.string());
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/vornstudio", {}, env), 0) << Err();
    const std::string err = Err();
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: ask:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: seam: CTextFxDlg\n"), std::string::npos) << "the button opens the dialog";

    // While typing the text stands in the central page (over its dawn sky) and in the editor under it.
    const CiRect textArea(190, 300, 225, 500);
    const CImage typing = Shot("text-effects.png");
    EXPECT_GT(TextPixels(typing, textArea), 40);

    // The style menus: the font list open beside its button, the size preset's outline previewed round the
    // text, the colour picker's colour on the text while it is held, and undo taking it back.
    const CImage list = Shot("font-list.png");
    EXPECT_GT(Count(list, CiRect(115, 610, 250, 790), [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; }),
              Count(typing, CiRect(115, 610, 250, 790), [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; }) + 2000)
        << "the list's rows cover the panel";
    const CiRect around(185, 300, 230, 500);
    EXPECT_GT(LongestWhiteRow(Shot("text-size-menu.png"), around), 100) << "the preview outline";
    EXPECT_LT(LongestWhiteRow(typing, around), 60);
    EXPECT_GT(Count(Shot("colour-picker.png"), textArea, Cyan), 40);
    EXPECT_GT(Count(Shot("coloured.png"), textArea, Cyan), 40);
    const CImage undone = Shot("undone.png");
    EXPECT_EQ(Count(undone, textArea, Cyan), 0) << "undo swaps the colour back";
    EXPECT_GT(TextPixels(undone, textArea), 40);

    EXPECT_GT(TextPixels(Shot("after-done.png"), textArea), 40) << "the committed page in the panel";
    // Playing: the page fills the presentation area, the text across its top.
    const CImage playing = Shot("playing.png");
    EXPECT_GT(TextPixels(playing, CiRect(100, 260, 160, 540)), 200);
    EXPECT_EQ(TextPixels(playing, CiRect(380, 260, 440, 540)), 0) << "the hill has no text";

    std::vector<CTextInfo> styles;
    EXPECT_EQ(FirstSlideTexts(show, &styles), std::vector<std::string>{"Holiday 2024"});
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].size, 48);
    EXPECT_EQ(styles[0].alignment, 2);
    EXPECT_GT(styles[0].letterSpacing, 1.1f);
    EXPECT_LT(styles[0].letterSpacing, 1.5f);
    EXPECT_FALSE(Cyan(int((styles[0].colour >> 16) & 255), int((styles[0].colour >> 8) & 255), int(styles[0].colour & 255)))
        << "the page keeps the colour undo gave back";

    // The player plays the saved show with its page.
    const fs::path play = dir / "play.vs";
    std::ofstream(play) << "wait 700\nshot player.png\nquit\n";
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/vornplayer", {show.string()}, Headless(play.string())), 0) << Err();
    EXPECT_GT(TextPixels(Shot("player.png"), CiRect(100, 260, 160, 540)), 200);
}

} // namespace
