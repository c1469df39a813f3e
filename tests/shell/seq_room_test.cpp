// The seq room in the running program: its keys on the driven clock, the click on a pebble in every pointer
// mode in and outside the room, the loader that follows the selection, and the "sort room" block.
#include "seq_room_fixture.h"

#include "collect/CEditMenu.h"
#include "engine/common/CStack.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/io/CPersistentStore.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MenuServices.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {

int g_posted = 0;
int g_refreshed = 0;
int g_shortcuts = 0;

class SeqRoom : public SeqRoomFixture {
protected:
    void SetUp() override
    {
        SeqRoomFixture::SetUp();
        saved_ = SeqRoomHost();
        CSeqRoomHost host = saved_;
        host.postPlayShow = [](CElement *) { ++g_posted; };
        host.refreshAnimatePanels = [](uint8_t) { ++g_refreshed; };
        SetSeqRoomHost(host);
        g_posted = g_refreshed = g_shortcuts = 0;
    }
    void TearDown() override
    {
        SetSeqRoomHost(saved_);
        SeqRoomFixture::TearDown();
    }
    void Ctrl(int32_t vk, uint8_t ch)
    {
        Off().InjectKey(vk, ch, false, true, false);
        Beat();
    }
    void Named(int32_t vk, bool shift = false)
    {
        Off().InjectKey(vk, vk == kVkBack ? 8 : 0, shift, false, false);
        Beat();
    }
    // Every pebble on the sequence through the loader.
    void LoadAll()
    {
        Beat(300);
        ASSERT_TRUE(SeqRoomLoader()->Visible());
        PressMiddle(SeqRoomLoader());
    }
    CSeqRoomHost saved_;
};

TEST_F(SeqRoom, SortLettersActOnlyAsCharactersAndOptionReverses)
{
    CPebbleSysOps *ops = PebbleOps();
    const std::map<uint8_t, int32_t> kinds = {{'h', 1}, {'w', 2}, {'t', 3}, {'s', 4}, {'n', 5}, {'d', 6},
                                              {'H', 1}, {'N', 5}, {'D', 6}};
    for (const auto &[ch, kind] : kinds) {
        ops->lastSortKind = 0;
        Type(ch);
        EXPECT_EQ(ops->lastSortKind, kind) << ch;
        EXPECT_EQ(ops->lastSortReverse, 0) << ch;
        ops->lastSortKind = 0;
        Type(ch, true);
        EXPECT_EQ(ops->lastSortKind, kind) << ch;
        EXPECT_EQ(ops->lastSortReverse, 1) << ch;
        ops->lastSortKind = 0;
        KeyDownOnly(std::toupper(ch), ch);
        EXPECT_EQ(ops->lastSortKind, 0) << ch;
    }
}

TEST_F(SeqRoom, ModeAndStripKeys)
{
    // Tab steps the modes and the heartbeat hands each to the pebbles' clicks.
    for (int32_t want : {1, 2, 3, 4, 0}) {
        Named(kVkTab);
        EXPECT_EQ(SeqPointerMode, want);
        EXPECT_EQ(HomeMode(), want);
    }
    Type(' ');
    EXPECT_EQ(SeqPointerMode, 0);
    // P posts the play once for its key-down and character; 2 is this room and does nothing.
    Type('p');
    Type('P');
    EXPECT_EQ(g_posted, 2);
    Type('2');
    EXPECT_EQ(CurrentRoom(), 1);
    const struct { uint8_t key; long room; } rooms[] = {{'3', 2}, {'4', 3}, {'1', 0}};
    for (const auto &r : rooms) {
        Type(r.key);
        Beat();
        EXPECT_EQ(CurrentRoom(), r.room) << r.key;
        GoTo(1);
    }

    LoadAll();
    CNanoFilmstrip *strip = NanoFilmstrip();
    ASSERT_EQ(Slides(), 5);
    Named(kVkHome);
    EXPECT_EQ(strip->CurrentIndex(), 0);
    Named(kVkRight);
    EXPECT_EQ(strip->CurrentIndex(), 1);
    Named(kVkLeft);
    EXPECT_EQ(strip->CurrentIndex(), 0);
    EXPECT_EQ(g_refreshed, 2);
    Named(kVkRight, true);
    EXPECT_EQ(strip->CurrentIndex(), 4);
    Named(kVkHome);
    Named(kVkEnd);
    EXPECT_EQ(strip->CurrentIndex(), 4);
}

