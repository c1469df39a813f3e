// The road a new user takes through vornstudio, run as the program itself under a script: five files of
// five kinds dropped on the window become one piled cluster of selected pebbles on the in room's pebble
// surface; a pebble dragged elsewhere stays there; every pebble is back in place in the next run.
#include "drop_files.h"
#include "studio_process.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/io/CPersistentStore.h"
#include "pixwell/CImLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace fs = std::filesystem;

// The in room's pebble surface on the 800 x 600 offscreen desktop.
const CiRect kSurface(56, 10, 596, 490);

struct StoredPebble {
    int32_t kind = 0;
    float relX = 0, relY = 0, relW = 0, relH = 0, scale = 0;
    std::string name;
    CiRect Rect() const
    {
        auto r = [](float v) { return int32_t(v < 0 ? v - 0.5f : v + 0.5f); };
        const float W = float(kSurface.Width()), H = float(kSurface.Height());
        int32_t left = kSurface.left + r(relX * W), top = kSurface.top + r(relY * H);
        return CiRect(top, left, top + r(relH * scale * H), left + r(relW * scale * W));
    }
};

class Road : public studio::StudioProcess {
protected:
    void SetUp() override
    {
        StudioProcess::SetUp();
        // Without interface transitions every screen is the repainted one, pixel for pixel.
        env_["VORN_START_KEYS"] = "Space";
        ASSERT_EQ(InitImageLinks(), 0);
        files_ = dropfiles::WriteFive(dir_ / "drop");
        TermImageLinks();
        ASSERT_EQ(files_.size(), 5u);
    }
    // Runs the program once with the script's lines; 0 when it ended well.
    int Run(const std::vector<std::string> &lines, const std::string &name)
    {
        std::ofstream script(dir_ / (name + ".vs"));
        for (const std::string &l : lines) script << l << "\n";
        script.close();
        env_["VORN_SCRIPT"] = (dir_ / (name + ".vs")).string();
        return Wait(Start({}, name + ".txt"));
    }
    std::string Shot(const std::string &name) { return "shot " + (dir_ / (name + ".png")).string(); }
    // The pebbles of the stored "map room" block, first pebble first.
    std::vector<StoredPebble> Stored()
    {
        CPersistentStore store((dir_ / "state" / "vornstudio" / "store.dat").string());
        std::vector<uint8_t> b;
        std::vector<StoredPebble> out;
        if (store.Get("map room", "CStack", b) != 0 || b.size() < 72) return out;
        const uint32_t n = ReadBE32(&b[b.size() - 68]);
        const size_t entry = 176 + 120 + 608;
        if (b.size() != 4 + n * entry + 68) return out;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t *e = &b[4 + (n - 1 - i) * entry];
            const uint8_t *d = e + 176;
            StoredPebble p;
            p.kind = int32_t(ReadLE32(d + 76));
            p.relX = ReadLEFloat(d + 32), p.relY = ReadLEFloat(d + 36);
            p.relW = ReadLEFloat(d + 48), p.relH = ReadLEFloat(d + 52), p.scale = ReadLEFloat(d + 72);
            CImLink link;
            uint8_t record[CImLink2::kRecordBytes];
            std::memcpy(record, d + 120, sizeof record);
            if (CImLink2::Expand(link, record) == 0) p.name = link.ImageName();
            out.push_back(p);
        }
        return out;
    }
    // The bounding box of the pixels that differ between two shots, within the surface. The background is
    // dithered afresh at every repaint, by up to 3 in a channel: only more counts as a change.
    static bool Differ(uint32_t p, uint32_t q)
    {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)) > 3) return true;
        return false;
    }
    CiRect Changed(const std::string &a, const std::string &b)
    {
        CImage x, y;
        EXPECT_EQ(LoadPng((dir_ / (a + ".png")).string(), x), 0);
        EXPECT_EQ(LoadPng((dir_ / (b + ".png")).string(), y), 0);
        CiRect box;
        for (int32_t r = kSurface.top; r < kSurface.bottom; ++r)
            for (int32_t c = kSurface.left; c < kSurface.right; ++c)
                if (Differ(x.At(c, r), y.At(c, r))) box.Union(CiRect(r, c, r + 1, c + 1));
        return box;
    }
    static CiRect Bounds(const std::vector<StoredPebble> &pebbles)
    {
        CiRect box;
        for (const StoredPebble &p : pebbles) box.Union(p.Rect());
        return box;
    }
    // No line of the runs says one of the seams this road replaced.
    void NoReplacedSeams(const std::string &err)
    {
        for (const char *gone : {"CDesktop", "CPebbleSysOps", "CPebbleSysOps::MarkPebblesInShow", "SelectAllPebbles",
                                 "GetPebbleInfo", "PebbleKind", "PebbleLink", "HoldLinkTable", "ReleaseLinkTable",
                                 "AcquireFromFileSpec", "AcquireOne", "CreateDragNDrop", "DeleteDragNDrop",
                                 "HandleDroppedFiles", "LastDroppedGroupCount", "ClearLastDroppedGroup",
                                 "MarkImportStart", "ForgetImportStart", "SetNewClusterFlag",
                                 "CreatePebblesForNewLinks", "PileUpPebbles", "SelectionBounds", "ScalePebbles",
                                 "ShowMaximizedInFront", "AVIFileInit", "AVIFileExit"})
            EXPECT_EQ(err.find("vorn: seam: " + std::string(gone) + "\n"), std::string::npos) << gone;
    }
    std::vector<std::string> files_;
};

