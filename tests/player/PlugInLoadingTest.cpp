// Loading the player's plug-ins as plain libraries: what is registered, what is passed over and why.
#include "PlayerTestSupport.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "player/CAnimMgr.h"
#include "player/CDLL.h"
#include "player/CImTransMgr.h"

#include <algorithm>

using namespace player;

namespace {

// Loads sample plug-in folders through the transition manager, the animation manager and the bare
// library wrapper, and checks the names, result codes and messages that come back. A folder load
// answers kNoErr even when single files in it are unusable; those show only as missing names and
// as texts in CAppl's list of what was said. That list is shared state, emptied by the base
// fixture's SetUp, so a message count covers one test alone.
const std::string kPlugIns = VORN_PLAYER_PLUGINS;

bool SaidContaining(const std::string &part)
{
    for (const std::string &t : PlayerTest::Notified())
        if (t.find(part) != std::string::npos) return true;
    return false;
}

class PlugInLoadingTest : public PlayerTest {};

TEST_F(PlugInLoadingTest, TransitionFolderRegistersWhatItCanAndPassesOverTheRest)
{
    CImTransMgr mgr;
    ASSERT_EQ(mgr.LoadPlugIns((kPlugIns + "/litetrans").c_str()), kNoErr);
    // a_good: four names; deep (in a sub-folder): "Deep" and an empty last name; e_emptylist: one empty name.
    std::vector<std::string> names;
    // The folder's own libraries come first, so e_emptylist's empty name stands before the two
    // names from the sub-folder. GetName gives null outside the range, and a std::string must not
    // be made from null, hence the bound.
    for (size_t i = 0; i < mgr.Count(); ++i) names.push_back(mgr.GetName(long(i)));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Broken", "Nothing", "", "Deep", ""}));
    EXPECT_EQ(mgr.FindName("Authoring"), -1);   // the authoring program's entry points are not the player's
    EXPECT_EQ(mgr.GetName(-1), nullptr);
    EXPECT_EQ(mgr.GetName(long(mgr.Count())), nullptr);

    // The corrupt file is told once, with its name; the library without the handshake once.
    int linking = 0;
    for (const std::string &t : Notified())
        if (t.find("Error linking code fragment \"ornaos/litetrans/corrupt\", code") == 0) ++linking;
    EXPECT_EQ(linking, 1);
    EXPECT_TRUE(SaidContaining("ornaos/litetrans/d_nocheck"));
}

TEST_F(PlugInLoadingTest, TransitionsAreMadeByNameWithTheDefaultInReserve)
{
    CImTransMgr mgr;
    ASSERT_EQ(mgr.LoadPlugIns((kPlugIns + "/litetrans").c_str()), kNoErr);
    CImage a(4, 4), b(4, 4), out(4, 4);
    CBaseTransition *t = nullptr;
    EXPECT_EQ(mgr.CreateTransition(&t, &out, &a, &b, "Beta"), kNoErr);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->baseDuration, 1.5f);
    DeleteAndClear(&t);
    EXPECT_EQ(t, nullptr);
    // This name and the next are registered, yet making them fails with kErrGeneric; a name that
    // is not registered gives kErrNothing instead.
    EXPECT_EQ(mgr.CreateTransition(&t, &out, &a, &b, "Broken"), kErrGeneric);
    EXPECT_EQ(mgr.CreateTransition(&t, &out, &a, &b, "Nothing"), kErrGeneric);
    EXPECT_EQ(mgr.CreateTransitionAt(&t, &out, &a, &b, 99), kErrGeneric);
    // Neither "Dissolve" nor "Cut" is registered here.
    EXPECT_EQ(mgr.CreateTransition(&t, &out, &a, &b, "Unknown"), kErrNothing);
    // For a duration of 2, a second argument of 1 halves it to 1 and 0 doubles it to 4.
    EXPECT_FLOAT_EQ(CImTransMgr::ScaledDuration(2, 1), 1);
    EXPECT_FLOAT_EQ(CImTransMgr::ScaledDuration(2, 0), 4);
}