TEST_F(SeqRoom, HeldArrowStepsFasterTheLongerItIsHeld)
{
    std::vector<int64_t> at;
    const uint64_t start = Off().PeekMicros();
    Off().SetKeyHeld(kVkLeft, true);
    StepWhileKeyHeld(kVkLeft, [&] {
        at.push_back(int64_t((Off().PeekMicros() - start) / 1000));
        if (at.back() >= 5400) Off().SetKeyHeld(kVkLeft, false);
    });
    ASSERT_GT(at.size(), 20u);
    EXPECT_EQ(at[0], 0);
    // The first repeat after the quarter second and its delay; then runs of 100, 50, 25, 12 and 10 ms,
    // each about a second long, and never faster.
    // Each run: its gap and how long it lasted.
    std::vector<std::pair<int64_t, int64_t>> runs;
    for (size_t i = 1; i < at.size(); ++i) {
        const int64_t gap = at[i] - at[i - 1];
        if (runs.empty() || std::llabs(runs.back().first - gap) > 1) runs.push_back({gap, 0});
        runs.back().second += gap;
    }
    ASSERT_GE(runs.size(), 6u);
    EXPECT_NEAR(runs[0].first, 350, 2);
    const int64_t waits[] = {100, 50, 25, 12, 10};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(runs[k + 1].first, waits[k], 1) << k;
        // A run ends on the first step past its second (the first 100 ms wait is in the first gap).
        if (k < 4) {
            EXPECT_GE(runs[k + 1].second, 1000 - waits[k] - 2) << k;
            EXPECT_LE(runs[k + 1].second, 1000 + 2 * waits[k]) << k;
        }
    }
    for (const auto &run : runs) EXPECT_GE(run.first, 10);
}

TEST_F(SeqRoom, ScaleAndDeleteKeysWithUndo)
{
    std::vector<float> before;
    for (CImElement *p : Pebbles()) before.push_back(GetPebbleInfo(p)->scale);
    for (uint8_t ch : {'-', '_'}) Type(ch);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(GetPebbleInfo(Pebbles()[i])->scale, before[i] * 0.64f, 1e-5);
    for (uint8_t ch : {'+', '='}) Type(ch);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(GetPebbleInfo(Pebbles()[i])->scale, before[i], 1e-5);

    for (int32_t vk : {kVkDelete, kVkBack}) {
        // A layout stored in the first dot makes it the current one; the delete lets it go.
        PressMiddle(Sort().CollapsedDot(0));
        ASSERT_EQ(Sort().CurrentDot(), 0);
        // Away from the dot, which would take the key itself.
        Move(400, 300);
        Named(vk);
        EXPECT_EQ(Pebbles().size(), 0u) << vk;
        EXPECT_EQ(Sort().CurrentDot(), -1);
        EXPECT_EQ(Sort().CollapsedDot(0)->ImageIndex(), CSortRoomLeftPanel::kDotStored);
        CUndoData *record = MenuCalls::UndoRecord();
        ASSERT_TRUE(record && record->canUndo);
        Ctrl('Z', 'z');
        EXPECT_EQ(Pebbles().size(), 5u);
        Ctrl('Y', 'y');
        EXPECT_EQ(Pebbles().size(), 0u);
        Ctrl('Z', 'z');
        ASSERT_EQ(Pebbles().size(), 5u);
        PebbleOps()->SelectAll(1);
    }
}

