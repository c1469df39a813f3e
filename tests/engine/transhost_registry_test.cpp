/*
 * Checks how CImTransMgr turns plug-in libraries into named transitions, and how CPlugInWalk finds
 * library files. Each registry test puts prepared libraries into a PlugInTestFolder, loads that
 * folder, then looks at result codes, names and the objects created. A transition's baseDuration
 * tells which factory made it. The walk tests build folder trees of their own and compare the
 * files collected.
 */
#include "PlugInTestFolder.h"
#include "engine/studio/CImTransMgr.h"
#include "os/CPlugInWalk.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/gfx/CImage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Transition {
    CBaseTransition *object = nullptr;
    ~Transition() { DeleteAndClear(&object); }
};

TEST(TransHostRegistry, TwoNamesEachFollowedBySemicolonGiveThreeNamesOfOneFactory) {
    PlugInTestFolder folder;
    folder.Add("alphabeta", "alphabeta.so");
    CImTransMgr mgr;
    ASSERT_EQ(mgr.LoadPlugInsFrom(folder.Root()), 0);
    ASSERT_EQ(mgr.Count(), 3);
    EXPECT_STREQ(mgr.GetName(0), "Alpha");
    EXPECT_STREQ(mgr.GetName(1), "Beta");
    // The empty third name is a real entry: it is counted, gives an empty string and not null, and
    // index 2 creates a transition below. Null is kept for indexes outside the list.
    EXPECT_STREQ(mgr.GetName(2), "");
    EXPECT_EQ(mgr.GetName(3), nullptr);
    EXPECT_EQ(mgr.GetName(-1), nullptr);
    EXPECT_EQ(mgr.FindName("Beta"), 1);
    // Names are matched with regard to case.
    EXPECT_EQ(mgr.FindName("beta"), -1);

    CImage a(4, 4), b(4, 4), c(4, 4);
    for (long i : {0L, 2L}) {
        Transition t;
        ASSERT_EQ(mgr.CreateTransitionAt(&t.object, &a, &b, &c, i), 0) << i;
        EXPECT_EQ(t.object->baseDuration, 7.0f);   // this library's factory made it
    }
    Transition incomplete, outside;
    // Index 1 is listed yet yields no transition, and index 3 is past the end; both give 1. The
    // object pointer stays null, so the destructor has nothing to delete.
    EXPECT_EQ(mgr.CreateTransitionAt(&incomplete.object, &a, &b, &c, 1), 1);
    EXPECT_EQ(incomplete.object, nullptr);
    EXPECT_EQ(mgr.CreateTransitionAt(&outside.object, &a, &b, &c, 3), 1);
}

TEST(TransHostRegistry, LongNameIsCutAndUnknownNamesFallBack) {
    PlugInTestFolder folder;
    folder.Add("longname", "longname.so");
    CImTransMgr mgr;
    ASSERT_EQ(mgr.LoadPlugInsFrom(folder.Root()), 0);
    ASSERT_EQ(mgr.Count(), 2);
    // The literal has 64 characters and the constructor takes the first 63, which is the longest
    // name kept.
    EXPECT_EQ(std::string(mgr.GetName(0)), std::string("0123456789012345678901234567890123456789012345678901234567890123", 63));

    // "Cut" is not there, "Dissolve" is: the default is made.
    CImage a(4, 4), b(4, 4), c(4, 4);
    Transition t;
    ASSERT_EQ(mgr.CreateTransition(&t.object, &a, &b, &c, "Cut"), 0);
    EXPECT_EQ(t.object->baseDuration, 3.0f);

    CImTransMgr empty;
    Transition none;
    // With nothing registered there is no default to fall back on, so the result is 6 and no
    // object.
    EXPECT_EQ(empty.CreateTransition(&none.object, &a, &b, &c, "Cut"), 6);
    EXPECT_EQ(none.object, nullptr);
}

