// The template walk: which names are templates, regular files only, sub-folders, no links followed.
#include "web_fixture.h"

#include "effects/CHtmlWalk.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"

using namespace webtest;

namespace {

class WebWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The system is shut down before the offscreen backend starts, so each test begins with a
        // new backend; the Esc test sets key state on it.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        dir = ScratchFolder("walk");
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        KelvoSysTerminate_(0);
    }
    // Paths are made relative to the scratch folder, so the expected lists hold wherever that
    // folder lies. The walk's own order is kept.
    std::vector<std::string> Found(const CHtmlWalk &walk)
    {
        std::vector<std::string> names;
        for (long i = 0; i < walk.Count(); ++i) names.push_back(fs::relative(walk.Template(i)->Text(), dir).string());
        return names;
    }
    fs::path dir;
};

TEST_F(WebWalk, TemplateNames)
{
    // The last extension decides, and it must be wholly lower or wholly upper case: "x.y.htm"
    // passes, "page.Htm" does not.
    struct Row { const char *name; bool is; } rows[] = {
        {"a.htm", true}, {"B.HTM", true}, {"x.y.htm", true}, {"page.Htm", false}, {"a.htmx", false},
        {"a.html", false}, {"a.ht", false}, {"htm", false}, {"a.b.htm", true},
    };
    for (const Row &r : rows) EXPECT_EQ(CHtmlWalk::IsTemplateName(r.name), r.is) << r.name;
}

TEST_F(WebWalk, ListsRegularTemplateFilesSortedAndDepthFirst)
{
    // "b.htm" and "B.HTM" are two files only where the file system tells case apart.
    for (const char *f : {"b.htm", "B.HTM", "page.Htm", "a.htmx", "sub/inner.htm", "sub/deeper/z.htm", "zz.htm"})
        WriteText(dir / f, "x");
    fs::create_directories(dir / "x.htm");
    WriteText(dir / "x.htm" / "in.htm", "x");
    // Both link targets are listed under their own paths, so a link that was followed would show
    // up as an extra entry.
    fs::create_symlink(dir / "b.htm", dir / "link.htm");
    fs::create_directory_symlink(dir / "sub", dir / "linked");
    // The current folder belongs to the whole process, so the walk must leave it as it found it.
    const fs::path before = fs::current_path();
    CHtmlWalk walk;
    ASSERT_TRUE(walk.IsValid());
    EXPECT_EQ(walk.Walk(CFileSp(dir.string())), 0);
    EXPECT_EQ(fs::current_path(), before);
    // A folder named like a template is no template, but its templates are.
    EXPECT_EQ(Found(walk), (std::vector<std::string>{"B.HTM", "b.htm", "sub/deeper/z.htm", "sub/inner.htm",
                                                     "x.htm/in.htm", "zz.htm"}));
}

TEST_F(WebWalk, AMissingFolderFindsNothingAndEscStopsTheWalk)
{
    CHtmlWalk walk;
    EXPECT_EQ(walk.Walk(CFileSp((dir / "none").string())), 0);
    EXPECT_EQ(walk.Count(), 0);
    WriteText(dir / "a.htm", "x");
    // Key 27 is Esc. Held down, it ends the walk before a.htm is listed, yet the result is still
    // 0: stopping is not an error.
    COffscreenBackend::Running()->SetKeyHeld(27, true);
    EXPECT_EQ(walk.Walk(CFileSp(dir.string())), 0);
    EXPECT_EQ(walk.Count(), 0);
    COffscreenBackend::Running()->SetKeyHeld(27, false);
    // The same object walks again once the key is up, so an earlier stop must not stick.
    EXPECT_EQ(walk.Walk(CFileSp(dir.string())), 0);
    EXPECT_EQ(walk.Count(), 1);
}

} // namespace