TEST_F(SeqRoom, GPilesUpTheSelectedPebbles)
{
    // Spread out, unselected ones stay where they are.
    std::vector<CImElement *> pebbles = Pebbles();
    for (size_t i = 0; i < pebbles.size(); ++i) Shift(pebbles[i], int32_t(i) * 60, int32_t(i) * 40);
    PebbleOps()->SetPebbleSelected(pebbles[4], 0);
    const CiRect kept = pebbles[4]->Location();
    auto spread = [&] {
        CiRect box;
        for (size_t i = 0; i < 4; ++i) box.Union(pebbles[i]->Location());
        return box.Width() + box.Height();
    };
    const int32_t before = spread();
    Type('g');
    EXPECT_LT(spread(), before / 2);
    EXPECT_EQ(pebbles[4]->Location(), kept);
}

TEST_F(SeqRoom, CommandKeys)
{
    PebbleOps()->SelectAll(0);
    Ctrl('A', 'a');
    EXPECT_EQ(Selected(), 5);
    Ctrl('I', 'i');
    EXPECT_EQ(Selected(), 0);
    PebbleOps()->SelectAll(1);

    // Copy wants exactly one selected slide: none beeps; one is pasted after the next pass.
    LoadAll();
    CNanoFilmstrip *strip = NanoFilmstrip();
    for (long i = 0; i < strip->SlotCount(); ++i)
        if (strip->SlideAt(i)) strip->SlideAt(i)->selectionState = CSeqElement::kNotSelected;
    const int beeps = Off().BeepCount();
    Ctrl('C', 'c');
    EXPECT_EQ(Off().BeepCount(), beeps + 1);
    strip->SlideAt(2)->selectionState = CSeqElement::kSelected;
    Ctrl('C', 'c');
    Ctrl('V', 'v');
    Beat();
    EXPECT_EQ(Slides(), 6);

    CMenuServices menus = MenuServices();
    const CMenuServices kept = menus;
    menus.showPlaybackShortcuts = [] { ++g_shortcuts; };
    SetMenuServices(menus);
    Ctrl('H', 'h');
    SetMenuServices(kept);
    EXPECT_EQ(g_shortcuts, 1);
}

// ---- the click on a pebble

struct ClickCase {
    const char *name;
    long room;
    int32_t mode;
    bool option, command;
    // What follows: taken, pebbles left, the pebble selected, slides added, marked, undoable.
    bool taken;
    size_t pebbles;
    int selected;
    long added;
    uint8_t marked;
};

TEST_F(SeqRoom, APebbleClickInEveryModeInAndOutsideTheRoom)
{
    const ClickCase cases[] = {
        {"standard", 1, 0, false, false, false, 5, -1, 0, 0},
        {"standard option deletes", 1, 0, true, false, true, 4, -1, 0, 0},
        {"standard command adds", 1, 0, false, true, true, 5, -1, 1, 0},
        {"add", 1, 1, false, false, true, 5, 1, 0, 0},
        {"subtract", 1, 2, false, false, true, 5, 0, 0, 0},
        {"delete", 1, 3, false, false, true, 4, -1, 0, 0},
        {"add to show", 1, 4, false, false, true, 5, -1, 1, 1},
        {"in room option deletes", 0, 0, true, false, true, 4, -1, 0, 0},
        {"in room command adds nothing", 0, 0, false, true, false, 5, -1, 0, 0},
        {"in room, mode 4 left behind", 0, 4, false, false, false, 5, -1, 0, 0},
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(c.name);
        GoTo(1);
        while (SeqPointerMode != c.mode) Named(kVkTab);
        PebbleOps()->SelectAll(c.mode == 2 ? 1 : 0);
        GoTo(c.room);
        ASSERT_EQ(CurrentRoom(), c.room);
        CImElement *pebble = Pebbles()[2];
        const long slides = Slides();
        Option(c.option);
        Command(c.command);
        CElement *taken = nullptr;
        CPlatformEvent press;
        press.message = kMsgLButtonDown;
        EXPECT_EQ(PebbleClick(pebble, &taken, C2iVector{}, press), 0);
        Option(false);
        Command(false);
        EXPECT_EQ(taken == pebble, c.taken);
        EXPECT_EQ(Pebbles().size(), c.pebbles);
        EXPECT_EQ(Slides() - slides, c.added);
        if (c.pebbles == 5) {
            if (c.selected >= 0) {
                EXPECT_EQ(pebble->State0(), c.selected);
            }
            EXPECT_EQ(pebble->inShowMark, c.marked);
        } else {
            // Deleted with undo.
            CUndoData *record = MenuCalls::UndoRecord();
            ASSERT_TRUE(record && record->canUndo && record->perform);
            record->perform(record);
            ASSERT_EQ(Pebbles().size(), 5u);
        }
        if (c.marked) {
            // Lowered below every other pebble.
            for (CImElement *p : Pebbles())
                if (p != pebble) {
                    EXPECT_LT(pebble->Priority(), p->Priority());
                }
        }
        GoTo(1);
        while (SeqPointerMode != 0) Named(kVkTab);
    }
    // Not a pebble.
    CElement *taken = nullptr;
    EXPECT_EQ(PebbleClick(Sort().Strip(), &taken, C2iVector{}, CPlatformEvent()), 9);
}