TEST(TransHostRegistry, LibrariesThatCannotServeAreRefusedOrPassedOver) {
    {
        PlugInTestFolder folder;
        folder.Add("badlayout", "badlayout.so");
        // Said() gathers messages across tests, so it is emptied before the load whose message is
        // looked for.
        CAppl::ClearSaid();
        CImTransMgr mgr;
        // The load itself still reports 0; the user's message and the empty list are the signs
        // that the library was refused.
        EXPECT_EQ(mgr.LoadPlugInsFrom(folder.Root()), 0);
        EXPECT_EQ(mgr.Count(), 0);
        bool told = false;
        for (auto &[kind, text] : CAppl::Said()) told |= kind == "notify" && text.find("badlayout") != std::string::npos;
        EXPECT_TRUE(told);
    }
    {
        PlugInTestFolder folder;
        folder.Add("nolist", "nolist.so");
        CImTransMgr mgr;
        EXPECT_EQ(mgr.LoadPlugInsFrom(folder.Root()), 6);
    }
    {
        PlugInTestFolder folder;
        folder.Add("oddlists", "oddlists.so");
        // The library picks its list by this variable, so a value inherited from the shell must
        // not decide the first case. It is removed again at the end for later tests.
        unsetenv("VORN_TEST_LIST");
        CImTransMgr nullList;
        EXPECT_EQ(nullList.LoadPlugInsFrom(folder.Root()), 0);
        EXPECT_EQ(nullList.Count(), 0);
        setenv("VORN_TEST_LIST", "huge", 1);
        CImTransMgr hugeList;
        EXPECT_EQ(hugeList.LoadPlugInsFrom(folder.Root()), 0);
        ASSERT_EQ(hugeList.Count(), 1);
        EXPECT_EQ(std::string(hugeList.GetName(0)), std::string(63, 'x'));
        unsetenv("VORN_TEST_LIST");
    }
}

TEST(TransHostRegistry, ScaledDurationFollowsTheSpeed) {
    struct { float speed, factor; } cases[] = {{1.0f, 0.5f}, {0.5f, 1.25f}, {0.0f, 2.0f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(CImTransMgr::ScaledDuration(2.0f, c.speed), 2.0f * c.factor) << c.speed;
}

TEST(PlugInWalk, CollectsLibrariesSortedWithoutFoldersLinksOrOtherCases) {
    namespace fs = std::filesystem;
    PlugInTestFolder folder;
    fs::path root = folder.Root();
    for (const char *f : {"b.so", "a.so", "sub/c.so", "upper.SO", "mixed.So", "notes.txt", ".so"}) {
        fs::create_directories((root / f).parent_path());
        std::ofstream((root / f).string()) << "x";
    }
    // A folder with a library's name must not be taken for a file.
    fs::create_directories(root / "folder.so");
    fs::create_directories(root / "elsewhere");
    std::ofstream((root / "elsewhere" / "far.so").string()) << "x";
    // Following this link would list far.so twice; following the next one, which points back at
    // the root, would never end.
    fs::create_directory_symlink(root / "elsewhere", root / "link");
    fs::create_directory_symlink(root, root / "sub" / "loop");
    fs::create_directories(root / ".hidden");
    std::ofstream((root / ".hidden" / "h.so").string()) << "x";

    CPlugInWalk walk;
    ASSERT_TRUE(walk.IsValid());
    ASSERT_EQ(walk.Walk(folder.Root()), 0);
    std::vector<std::string> found;
    for (size_t i = 0; i < walk.Count(); ++i) found.push_back(fs::relative(walk.File(i)->PosixPath(), root).string());
    // Sorted by path, so index 3 below is sub/c.so. The bare ".so", the upper and mixed case
    // endings and the hidden folder's file are left out.
    EXPECT_EQ(found, (std::vector<std::string>{"a.so", "b.so", "elsewhere/far.so", "sub/c.so"}));
    EXPECT_EQ(CPlugInWalk::FileTitle(*walk.File(3)), "c");

    CPlugInWalk missing;
    // A folder that does not exist counts as an empty one, not as an error.
    EXPECT_EQ(missing.Walk(folder.Root() + "/nothing-here"), 0);
    EXPECT_EQ(missing.Count(), 0u);
}

TEST(PlugInWalk, ReadOnlyFolderIsNotEntered) {
    if (geteuid() == 0) GTEST_SKIP() << "every folder is writable for root";
    namespace fs = std::filesystem;
    PlugInTestFolder folder;
    fs::path locked = fs::path(folder.Root()) / "locked";
    fs::create_directories(locked);
    std::ofstream((locked / "x.so").string()) << "x";
    // Reading and entering stay allowed, so the missing write permission alone keeps x.so out of
    // the result.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    CPlugInWalk walk;
    EXPECT_EQ(walk.Walk(folder.Root()), 0);
    EXPECT_EQ(walk.Count(), 0u);
    // Removing x.so needs write permission on its folder, so it is given back before the test
    // folder goes away. The checks above are EXPECTs and cannot skip this.
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