TEST_F(Road, FiveDroppedKindsBecomeOneClusterThatComesBackInPlace)
{
    ASSERT_EQ(Run({"wait 300", Shot("empty")}, "empty"), 0);
    std::string drop = "drop";
    for (const std::string &f : files_) drop += " " + f;
    ASSERT_EQ(Run({"wait 300", drop, "wait 300", Shot("dropped")}, "first"), 0);
    std::string err = Err("first.txt");
    NoReplacedSeams(err);
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: ask:"), std::string::npos) << err;

    std::vector<StoredPebble> first = Stored();
    ASSERT_EQ(first.size(), 5u) << err;
    std::vector<int32_t> kinds;
    std::vector<std::string> names;
    for (const StoredPebble &p : first) kinds.push_back(p.kind), names.push_back(p.name);
    std::sort(kinds.begin(), kinds.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 1, 1, 2, 4}));
    EXPECT_EQ(names, (std::vector<std::string>{"beach.jpg", "clip.avi", "house.bmp", "title.shp", "tree.png"}));
    // One pile, scaled to fit a 256-pixel diagonal, lying on the surface.
    CiRect pile = Bounds(first);
    EXPECT_LE(std::hypot(pile.Width(), pile.Height()), 256.0);
    EXPECT_FALSE(pile.Intersect(kSurface).IsEmpty());
    for (const StoredPebble &p : first) EXPECT_LE(p.scale, 1.0f);
    // What changed on the screen is the pile, drawn where its records say.
    CiRect drawn = Changed("empty", "dropped");
    EXPECT_EQ(drawn, pile.Intersect(kSurface));

    // The next run shows them where they were; a press on one makes it the only selected one and a drag
    // takes it along; after it the run stores it where it was dropped.
    CiRect one = first[0].Rect();
    C2iVector at{(one.left + one.right) / 2, (one.top + one.bottom) / 2};
    C2iVector to{at.x + 120, at.y + 80};
    ASSERT_EQ(Run({"wait 300", Shot("restored"), "press " + std::to_string(at.x) + " " + std::to_string(at.y),
                   "move " + std::to_string(at.x + 60) + " " + std::to_string(at.y + 40),
                   "release " + std::to_string(to.x) + " " + std::to_string(to.y), "wait 200", Shot("moved")},
                  "second"),
              0);
    NoReplacedSeams(Err("second.txt"));
    // The same place, less the selection's glow (2 pixels round each pebble): restored pebbles are not selected.
    CiRect restored = Changed("empty", "restored");
    for (int32_t d : {restored.top - drawn.top, restored.left - drawn.left, drawn.bottom - restored.bottom,
                      drawn.right - restored.right}) {
        EXPECT_GE(d, 0);
        EXPECT_LE(d, 2);
    }
    std::vector<StoredPebble> second = Stored();
    ASSERT_EQ(second.size(), 5u);
    bool movedOne = false;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(second[i].name, first[i].name) << i;
        CiRect before = first[i].Rect(), after = second[i].Rect();
        if (second[i].name == first[0].name) {
            movedOne = true;
            EXPECT_NEAR(after.left - before.left, 120, 1) << i;
            EXPECT_NEAR(after.top - before.top, 80, 1) << i;
        } else {
            EXPECT_EQ(after, before) << i;
        }
    }
    EXPECT_TRUE(movedOne);
}

} // namespace