TEST_F(SeqRoom, ModeFourThroughTheDispatchAddsThePebbleUnderThePointerWithItsMark)
{
    for (int i = 0; i < 4; ++i) Named(kVkTab);
    ASSERT_EQ(HomeMode(), 4);
    CImElement *pebble = Pebbles()[0];
    for (CImElement *p : Pebbles())
        if (p->Priority() > pebble->Priority()) pebble = p;
    // Wherever the pile lies, the pebble well inside the surface.
    const CiRect surface = PebbleSurfaceElement()->LocalLocation();
    Shift(pebble, surface.Width() / 2 - pebble->Location().left, surface.Height() / 2 - pebble->Location().top);
    PressMiddle(pebble);
    EXPECT_EQ(Slides(), 1);
    EXPECT_EQ(pebble->inShowMark, 1);
    // Leaving mode 4 lets go of the marks; so does leaving the room.
    Named(kVkTab);
    EXPECT_EQ(pebble->inShowMark, 0);
}

// ---- the loader

TEST_F(SeqRoom, TheLoaderFollowsTheSelectionAndPutsItOnTheSequence)
{
    CElement *loader = SeqRoomLoader();
    ASSERT_TRUE(loader);
    Beat(300);
    ASSERT_TRUE(loader->Visible());
    // At the selection's anchor, in the pebble surface's place.
    C2iVector anchor;
    PebbleOps()->SelectionAnchor(anchor);
    const C2iVector surface = PebbleSurfaceElement()->LocalToKelvoDesktop(C2iVector{0, 0});
    EXPECT_EQ(loader->LocalToKelvoDesktop(C2iVector{0, 0}).x, surface.x + anchor.x);
    EXPECT_EQ(loader->LocalToKelvoDesktop(C2iVector{0, 0}).y, surface.y + anchor.y);

    // It follows a moved selection, but not before a quarter second has passed since it last did.
    for (CImElement *p : Pebbles()) Shift(p, 40, 30);
    const int32_t was = loader->LocalToKelvoDesktop(C2iVector{0, 0}).x;
    Beat(300);
    const int32_t moved = loader->LocalToKelvoDesktop(C2iVector{0, 0}).x;
    EXPECT_NE(moved, was);
    for (CImElement *p : Pebbles()) Shift(p, 40, 30);
    Beat(100);
    EXPECT_EQ(loader->LocalToKelvoDesktop(C2iVector{0, 0}).x, moved);
    Beat(200);
    EXPECT_NE(loader->LocalToKelvoDesktop(C2iVector{0, 0}).x, moved);

    // Hidden with nothing selected and in mode 4.
    PebbleOps()->SelectAll(0);
    Beat(300);
    EXPECT_FALSE(loader->Visible());
    PebbleOps()->SelectAll(1);
    for (int i = 0; i < 4; ++i) Named(kVkTab);
    Beat(300);
    EXPECT_FALSE(loader->Visible());
    Named(kVkTab);
    Beat(300);
    ASSERT_TRUE(loader->Visible());

    // A press puts the selected pebbles on the sequence after the current slide.
    PressMiddle(loader);
    EXPECT_FALSE(loader->Visible());
    EXPECT_EQ(Slides(), 5);
}

// ---- the "sort room" block

