// Resource files: loading, lookups by name and path, and refusal of damaged files.
#include "UiFixtures.h"

#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CHoCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CImResRef.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CMapElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"

#include "kelvo/core/ResultCodes.h"

#include <memory>

namespace {

// Writes JSON resource files and two small PNGs to a scratch folder, opens the JSON as a
// CResourceEnv and checks what can be built from it. The document below feeds three tests: strings
// and images, a canvas tree with deferred children, and single elements made by name. The last
// test opens broken documents and expects an environment that exists but is invalid, with error
// 13. A name not found in a good file gives 14 instead, returned, held by the object or left in
// err_ when a factory returns null.
const char *kGood = R"({
  "format": "vorn-resources", "version": 1,
  "stringSets": { "applstrings": ["", "initializing the application room system..", "Do you really want to quit?"],
                  "Ask Strings": ["zero", "caf\u00e9 \u20ac"] },
  "images": { "6025": "frame.png" },
  "styles": { "menu": { "size": 14, "colour": [255, 0, 0, 255] } },
  "elements": {
    "in pebble": { "kind": "image", "rect": [0, 0, 10, 10], "images": [6025, "dot.png"], "alpha": true },
    "menuTopText": { "kind": "text", "style": "menu", "origin": [4, 12], "align": "left", "text": "Title" },
    "animate element": { "kind": "container", "rect": [0, 0, 20, 30] }
  },
  "canvases": {
    "ornashow": { "kind": "canvas", "rect": [0, 0, 480, 640], "fill": [255, 10, 20, 30], "children": [
      { "kind": "map", "name": "map room", "rect": [0, 0, 480, 640], "userData": [0, 0, 0, 2],
        "lists": { "_strings": ["first", "second"] },
        "children": [
          { "kind": "container", "name": "in room", "rect": [0, 0, 480, 640], "children": [
            { "kind": "container", "name": "pebbles", "rect": [10, 10, 100, 100], "children": [
              { "kind": "image", "name": "in pebbles", "rect": [0, 0, 10, 10], "images": [6025] } ] } ] },
          { "kind": "container", "name": "seq room", "rect": [0, 0, 480, 640] } ] },
      { "kind": "container", "name": "ask tablet", "rect": [100, 100, 200, 300], "visible": false,
        "deferChildren": true, "children": [
          { "kind": "text", "name": "ask tablet text", "rect": [0, 0, 20, 200], "text": "?" } ] } ] }
  }
})";

class ResourceEnvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = uitest::ScratchDir("res");
        // The pictures must be there before a file is opened, since a missing one makes the whole
        // environment invalid.
        uitest::WritePng(dir / "frame.png", 4, 3, 0xFF3F3F3F);
        uitest::WritePng(dir / "dot.png", 2, 2, 0x80FF0000);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A bad file still yields an object, never null; callers have to ask IsValid or Error. The
    // JSON goes into the same folder as the pictures, which it names without a path.
    std::unique_ptr<CResourceEnv> Open(const std::string &json, const std::string &file = "app.json")
    {
        uitest::WriteText(dir / file, json);
        return std::make_unique<CResourceEnv>((dir / file).string());
    }
    std::filesystem::path dir;
};

TEST_F(ResourceEnvTest, LoadsStringSetsImagesAndConvertsTexts)
{
    auto env = Open(kGood);
    ASSERT_TRUE(env->IsValid()) << env->Problem();
    EXPECT_EQ(env->Error(), 0);

    CIxText strings(env.get(), "applstrings", -1);
    ASSERT_TRUE(strings.IsValid());
    // The empty first string counts, so "Do you really want to quit?" is number 2 and number 3 is
    // already past the end. Past either end the text is empty, not null.
    EXPECT_EQ(strings.Count(), 3);
    EXPECT_STREQ(strings.Text(2), "Do you really want to quit?");
    EXPECT_STREQ(strings.Text(3), "");
    EXPECT_STREQ(strings.Text(-1), "");
    // UTF-8 in the file, Windows-1252 bytes in memory.
    CIxText ask(env.get(), "Ask Strings");
    // U+00E9 becomes the single byte E9 and U+20AC becomes 80, so each takes one byte in memory.
    EXPECT_STREQ(ask.Text(1), "caf\xE9 \x80");
    EXPECT_FALSE(CIxText(env.get(), "no such set").IsValid());

    CImResRef frame(env.get(), 6025);
    ASSERT_EQ(frame.Error(), 0);
    EXPECT_EQ(frame.Image()->Width(), 4);
    EXPECT_EQ(frame.Image()->Height(), 3);
    EXPECT_EQ(frame.Image()->At(0, 0), 0xFF3F3F3Fu);
    EXPECT_EQ(CImResRef(env.get(), 9030).Error(), 14);
    // The image number exists, but with 3 as the further argument the lookup fails just as for an
    // unknown number.
    EXPECT_EQ(CImResRef(env.get(), 6025, 3).Error(), 14);
}