TEST_F(PlugInLoadingTest, MissingFoldersAndFilesAreNoFailure)
{
    CImTransMgr mgr;
    EXPECT_EQ(mgr.LoadPlugIns((Dir() + "/none").c_str()), kNoErr);
    EXPECT_EQ(mgr.Count(), 0u);
    // A missing folder counts as an empty one, but a library asked for by its path reports
    // kErrFileNotFound. A null path is no work and gives kNoErr.
    EXPECT_EQ(mgr.LoadPlugIn("gone", (Dir() + "/gone.so").c_str()), kErrFileNotFound);
    EXPECT_EQ(mgr.LoadPlugIn("none", nullptr), kNoErr);
    CAnimMgr anim;
    EXPECT_EQ(anim.LoadPlugIns((Dir() + "/none").c_str()), kNoErr);
    EXPECT_TRUE(Notified().empty());
}

TEST_F(PlugInLoadingTest, AnimationFolderTakesRecordsUpToTheirEnd)
{
    CAnimMgr mgr;
    ASSERT_EQ(mgr.LoadPlugIns((kPlugIns + "/liteanim").c_str()), kNoErr);
    ASSERT_EQ(mgr.Count(), 2u);   // anim_endless gives none, anim_nolist none
    EXPECT_STREQ(mgr.Record(0)->name, "Fly In");
    EXPECT_EQ(mgr.IndexFromName("Fade Out"), 1);
    // An empty name stands for index 0, while an unknown one gives -1.
    EXPECT_EQ(mgr.IndexFromName(""), 0);
    EXPECT_EQ(mgr.IndexFromName("Again"), -1);
    std::vector<std::string> said = Notified();
    EXPECT_EQ(std::count(said.begin(), said.end(), PlayerString(kStrAnimMgr)), 1);

    CAnimator *a = nullptr;
    EXPECT_EQ(mgr.CreateAnimator(&a, nullptr, nullptr, "", 1, 0, 0, 0, 0), kNoErr);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->sampleText, "Fly In");   // the empty name makes the first animation
    DeleteAndClear(&a);
    EXPECT_EQ(mgr.CreateAnimator(&a, nullptr, nullptr, "Spin", 1, 0, 0, 0, 0), kErrNothing);
    // With two records the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(mgr.CreateAnimatorAt(&a, nullptr, nullptr, 2, 1, 0, 0, 0, 0), kErrGeneric);
}

TEST_F(PlugInLoadingTest, LibrariesNamedLikeTheFrameworkOrMissingLoadNothing)
{
    for (const char *name : {"", "kelvo", "elv"}) {
        CDLL dll(name, nullptr);
        EXPECT_FALSE(dll.LoadAttempted()) << name;
    }
    CDLL missing("nothing_here", Dir().c_str());
    EXPECT_FALSE(missing.LoadAttempted());
    // Starts as a non-null value, so that the null check below proves GetProc clears it on
    // failure.
    void *address = reinterpret_cast<void *>(1);
    EXPECT_EQ(missing.GetProc(address, "TransList"), kErrNothing);
    EXPECT_EQ(address, nullptr);

    CDLL good("a_good", (kPlugIns + "/litetrans").c_str());
    ASSERT_TRUE(good.Loaded());
    EXPECT_EQ(good.GetProc(address, "TransList"), kNoErr);
    EXPECT_EQ(good.GetProc(address, "TransList_"), kErrNothing);

    // A library that failed to load has no handle to free.
    CDLL corrupt("corrupt", (kPlugIns + "/litetrans").c_str());
    EXPECT_TRUE(corrupt.LoadAttempted());
    EXPECT_FALSE(corrupt.Loaded());
}

TEST(SplitAtSemicolonTest, PiecesAndTheEnd)
{
    char text[] = "a;;b;";
    char *cursor = text;
    // The text ends in a semicolon, so after "b" the cursor stands on an empty rest. That gives
    // one more empty piece and leaves the cursor null; the next call returns null and ends the
    // loop.
    std::vector<std::string> pieces;
    while (char *p = SplitAtSemicolon(cursor)) pieces.push_back(p);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(cursor, nullptr);
}

}  // namespace
