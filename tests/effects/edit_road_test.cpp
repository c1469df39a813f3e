// The element editing road, as a user takes it (docs/dialogs/edit-road.vs): a page stored on the first red
// dot, its text copied, pasted and dragged, a background and then a template with its background picked
// from the palette, and the favourite applied in the animate room to the second slide; the saved show
// carries both pages.
#include "engine/common/CAnimString.h"
#include "engine/common/CStack.h"
#include "engine/common/CTxElem.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"

#include "road_fixture.h"

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Texts(const fs::path &page)
{
    std::vector<std::string> texts;
    CLayoutPage read(0u, 640, 480);
    read.SetQuiet(true);
    if (read.LoadFromFile(CFileSp(page.string()), 1, "", 0.5f, 0, 0)) return {"<unreadable>"};
    for (long i = 0; i < read.ElementCount(); ++i)
        if (auto *t = dynamic_cast<CTxElem *>(read.GetElement(i)); t && t->text && t->text->text)
            texts.push_back(reinterpret_cast<const char *>(t->text->text->Data()));
    return texts;
}

class EditRoad : public RoadFixture {
protected:
    EditRoad() : RoadFixture("edit-road") {}

    // The texts of each slide's page as the saved show names it (through its media folder).
    std::vector<std::vector<std::string>> SlideTexts(const fs::path &show, size_t count)
    {
        std::vector<std::vector<std::string>> all;
        EXPECT_EQ(InitImageLinks(), 0);
        CMemBlock image(CMemPool::Data());
        CStack stack;
        CShowSettings settings;
        CShowSlides slides(CMemPool::Objects(), 0, 8, 1.0f);
        EXPECT_EQ(ReadShowFileImage(CFileSp(show.string()), image), 0);
        EXPECT_EQ(PushShowImage(stack, image), 0);
        EXPECT_EQ(PopShowHeader(stack, settings), 0);
        EXPECT_EQ(PopSlides(stack, slides, -1, nullptr), 0);
        for (size_t i = 0; i < count && i < slides.Count(); ++i) {
            CImLink *link = slides[i]->ImageLink();
            const fs::path leaf = link ? fs::path(link->FileSpec().Text()).filename() : fs::path();
            all.push_back(leaf.extension() == ".shp" ? Texts(dir / "tripMedia" / leaf) : std::vector<std::string>());
        }
        DeleteShowSlides(slides);
        TermImageLinks();
        return all;
    }
    CImage Shot(const char *name)
    {
        CImage shot;
        EXPECT_EQ(LoadPng((dir / name).string(), shot), 0) << name;
        return shot;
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
};

TEST_F(EditRoad, AStoredFavouriteEditedTextAPaletteBackgroundAndTemplateAndTheFavouriteAppliedInTheRoom)
{
    const fs::path show = dir / "trip.sas";
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/tests/vorn_animate_show", {show.string()}, {}), 0) << Err();
    const std::string script = std::string(VORN_SOURCE_DIR) + "/docs/dialogs/edit-road.vs";
    std::vector<std::string> env = Headless(script);
    env.push_back("VORN_DIALOG_REPLIES=" + show.string());
    env.push_back("XDG_DATA_HOME=" + (dir / "data").string());
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/vornstudio", {}, env), 0) << Err();
    const std::string err = Err();
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: ask:"), std::string::npos) << err;
    for (const char *seam : {"CDirectoryPalette", "CTextFxDlg element editing", "CTextFxDlg::FavouriteDotClick",
                             "ApplyFavouritePage"})
        EXPECT_EQ(err.find(std::string("vorn: seam: ") + seam + "\n"), std::string::npos) << seam;

    // The favourite is the user's, with the text as it was stored.
    EXPECT_EQ(Texts(dir / "data" / "vornstudio" / "fav0.shp"), std::vector<std::string>{"Holiday 2024"});
    // The copy stays where the text was; the text itself was dragged down.
    const CImage edited = Shot("edit-text.png");
    EXPECT_GT(TextPixels(edited, CiRect(195, 355, 215, 445)), 30) << "the pasted copy";
    EXPECT_GT(TextPixels(edited, CiRect(290, 395, 310, 490)), 30) << "the dragged text";
    // The open sea under the page once picked (a deep blue where the dawn sky was).
    const uint32_t sea = Shot("after-background.png").At(300, 250);
    EXPECT_GT(sea & 255, ((sea >> 16) & 255) + 40) << std::hex << sea;
    // The template's big title with its dusk picture.
    EXPECT_GT(TextPixels(Shot("after-template.png"), CiRect(235, 310, 265, 490)), 150);

    const auto texts = SlideTexts(show, 2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], (std::vector<std::string>{"Our Summer", "a show of pictures"}));
    EXPECT_EQ(texts[1], std::vector<std::string>{"Holiday 2024"});
}

} // namespace
