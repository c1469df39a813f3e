/*
 * Checks how the animation plug-in host loads libraries, pairs internal names with display names,
 * picks random animations and makes animators. Some tests copy special libraries into a temporary
 * folder; the others load the shipped ones from the build folder and compare the frames they draw.
 * Animators reach the host's text and element through one shared access table, so the tests swap
 * in functions that read simple fakes, whose addresses are passed off as host objects. The swap
 * must be in place before an animator meets a fake and must last as long as it is used.
 */
#include "PlugInTestFolder.h"
#include "engine/studio/AnimTextAccess.h"
#include "engine/studio/CAnimMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/CMath.h"
#include "kelvo/gfx/CImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Owns what CreateAnimator stores in object and deletes it at the end of the scope, also when an
// ASSERT leaves the test early.
struct Animator {
    CAnimator *object = nullptr;
    ~Animator() { DeleteAndClear(&object); }
};

// Stand-ins for the host's element and text, reached only through the access table.
struct FakeElem {
    CiRect rect;
    uint8_t animationsOn = 1;
};
// The two lists run in step: at[i] is the place of glyphs[i]. GlyphAt checks the index against
// glyphs only, so at must never be the shorter.
struct FakeText {
    std::vector<std::unique_ptr<CImage>> glyphs;
    std::vector<C2Vector> at;
};

// The table is shared by the whole process, so the old one is copied before the first entry
// changes and put back at the end. Without that, later tests would read their real objects as
// fakes.
class FakeAccess {
public:
    FakeAccess() : saved_(AnimTextAccess()) {
        SAnimTextAccess &a = AnimTextAccess();
        a.GlyphCount = [](const CAnimString *s) {
            return s ? int32_t(reinterpret_cast<const FakeText *>(s)->glyphs.size()) : 0;
        };
        // An index out of range returns false and leaves out untouched. The image handed over
        // still belongs to the FakeText, which must outlive its use.
        a.GlyphAt = [](const CAnimString *s, int32_t i, SAnimGlyph *out) {
            auto *t = reinterpret_cast<const FakeText *>(s);
            if (!t || i < 0 || size_t(i) >= t->glyphs.size()) return false;
            *out = SAnimGlyph{t->glyphs[size_t(i)].get(), t->at[size_t(i)].x, t->at[size_t(i)].y, 0};
            return true;
        };
        a.ElementRect = [](const CElem *e, CiRect *out) {
            *out = e ? reinterpret_cast<const FakeElem *>(e)->rect : CiRect();
        };
        // No element counts as animations on, so tests that pass a null element still get the
        // animation they name.
        a.AnimationsOn = [](const CElem *e) { return e ? reinterpret_cast<const FakeElem *>(e)->animationsOn : uint8_t(1); };
    }
    ~FakeAccess() { AnimTextAccess() = saved_; }

private:
    SAnimTextAccess saved_;
};

// Both arguments are JSON arrays pasted in as they stand. Entry i of the first names the animation
// that entry i of the second translates.
std::string WriteNames(const std::string &folder, const std::string &internal, const std::string &localized) {
    std::string path = folder + "/names.dat";
    std::ofstream(path) << R"({"format": "vorn-resources", "version": 1, "stringSets": {"internalAnimNames": )"
                        << internal << R"(, "localizedAnimNames": )" << localized << "}}";
    return path;
}

class AnimHost : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Add("testanim", "testanim.so");
        ASSERT_EQ(mgr.LoadPlugInsFrom(folder.Root()), 0);
    }
    // Declared before the manager and so destroyed after it: the libraries stay on disk until the
    // manager is gone.
    PlugInTestFolder folder;
    CAnimMgr mgr;
};