std::vector<uint8_t> StoredBlock(const std::filesystem::path &state)
{
    CPersistentStore store((state / "vornstudio" / "store.dat").string());
    std::vector<uint8_t> b;
    store.Get("sort room", "CStack", b);
    return b;
}

TEST_F(SeqRoom, TheSortRoomBlockRoundTripsByteForByte)
{
    // Dots 1 and 3 hold layouts, dot 3 is current.
    PressMiddle(Sort().CollapsedDot(0));
    PressMiddle(Sort().CollapsedDot(2));
    ASSERT_EQ(SaveSeqRoomState(nullptr), 0);
    const std::vector<uint8_t> first = StoredBlock(state_);
    ASSERT_EQ(first.size(), 88u + 64u);
    const uint8_t record[24] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(std::memcmp(first.data(), record, sizeof record), 0);
    for (size_t i = sizeof record; i < 88; ++i) EXPECT_EQ(first[i], 0) << i;
    EXPECT_STREQ(reinterpret_cast<const char *>(first.data() + 88), "version 0.19");
    for (size_t i = 88 + 12; i < first.size(); ++i) EXPECT_EQ(first[i], 0) << i;

    // Read back over other pictures, it stores the same bytes again.
    PressMiddle(Sort().CollapsedDot(4));
    ASSERT_EQ(LoadSeqRoomState(nullptr), 0);
    EXPECT_EQ(Sort().CurrentDot(), 2);
    ASSERT_EQ(SaveSeqRoomState(nullptr), 0);
    EXPECT_EQ(StoredBlock(state_), first);

    // The next run reads it on the first entry, which lets the current dot go.
    Finish();
    Start();
    GoTo(1);
    EXPECT_EQ(Sort().CollapsedDot(0)->ImageIndex(), 1);
    EXPECT_EQ(Sort().CollapsedDot(2)->ImageIndex(), 1);
    EXPECT_EQ(Sort().CollapsedDot(4)->ImageIndex(), 0);
    EXPECT_EQ(Sort().CurrentDot(), -1);
}

TEST_F(SeqRoom, ADamagedOrForeignBlockLeavesThePanelAsItWas)
{
    auto write = [](const std::vector<uint8_t> &bytes) {
        CStack stack;
        stack.Push(bytes.data(), bytes.size());
        ASSERT_EQ(stack.SaveAtom(nullptr, "sort room", "CStack"), 0);
    };
    auto defaults = [&] {
        for (long k = 0; k < CSortRoomLeftPanel::kDots; ++k) EXPECT_EQ(Sort().DotPicture(k), 0) << k;
        EXPECT_EQ(Sort().CurrentDot(), -1);
    };
    std::vector<uint8_t> good(88 + 64, 0);
    good[3] = 1;
    good[23] = 0;
    std::memcpy(good.data() + 88, "version 0.19", 12);
    for (size_t n = 0; n < good.size(); ++n) {
        write(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        EXPECT_EQ(LoadSeqRoomState(nullptr), n < 64 ? 2 : 0) << n;
        defaults();
    }
    std::vector<uint8_t> other = good;
    std::memcpy(other.data() + 88, "version 0.18", 12);
    write(other);
    EXPECT_EQ(LoadSeqRoomState(nullptr), 0);
    defaults();

    // Pictures 7 and -3 read as empty slots; a current dot of 5 is refused and the block still reads.
    std::vector<uint8_t> odd = good;
    odd[3] = 7;
    odd[4] = odd[5] = odd[6] = 0xFF, odd[7] = 0xFD;
    odd[11] = 2;
    odd[23] = 5;
    write(odd);
    EXPECT_EQ(LoadSeqRoomState(nullptr), 0);
    EXPECT_EQ(Sort().DotPicture(0), 0);
    EXPECT_EQ(Sort().DotPicture(1), 0);
    EXPECT_EQ(Sort().DotPicture(2), 2);
    EXPECT_EQ(Sort().CurrentDot(), -1);
    CStack stack;
    stack.Push(odd.data(), 88);
    EXPECT_EQ(Sort().LoadState(stack), 2);
}

} // namespace
