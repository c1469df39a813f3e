// The road a new user takes through vornstudio, run as the program itself under a script: five files of
// five kinds dropped on the window become one piled cluster of selected pebbles on the in room's pebble
// surface; a pebble dragged elsewhere stays there; every pebble is back in place in the next run. Then
// three more pictures dropped beside them become a show through the show builder's panel, which plays it
// and goes to the seq room, where it is saved. In the seq room the loader puts the selection on the
// sequence, N sorts by name and Option-N reverses, and in the add-to-show mode a click adds a pebble and
// marks it.
#include "drop_files.h"
#include "studio_process.h"

#include "engine/common/CStack.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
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
                                 "ShowMaximizedInFront", "AVIFileInit", "AVIFileExit", "CSSCWidget",
                                 "TakeBuilderJustBuiltMark", "MakeBlankPage", "SaveInRoomState"})
            EXPECT_EQ(err.find("vorn: seam: " + std::string(gone) + "\n"), std::string::npos) << gone;
    }
    // The sequence strip's cells below the seq room's surface that show something.
    static constexpr int32_t kCellLeft = 84, kCellTop = 515, kCellStep = 60, kCells = 9;
    std::vector<bool> FilledCells(const std::string &shot)
    {
        CImage x;
        EXPECT_EQ(LoadPng((dir_ / (shot + ".png")).string(), x), 0);
        std::vector<bool> out;
        for (int32_t k = 0; k < kCells; ++k) {
            int n = 0;
            for (int32_t r = kCellTop; r < kCellTop + 46; ++r)
                for (int32_t c = kCellLeft + k * kCellStep; c < kCellLeft + k * kCellStep + 58; ++c)
                    n += Differ(x.At(c, r), 0xFF3F3F3Fu);
            out.push_back(n > 200);
        }
        return out;
    }
    // Where the loader sits beside these selected pebbles: its middle, on the desktop.
    static C2iVector LoaderMiddle(const std::vector<StoredPebble> &pebbles)
    {
        int32_t a = INT32_MIN;
        CiRect box;
        for (const StoredPebble &p : pebbles) {
            CiRect r = p.Rect();
            r.Offset(-kSurface.left, -kSurface.top);
            a = std::max(a, r.right + r.bottom);
            box.Union(r);
        }
        return C2iVector{kSurface.left + (a + box.right - box.bottom) / 2 + 20,
                         kSurface.top + (a + box.bottom - box.right) / 2 + 20};
    }
    // The names of the stored pebbles in reading order (rows from the top, each from the left).
    std::vector<std::string> ReadingOrder()
    {
        std::vector<StoredPebble> pebbles = Stored();
        std::sort(pebbles.begin(), pebbles.end(), [](const StoredPebble &p, const StoredPebble &q) {
            const CiRect a = p.Rect(), b = q.Rect();
            const bool sameRow = a.top < b.bottom && b.top < a.bottom;
            return sameRow ? a.left < b.left : a.top < b.top;
        });
        std::vector<std::string> names;
        for (const StoredPebble &p : pebbles) names.push_back(p.name);
        return names;
    }
    // The quit's question on the changed show, answered "No".
    static std::vector<std::string> QuitWithoutSaving() { return {"key q control", "wait 300", "click 400 347", "wait 300"}; }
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

    // The show builder (docs/dialogs/show-builder.vs): the three new pictures are the selected pebbles,
    // built in name order whatever the case, two seconds a slide with the favourite transitions, no sound,
    // and then the seq room.
    const fs::path pictures = dir_ / "builder";
    fs::create_directories(pictures);
    const std::vector<std::pair<std::string, uint32_t>> built = {
        {"alder.png", 0x14C8C8u}, {"birch.png", 0xA028C8u}, {"Cedar.png", 0xF07814u}};
    for (const auto &[name, colour] : built) {
        std::vector<uint32_t> px(320 * 240, 0xFF000000u | colour);
        ASSERT_EQ(SavePng((pictures / name).string(), px.data(), 320, 240, 320 * 4), 0);
    }
    std::vector<std::string> lines;
    {
        std::ifstream road(std::string(VORN_SOURCE_DIR) + "/docs/dialogs/show-builder.vs");
        for (std::string l; std::getline(road, l);) {
            for (size_t at; (at = l.find("@PICTURES@")) != std::string::npos;) l.replace(at, 10, pictures.string());
            if (l.rfind("shot ", 0) == 0) l = "shot " + (dir_ / l.substr(5)).string();
            lines.push_back(l);
        }
    }
    ASSERT_GT(lines.size(), 20u);
    const fs::path show = dir_ / "built.shw";
    env_["VORN_DIALOG_REPLIES"] = show.string();
    ASSERT_EQ(Run(lines, "builder"), 0) << Err("builder.txt");
    err = Err("builder.txt");
    NoReplacedSeams(err);
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: ask:"), std::string::npos) << err;

    // Playing: one of the built pictures fills the middle of the black screen.
    CImage playing, seqRoom, panel;
    ASSERT_EQ(LoadPng((dir_ / "builder-playing.png").string(), playing), 0);
    const uint32_t middle = playing.At(400, 300) & 0xFFFFFFu;
    EXPECT_TRUE(std::any_of(built.begin(), built.end(), [&](const auto &b) {
        return !Differ(middle, b.second);
    })) << std::hex << middle;
    EXPECT_EQ(playing.At(20, 20) & 0xFFFFFFu, 0u);
    // Afterwards the seq room: its tab lit where the in room's was.
    ASSERT_EQ(LoadPng((dir_ / "builder-seq-room.png").string(), seqRoom), 0);
    ASSERT_EQ(LoadPng((dir_ / "show-builder.png").string(), panel), 0);
    EXPECT_FALSE(Differ(seqRoom.At(514, 14), panel.At(404, 14)));
    EXPECT_TRUE(Differ(seqRoom.At(404, 14), panel.At(404, 14)));

    // The saved show holds the three, in name order, with the rows' settings.
    ASSERT_EQ(InitImageLinks(), 0);
    {
        CMemBlock image(CMemPool::Data());
        CStack stack;
        CShowSettings settings;
        CShowSlides slides(CMemPool::Objects(), 0, 8, 1.0f);
        ASSERT_EQ(ReadShowFileImage(CFileSp(show.string()), image), 0) << err;
        ASSERT_EQ(PushShowImage(stack, image), 0);
        ASSERT_EQ(PopShowHeader(stack, settings), 0);
        ASSERT_EQ(PopSlides(stack, slides, -1, nullptr), 0);
        std::vector<std::string> names;
        for (size_t i = 0; i < slides.Count(); ++i) {
            CSeqElement *slide = slides[i];
            if (!slide->ImageLink()) continue;
            names.push_back(slide->ImageLink()->ImageName());
            EXPECT_FLOAT_EQ(slide->displayDelay, 2.0f) << i;
            EXPECT_STREQ(slide->transitionName, "Dissolve") << i;   // the favourites as they start
            CSoundFxData sound;
            slide->GetSoundFx(sound);
            // No sound: the file stores none.
            EXPECT_EQ(sound.category, CSoundFxData::kCategoryNone) << i;
            EXPECT_EQ(sound.flags & CSoundFxData::kSoundSet, 0u) << i;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"alder.png", "birch.png", "Cedar.png"}));
        EXPECT_EQ(settings.clickToAdvance, 0);
        EXPECT_FLOAT_EQ(settings.delay, 2.0f);
        EXPECT_EQ(settings.loop, 0);
        DeleteShowSlides(slides);
    }
    TermImageLinks();
    // The stored "in room" block: memory dot 1 holds the rows as they were when it was clicked, and is
    // the current one.
    CPersistentStore store((dir_ / "state" / "vornstudio" / "store.dat").string());
    std::vector<uint8_t> block;
    ASSERT_EQ(store.Get("in room", "CStack", block), 0);
    ASSERT_EQ(block.size(), 352u);
    EXPECT_EQ(int32_t(ReadBE32(&block[0])), 2);
    for (int d = 1; d < 5; ++d) EXPECT_EQ(int32_t(ReadBE32(&block[size_t(4 * d)])), 0) << d;
    for (int row = 0; row < 6; ++row) EXPECT_EQ(int32_t(ReadBE32(&block[size_t(20 + 4 * row)])), 0) << row;
    EXPECT_EQ(int32_t(ReadBE32(&block[220])), 0);
}