TEST_F(ResourceEnvTest, CanvasTreeFindsPathsAndBuildsDeferredChildren)
{
    auto env = Open(kGood);
    ASSERT_TRUE(env->IsValid()) << env->Problem();
    // Declared after env and so destroyed before it, which keeps the environment alive as long as
    // the tree built from it.
    std::unique_ptr<CHoCanvas> canvas(CHoCanvas::CreateFromRes(env.get(), "ornashow"));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->Destination(), CiRect(0, 0, 480, 640));
    CElement *root = canvas->RootElement();
    ASSERT_NE(root->Descendency(), nullptr);

    CElement *map = root->Descendency()->FindByName("map room");
    ASSERT_NE(map, nullptr);
    // The cast shows that "kind": "map" made the derived class and not a plain container.
    EXPECT_NE(dynamic_cast<CMapElement *>(map), nullptr);
    // Slot 3 is the fourth number of "userData": [0, 0, 0, 2].
    EXPECT_EQ(map->UserData(3), 2);
    EXPECT_STREQ(map->ListText("_strings", 1), "second");
    EXPECT_STREQ(map->ListText("_strings", 2), "");
    // A missing list gives null, while a missing entry in a list that exists gives an empty
    // string; callers must keep the two apart.
    EXPECT_EQ(map->ListText("_paths", 0), nullptr);

    // The path starts at "pebbles", which sits under "in room", so its first name is searched for
    // below the direct children too.
    CElement *pebble = map->FindByPathName("pebbles|in pebbles");
    ASSERT_NE(pebble, nullptr);
    EXPECT_EQ(pebble->Identity(), uint32_t(CImElement::kIdentity));
    // Every part has to match: here the last name is unknown, on the next line the first.
    EXPECT_EQ(map->FindByPathName("pebbles|no such"), nullptr);
    EXPECT_EQ(map->FindByPathName("nothing|in pebbles"), nullptr);

    CResourceEnv *from = nullptr;
    EXPECT_EQ(pebble->LastSetupResEnv(from), 0);
    EXPECT_EQ(from, env.get());
    // An element made by hand was never set up from a resource file, so there is no environment to
    // report and the result is 13.
    EXPECT_EQ(CElement("loose").LastSetupResEnv(from), 13);

    CElement *tablet = root->Descendency()->FindByName("ask tablet");
    ASSERT_NE(tablet, nullptr);
    // "deferChildren" leaves the tablet without a child list until ConstructDescendents is called.
    EXPECT_EQ(tablet->Descendency(), nullptr);
    EXPECT_EQ(tablet->ConstructDescendents(1, 1), 0);
    ASSERT_NE(tablet->Descendency(), nullptr);
    auto *text = dynamic_cast<CTxElement *>(tablet->FindByPathName("ask tablet text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TxText(), "?");
    // Rebuilt after the children were destroyed, as palette panes are on every open.
    tablet->DestroyDescendents();
    // Destroying the children brings back the null list of the deferred state, not an empty one.
    EXPECT_EQ(tablet->Descendency(), nullptr);
    EXPECT_EQ(tablet->ConstructDescendents(0, 1), 0);
    // One child, not two: the second build starts from nothing and does not add to the first.
    EXPECT_EQ(tablet->Descendency()->Count(), 1);

    EXPECT_EQ(CHoCanvas::CreateFromRes(env.get(), "splash screen"), nullptr);
    EXPECT_EQ(err_, 14);
}

TEST_F(ResourceEnvTest, NamedResourceElements)
{
    auto env = Open(kGood);
    ASSERT_TRUE(env->IsValid()) << env->Problem();
    std::unique_ptr<CImElement> im(CImElement::CreateFromRes("in pebble", env.get()));
    ASSERT_TRUE(im);
    // The list mixes a numbered image, 6025, with a file named directly, "dot.png"; both count.
    EXPECT_EQ(im->ImageCount(), 2);
    EXPECT_TRUE(im->Image()->usesAlpha);
    // Picks image 1 of the list, dot.png, which is 2 wide where frame.png is 4. Index 2 is past
    // the end of the two and gives 14.
    EXPECT_EQ(im->SetImage(1, 0, 1, 1, 1), 0);
    EXPECT_EQ(im->Image()->Width(), 2);
    EXPECT_EQ(im->SetImage(2, 0, 1, 1, 1), 14);

    std::unique_ptr<CCoElement> co(CCoElement::CreateFromRes("animate element", env.get()));
    ASSERT_TRUE(co);
    EXPECT_EQ(co->Location(), CiRect(0, 0, 20, 30));
    // Wrong kind or missing name: null and 14.
    EXPECT_EQ(CImElement::CreateFromRes("animate element", env.get()), nullptr);
    EXPECT_EQ(err_, 14);
    EXPECT_EQ(CCoElement::CreateFromRes("missing", env.get()), nullptr);
    EXPECT_EQ(err_, 14);

    CTxElement tx("t", CiRect(0, 0, 10, 10));
    // Fills an element that already exists, so failure comes back as a return value and not as a
    // null pointer.
    ASSERT_EQ(tx.SetupFromRes("menuTopText", env.get()), 0);
    EXPECT_EQ(tx.TxText(), "Title");
    EXPECT_FLOAT_EQ(tx.TxStyle()->Size(), 14.0f);
    // Colours are listed alpha first: [255, 0, 0, 255] is opaque blue, 0xFF0000FF.
    EXPECT_EQ(tx.TxStyle()->colour.Word(), 0xFF0000FFu);
    // Text origins are x before y, so [4, 12] gives x 4, unlike rectangles, which begin with the
    // top.
    EXPECT_FLOAT_EQ(tx.TxOrigin().x, 4.0f);
    EXPECT_EQ(tx.SetupFromRes("nope", env.get()), 14);
}

TEST_F(ResourceEnvTest, DamagedFilesAreRefusedWhole)
{
    std::string good = kGood;
    struct Case {
        const char *what;
        std::string json;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not an object", "[1, 2]"},
        {"wrong format", R"({"format": "other", "version": 1})"},
        {"future version", R"({"format": "vorn-resources", "version": 2})"},
        {"string set of numbers", R"({"format": "vorn-resources", "version": 1, "stringSets": {"a": [1]}})"},
        {"rect of texts", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "plain",
            "rect": ["a", 0, 1, 1]}}})"},
        {"rect too short", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "plain",
            "rect": [0, 0]}}})"},
        {"unknown kind", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "button"}}})"},
        {"unknown field", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "plain",
            "colour": 1}}})"},
        {"children not a list", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "plain",
            "children": {}}}})"},
        {"missing image file", R"({"format": "vorn-resources", "version": 1, "images": {"1009": "gone.png"}})"},
        {"element image missing", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "image",
            "images": ["gone.png"]}}})"},
        {"unknown image number", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "image",
            "images": [42]}}})"},
        {"image outside the folder", R"({"format": "vorn-resources", "version": 1, "images": {"1": "../x.png"}})"},
        {"not a PNG", R"({"format": "vorn-resources", "version": 1, "images": {"1": "app.json"}})"},
        {"bad image number", R"({"format": "vorn-resources", "version": 1, "images": {"x1": "frame.png"}})"},
        {"outside Windows-1252", R"({"format": "vorn-resources", "version": 1, "stringSets": {"a": ["\u4e2d"]}})"},
        {"opacity above 1", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "image",
            "opacity": 2}}})"},
        {"colour byte too big", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "container",
            "fill": [255, 0, 0, 256]}}})"},
        {"canvas among elements", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "canvas"}}})"},
        {"unknown style", R"({"format": "vorn-resources", "version": 1, "elements": {"e": {"kind": "text",
            "style": "nope"}}})"},
    };
    for (const Case &c : cases) {
        // Each case overwrites the same bad.json and opens it anew.
        auto env = Open(c.json, "bad.json");
        EXPECT_FALSE(env->IsValid()) << c.what;
        EXPECT_EQ(env->Error(), 13) << c.what;
        // "a" and "e" are the names the cases use, so this shows that nothing can be fetched from
        // a refused file, even where the named item is the one at fault.
        EXPECT_FALSE(CIxText(env.get(), "a").IsValid()) << c.what;
        EXPECT_EQ(CCoElement::CreateFromRes("e", env.get()), nullptr) << c.what;
        // 13 and not 14: the environment itself is bad, so the name is not simply missing.
        EXPECT_EQ(err_, 13) << c.what;
    }
    CResourceEnv missing((dir / "absent.json").string());
    EXPECT_EQ(missing.Error(), 13);

    // Deep nesting is refused rather than recursed into without end.
    std::string deep = R"({"format": "vorn-resources", "version": 1, "elements": {"e": )";
    // Each round opens an object and a list, and the second loop closes them in turn. The text is
    // therefore well-formed JSON, and its 100 levels are the reason it is refused.
    for (int i = 0; i < 100; ++i) deep += R"({"kind": "plain", "children": [)";
    deep += R"({"kind": "plain"})";
    for (int i = 0; i < 100; ++i) deep += "]}";
    deep += "}}";
    EXPECT_EQ(Open(deep, "deep.json")->Error(), 13);
}

}  // namespace