TEST_F(AnimHost, DisplayNamesMatchByIndexKeepTheFirstAndSortTheRest) {
    // "Fourth" is listed twice, "Second" not at all.
    std::string names = WriteNames(folder.Root(), R"(["First", "Fourth", "Third", "Fourth", "Broken"])",
                                   R"(["Eins", "zed", "Drei", "Vier", "Kaputt"])");
    ASSERT_EQ(mgr.LoadDisplayNamesFrom(names), 0);
    // Five records give six display names: "Fourth" appears as both "zed" and "Vier", and
    // "Second", which the file leaves out, goes by its internal name. "Eins" stays in front
    // although "Drei" sorts before it.
    ASSERT_EQ(mgr.RecordCount(), 5);
    std::vector<std::string> shown;
    for (long i = 0; i < mgr.DisplayCount(); ++i) shown.push_back(mgr.DisplayNameAt(AnimDisplayIndex(i)));
    EXPECT_EQ(shown, (std::vector<std::string>{"Eins", "Drei", "Kaputt", "Second", "Vier", "zed"}));
    EXPECT_EQ(mgr.DisplayNameAt(AnimDisplayIndex(6)), nullptr);
    EXPECT_EQ(mgr.DisplayNameAt(AnimDisplayIndex(-1)), nullptr);
    // An empty name stands for the first entry; other names must match exactly, case included.
    EXPECT_STREQ(mgr.IdFromName("")->name, "First");
    EXPECT_STREQ(mgr.IdFromName("Vier")->name, "Fourth");
    EXPECT_EQ(mgr.IdFromName("vier"), nullptr);
    EXPECT_EQ(mgr.IndexFromName(""), AnimDisplayIndex(0));
    EXPECT_EQ(mgr.IndexFromName("Second"), AnimDisplayIndex(3));
    EXPECT_EQ(mgr.IndexFromName("Nope"), AnimDisplayIndex::kNone);
    EXPECT_EQ(mgr.LoadDisplayNamesFrom(folder.Root() + "/missing.dat"), 6);
}

TEST_F(AnimHost, AnimatorsAreMadeByInternalNameFromTheRightFactory) {
    FakeAccess access;
    Animator first, unknown, broken, off;
    ASSERT_EQ(mgr.CreateAnimator(&first.object, nullptr, nullptr, "", 1, 0, 1.0f, 0.0f, 0), 0);
    EXPECT_STREQ(first.object->sampleText, "First");
    EXPECT_EQ(mgr.CreateAnimator(&unknown.object, nullptr, nullptr, "Fifth", 1, 0, 1.0f, 0.0f, 0), 6);
    // "Broken" is a loaded record, so the name is found and the making itself fails. That gives
    // another code than an unknown name, and the pointer must stay null.
    EXPECT_EQ(mgr.CreateAnimator(&broken.object, nullptr, nullptr, "Broken", 1, 0, 1.0f, 0.0f, 0), 1);
    EXPECT_EQ(broken.object, nullptr);
    // With animations off for the element, "Third" is replaced by "No Animation", but the fade and
    // the parameters asked for must still arrive.
    FakeElem element{CiRect(0, 0, 10, 10), 0};
    ASSERT_EQ(mgr.CreateAnimator(&off.object, reinterpret_cast<CElem *>(&element), nullptr, "Third", 1, 1, 2.0f,
                                 3.0f, 1), 0);
    EXPECT_STREQ(off.object->sampleText, "No Animation");
    EXPECT_EQ(off.object->fade, 1);
    EXPECT_EQ(off.object->parameters.y, 3.0f);
    Animator outside;
    // Five records have the indexes 0 to 4, so 5 is the first one outside.
    EXPECT_EQ(mgr.CreateAnimatorAt(&outside.object, nullptr, nullptr, AnimRecordIndex(5), 1, 0, 1, 0, 0), 1);
}

TEST_F(AnimHost, RandomChoiceSkipsTheEndsAndReturnsNullWhenNothingQualifies) {
    // Sorted: First (never picked) | Second (in only), Third and Zed (no random), Zz (last, never picked).
    std::string names = WriteNames(folder.Root(), R"(["Fourth", "Broken"])", R"(["Zz", "Zed"])");
    ASSERT_EQ(mgr.LoadDisplayNamesFrom(names), 0);
    // A fixed seed makes the fifty draws the same on each run.
    CMath::Seed(CMath::kInitialState);
    for (int i = 0; i < 50; ++i) {
        CDisplayName *in = mgr.RandomInAnimation();
        ASSERT_NE(in, nullptr);
        EXPECT_STREQ(in->name, "Second");
    }
    EXPECT_EQ(mgr.RandomOutAnimation(), nullptr);

    CAnimMgr empty;
    EXPECT_EQ(empty.RandomInAnimation(), nullptr);
}

TEST(AnimHostLoading, ListWithoutAnEndGivesNoAnimationAndSaysSo) {
    PlugInTestFolder folder;
    folder.Add("endless", "endless.so");
    // Messages outlast the test that caused them; clearing them first means the last check can
    // only be met by this load.
    CAppl::ClearSaid();
    CAnimMgr mgr;
    EXPECT_EQ(mgr.LoadPlugInsFrom(folder.Root()), 0);
    EXPECT_EQ(mgr.RecordCount(), 0);
    EXPECT_FALSE(CAppl::Said().empty());
}