TEST_F(Road, InTheSeqRoomTheLoaderSortsAndClicksPutPebblesOnTheSequence)
{
    std::string drop = "drop";
    for (const std::string &f : files_) drop += " " + f;
    ASSERT_EQ(Run({"wait 300", drop, "wait 300"}, "dropped"), 0);
    const std::vector<StoredPebble> dropped = Stored();
    ASSERT_EQ(dropped.size(), 5u);

    // All selected, the loader beside them puts them on the empty sequence; N lays them out by name.
    const C2iVector loader = LoaderMiddle(dropped);
    std::vector<std::string> lines = {"wait 300", "click 514 24", "wait 300", "key a control", "wait 400",
                                      "move 400 300", "wait 300", Shot("selected"),
                                      "click " + std::to_string(loader.x) + " " + std::to_string(loader.y),
                                      "wait 300", "move 400 300", "wait 300", Shot("loaded"), "key n", "wait 300"};
    for (const std::string &l : QuitWithoutSaving()) lines.push_back(l);
    ASSERT_EQ(Run(lines, "loaded"), 0);
    std::string err = Err("loaded.txt");
    EXPECT_NE(err.find("vorn: ask: Save the changes"), std::string::npos) << err;
    EXPECT_EQ(FilledCells("selected"), std::vector<bool>(kCells, false));
    std::vector<bool> five(kCells, false);
    std::fill(five.begin(), five.begin() + 5, true);
    EXPECT_EQ(FilledCells("loaded"), five);
    const std::vector<std::string> byName = {"beach.jpg", "clip.avi", "house.bmp", "title.shp", "tree.png"};
    EXPECT_EQ(ReadingOrder(), byName);

    // Tab four times gives the add-to-show mode: a click adds the pebble to the sequence and marks it
    // with the light corner. Then Option-N reverses the order.
    const std::vector<StoredPebble> sorted = Stored();
    const CiRect house = std::find_if(sorted.begin(), sorted.end(), [](const StoredPebble &p) {
                             return p.name == "house.bmp";
                         })->Rect();
    const C2iVector at{(house.left + house.right) / 2, (house.top + house.bottom) / 2};
    lines = {"wait 300", "click 514 24", "wait 300"};
    for (int i = 0; i < 4; ++i) lines.insert(lines.end(), {"key Tab", "wait 50"});
    lines.insert(lines.end(), {"click " + std::to_string(at.x) + " " + std::to_string(at.y), "wait 300",
                               "move 400 300", "wait 300", Shot("marked"), "key Tab", "wait 100", "key a control",
                               "wait 100", "key n option", "wait 300"});
    for (const std::string &l : QuitWithoutSaving()) lines.push_back(l);
    ASSERT_EQ(Run(lines, "marked"), 0);
    err = Err("marked.txt");
    std::vector<bool> one(kCells, false);
    one[0] = true;
    EXPECT_EQ(FilledCells("marked"), one);
    CImage marked;
    ASSERT_EQ(LoadPng((dir_ / "marked.png").string(), marked), 0);
    int corner = 0;
    for (int32_t dy = 0; dy < 4; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) corner += (marked.At(house.right - 2 + dx, house.top + dy) & 0xFFFFFF) == 0xE0E0E0;
    EXPECT_GE(corner, 6);
    EXPECT_EQ(ReadingOrder(), std::vector<std::string>(byName.rbegin(), byName.rend()));

    for (const char *name : {"dropped.txt", "loaded.txt", "marked.txt"}) {
        const std::string e = Err(name);
        for (const char *gone : {"PebbleClick", "EnterSeqRoom", "LeaveSeqRoom", "SaveSeqRoomState", "TearDownSeqRoom",
                                 "SeqPointerMode", "ResetSortPanelHighlight", "RestartSeqRoomNameBalloon"})
            EXPECT_EQ(e.find("vorn: seam: " + std::string(gone) + "\n"), std::string::npos) << name << gone;
        EXPECT_EQ(e.find("vorn: notify:"), std::string::npos) << e;
    }
}

} // namespace
