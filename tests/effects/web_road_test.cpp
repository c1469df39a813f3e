// The web export's road, as a user takes it: the program itself opens a show written by the engine's
// save, goes to the out room and exports through the dialog (docs/web/road.vs); headless Chromium then
// opens the pages.
#include "web_fixture.h"
#include "web_show.h"

#include <regex>

using namespace webtest;

namespace {

// Pictures, show file, exported pages and screenshots share one scratch folder, which TearDown
// removes whole. SetUp makes "out" beforehand because the run is handed that folder's path.
class WebRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = ScratchFolder("road");
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// The scenes' sun, in every picture.
constexpr uint32_t kSun = 0xFFDB73;

TEST_F(WebRoad, ThePagesWrittenThroughTheDialogOpenInABrowser)
{
    // Three pictures in slots 0, 2 and 4; one name has a blank in it.
    std::vector<std::string> slots;
    const struct { const char *name; uint32_t tint; int32_t w, h; } scenes[] = {
        {"summer lake.jpg", 0xF2C14E, 1024, 768}, {"hills.jpg", 0xE56B6F, 960, 640}, {"morning.jpg", 0x6FA8DC, 800, 600}};
    int seed = 0;
    for (const auto &s : scenes) {
        const fs::path p = dir / "pictures" / s.name;
        fs::create_directories(p.parent_path());
        // The seed moves the sun as well as the hills: its centre lies at 0.25, 0.45 and 0.65 of
        // the width for seeds 0, 1 and 2.
        ASSERT_EQ(webshow::SaveJpeg(webshow::Scene(s.w, s.h, s.tint, seed++), p.string()), 0);
        // An empty entry goes in before each picture but the first, so the list has five entries
        // and none trails. The empty slots must yield no page: three are expected, not five.
        if (!slots.empty()) slots.push_back("");
        slots.push_back(p.string());
    }
    const fs::path show = dir / "trip.shw";
    ASSERT_EQ(webshow::WriteShow(show.string(), slots), 0);

    const std::string script = std::string(VORN_SOURCE_DIR) + "/docs/web/road.vs";
    ASSERT_EQ(RunStudio(dir, script, show.string() + ";" + (dir / "out").string()), 0) << ReadText(dir / "stderr.txt");
    const std::string err = ReadText(dir / "stderr.txt");
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(dir / "web-export.png"));

    // A sorted set, so the browser loop below meets the pages in number order, which its counter n
    // relies on.
    const std::set<std::string> pages = {"page0001.htm", "page0002.htm", "page0003.htm"};
    std::set<std::string> expected = pages;
    for (const char *f : {"summer_lake.jpg", "hills.jpg", "morning.jpg", "gallery-files", "gallery-files/tile.png",
                          "gallery-files/mark.png"})
        expected.insert(f);
    // The whole listing is compared, so a stray file fails as surely as a missing one. The blank
    // in "summer lake.jpg" must have become an underscore.
    EXPECT_EQ(Listing(dir / "out"), expected);
    // The large pictures, fitted into 640 x 480.
    CImLink lake;
    lake.SetFileSpec(CFileSp((dir / "out" / "summer_lake.jpg").string()));
    // 1024 x 768 shrinks by 0.625, which meets both limits exactly: 640 and 480.
    EXPECT_EQ(lake.ImageSize().x, 640);
    EXPECT_EQ(lake.ImageSize().y, 480);
    EXPECT_NE(ReadText(dir / "out" / "page0001.htm").find("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"),
              std::string::npos);

    // The checks above need no browser and have already run by this point.
    WEB_REQUIRE_CHROMIUM();
    const std::regex pageLink("href=\"(page[0-9]{4}\\.htm)\"");
    int n = 0;
    for (const std::string &page : pages) {
        ++n;
        const std::string dom = DumpDom(dir / "out" / page);
        ASSERT_FALSE(dom.empty()) << page;
        EXPECT_EQ(dom.find("<script"), std::string::npos) << page;
        // A serialised DOM escapes only the angle brackets and ampersands in text, so the quote
        // stands plain here, while the file itself holds &quot;.
        EXPECT_NE(dom.find("\"&gt;&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << page;
        EXPECT_NE(dom.find("https://example.invalid/trip?a=1&amp;b=2"), std::string::npos) << page;
        std::set<std::string> linked;
        for (std::sregex_iterator it(dom.begin(), dom.end(), pageLink), end; it != end; ++it) linked.insert((*it)[1]);
        std::set<std::string> neighbours;
        // Page 2 must link to pages 1 and 3, and the end pages to one neighbour each. Repeated
        // links collapse in the set.
        if (n > 1) neighbours.insert("page000" + std::to_string(n - 1) + ".htm");
        if (n < 3) neighbours.insert("page000" + std::to_string(n + 1) + ".htm");
        EXPECT_EQ(linked, neighbours) << page;
        CImage shot;
        ASSERT_EQ(Screenshot(dir / "out" / page, dir / ("shot" + std::to_string(n) + ".png"), shot), 0) << page;
        // kSun is Scene's 1.0, 0.86, 0.45 as bytes: 255, 219, 115. At 480 pixels high the disc has
        // a radius of about 43, some 5800 pixels, so 2000 leaves room for JPEG loss.
        EXPECT_GT(CountColour(shot, kSun, 24), 2000) << page << ": its picture did not load";
    }
}

} // namespace
