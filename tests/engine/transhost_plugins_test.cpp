/*
 * Runs the transition libraries from the build folder through CImTransMgr and checks the pixels
 * they draw. The fixture loads the libraries and paints two different pictures; each test creates
 * a transition over an output picture, moves it with SetTime and compares the output. One more
 * test loads a second folder whose libraries register nothing here.
 */
#include "engine/studio/CImTransMgr.h"
#include "kelvo/gfx/CImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Transition {
    CBaseTransition *object = nullptr;
    ~Transition() { DeleteAndClear(&object); }
};

// Opaque pixels whose colour depends on position and seed; the product wraps at 32 bits and keeps
// its low 24. With seed 40503 the pixel at (1, 0) is 7 * 40503 = 0x045381, stored as 0xFF045381.
void Paint(CImage &picture, uint32_t seed) {
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            picture.At(x, y) = 0xFF000000u | ((uint32_t(x * 7 + y * 3) * seed) & 0x00FFFFFFu);
}

// Walks the size of a, so b must be at least as large.
bool Same(const CImage &a, const CImage &b) {
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// One output update must hold the point in both its source and its destination; two updates that
// each hold it in one do not count.
bool Listed(const CTransUpdateTable &updates, int32_t x, int32_t y) {
    for (size_t i = 0; i < updates.Count(); ++i)
        if (updates[i].kind == STransUpdate::kOutput && updates[i].source.Contains(x, y) &&
            updates[i].destination.Contains(x, y))
            return true;
    return false;
}

class ShippedTransitions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mgr.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/trans"), 0);
        Paint(from, 2654435761u);
        Paint(to, 40503u);
    }
    CImTransMgr mgr;
    CImage output{64, 48}, from{64, 48}, to{64, 48};
};

TEST_F(ShippedTransitions, TheNamesTheSystemAsksForAreThere) {
    for (const char *name : {"Cut", "Dissolve", "Ripple"}) EXPECT_NE(mgr.FindName(name), -1) << name;
}

TEST_F(ShippedTransitions, EveryFrameStartsAtFromEndsAtToAndListsWhatChanged) {
    for (long i = 0; i < mgr.Count(); ++i) {
        SCOPED_TRACE(mgr.GetName(i));
        // A third pattern, so that matching from at time zero proves the transition drew it.
        Paint(output, 12345u);
        Transition t;
        ASSERT_EQ(mgr.CreateTransitionAt(&t.object, &output, &from, &to, i), 0);
        t.object->SetTime(0.0f);
        EXPECT_TRUE(Same(output, from));
        CImage before(64, 48);
        for (float time : {0.1f, 0.3f, 0.5f, 0.75f, 0.95f, 1.02f}) {
            // Taken before each step, because the update list is checked against the change since
            // the previous frame. The last time in the list lies past the end.
            before.CopyIVs(output);
            t.object->SetTime(time);
            int missed = 0;
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 64; ++x)
                    if (output.At(x, y) != before.At(x, y) && !Listed(*t.object->updates, x, y)) ++missed;
            EXPECT_EQ(missed, 0) << "t = " << time;
        }
        t.object->SetTime(1.0f);
        EXPECT_TRUE(Same(output, to));
    }
}

TEST_F(ShippedTransitions, DissolveHalfwayIsTheBlendOfBothPictures) {
    Transition t;
    ASSERT_EQ(mgr.CreateTransition(&t.object, &output, &from, &to, "Dissolve"), 0);
    t.object->SetTime(0.5f);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            for (int shift : {0, 8, 16, 24}) {
                int a = int((from.At(x, y) >> shift) & 0xFF), b = int((to.At(x, y) >> shift) & 0xFF);
                int o = int((output.At(x, y) >> shift) & 0xFF);
                // Doubling avoids a fraction and allows each channel, alpha included, to be one
                // off the mean. For 10 and 13, both 11 and 12 pass, while 10 and 13 fail.
                ASSERT_LE(std::abs(o * 2 - (a + b)), 2) << x << "," << y;
            }
}

TEST(ShippedTransitionForms, PlayerFormsAnswerOnlyToTheirOwnNames) {
    CImTransMgr mgr;
    EXPECT_EQ(mgr.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/litetrans"), 6);
    EXPECT_EQ(mgr.Count(), 0);
}

}  // namespace