// The shipped animations on a fake text of three square glyphs.
class ShippedAnimations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mgr.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/anim"), 0);
        ASSERT_EQ(mgr.LoadDisplayNamesFrom(std::string(VORN_BUILD_DIR) + "/ornaos/data/anTranString.dat"), 0);
        for (int i = 0; i < 3; ++i) {
            auto g = std::make_unique<CImage>(8, 10);
            // Glyphs 8 wide stand 9 apart, so a one-pixel gap parts them.
            g->SetIVs(CImVector(255, 200, 40, 40));
            text.glyphs.push_back(std::move(g));
            text.at.push_back(C2Vector{float(i * 9), 2.0f});
        }
    }
    // The frame at t on a black page, and whether every drawn pixel was reported.
    CImage Frame(const char *name, uint8_t in, float t, bool &covered) {
        // Each call has its own page and animator, so a frame depends on its arguments alone and
        // not on frames drawn before.
        CImage page(120, 80);
        page.SetIVs(CImVector(255, 0, 0, 0));
        Animator a;
        EXPECT_EQ(mgr.CreateAnimator(&a.object, reinterpret_cast<CElem *>(&element),
                                     reinterpret_cast<CAnimString *>(&text), name, in, 0, 1.0f, 0.0f, 0), 0);
        CDynTable<CiRect> changed(nullptr, 8, 8, 1.0f);
        // A failed creation has already been recorded above; the check only keeps the null pointer
        // from being used, and the page comes back black.
        if (a.object) {
            EXPECT_EQ(a.object->Animate(&page, t, &changed), 0);
        }
        covered = true;
        // Each pixel that is no longer black must lie in at least one reported rectangle.
        // Rectangles that are too large go unnoticed, and an untouched page counts as covered.
        for (int32_t y = 0; y < page.Height(); ++y)
            for (int32_t x = 0; x < page.Width(); ++x) {
                if (page.At(x, y) == 0xFF000000u) continue;
                bool in_any = false;
                for (size_t i = 0; i < changed.Count(); ++i) in_any |= changed[i].Contains(x, y);
                covered &= in_any;
            }
        return page;
    }
    static bool Blank(const CImage &p) {
        for (int32_t y = 0; y < p.Height(); ++y)
            for (int32_t x = 0; x < p.Width(); ++x)
                if (p.At(x, y) != 0xFF000000u) return false;
        return true;
    }
    // Walks the size of the first image, so the second must be at least as large. Those compared
    // here come from Frame and are all 120 x 80.
    static bool Same(const CImage &a, const CImage &b) {
        for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    }
    FakeAccess access;
    FakeElem element{CiRect(30, 40, 50, 80), 1};
    FakeText text;
    CAnimMgr mgr;
};

TEST_F(ShippedAnimations, NoAnimationComesFirstAndEveryAnimationEndsOnTheStillText) {
    EXPECT_STREQ(mgr.DisplayNameAt(AnimDisplayIndex(0)), "No Animation");
    bool covered = false;
    CImage still = Frame("No Animation", 1, 0.0f, covered);
    EXPECT_TRUE(covered);
    // The still frame is the yardstick for all that follows; were it blank, animations that draw
    // nothing would pass.
    EXPECT_FALSE(Blank(still));
    for (long i = 0; i < mgr.RecordCount(); ++i) {
        SAnimRec *r = mgr.RecordAt(AnimRecordIndex(i));
        SCOPED_TRACE(r->name);
        // "No Animation" shows the text at all times, so the blank start or end is asked only of
        // the others.
        bool moving = std::string(r->name) != "No Animation";
        // An animation in runs from a blank page at 0 to the still text at 1.
        if (r->canIn) {
            EXPECT_TRUE(Same(Frame(r->name, 1, 1.0f, covered), still));
            EXPECT_TRUE(covered);
            if (moving) {
                EXPECT_TRUE(Blank(Frame(r->name, 1, 0.0f, covered)));
            }
            Frame(r->name, 1, 0.4f, covered);
            EXPECT_TRUE(covered);
        }
        // An animation out runs the other way: still text at 0, blank page at 1. The middle frames
        // have no expected picture, only the coverage rule.
        if (r->canOut) {
            EXPECT_TRUE(Same(Frame(r->name, 0, 0.0f, covered), still));
            if (moving) {
                EXPECT_TRUE(Blank(Frame(r->name, 0, 1.0f, covered)));
            }
            Frame(r->name, 0, 0.6f, covered);
            EXPECT_TRUE(covered);
        }
    }
}

}  // namespace
