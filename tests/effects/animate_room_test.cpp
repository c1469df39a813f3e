// The animate room in the running program: its keys, the effect buttons and their dialog switch, the
// page panels it keeps, and the "edit room" block it reads and writes through the persistent store.
#include "animate_fixture.h"

#include "effects/CTextFxDlg.h"

#include "effects/CTransFav.h"
#include "effects/EditRoomState.h"
#include "effects/FavouriteSounds.h"
#include "effects/KeyRepeat.h"
#include "engine/common/CStack.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/io/CFile.h"
#include "shell/kit/CUITrans.h"

#include <cstring>

using namespace animtest;

namespace {

TEST(KeyRepeat, AHeldKeyStepsAtOnceThenFasterEachSecondDownToTenMilliseconds)
{
    KelvoSysTerminate_(0);
    CBackend::Start(CBackend::Type::Offscreen);
    COffscreenBackend &off = *COffscreenBackend::Running();
    off.SetKeyHeld(kVkRight, true);
    std::vector<int64_t> at;
    const uint64_t start = off.PeekMicros();
    RepeatWhileHeld(kVkRight, [&] {
        at.push_back(int64_t(off.PeekMicros() - start) / 1000);
        if (at.back() >= 3600) off.SetKeyHeld(kVkRight, false);
    });
    KelvoSysTerminate_(0);
    // The gaps: 250 and 100 ms, then 50 ms for a second, 25 for the next, 12 for the next, then 10 (each a
    // little longer on the driven clock, which every poll moves on).
    ASSERT_GT(at.size(), 60u);
    EXPECT_EQ(at[0], 0);
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
    EXPECT_NEAR(gaps[0], 250, 1);
    EXPECT_NEAR(gaps[1], 100, 1);
    auto gapAt = [&](int64_t ms) {
        for (size_t i = 1; i < at.size(); ++i)
            if (at[i] > ms) return gaps[i - 1];
        return int64_t(-1);
    };
    const struct { int64_t ms, gap; } phases[] = {{500, 50}, {1300, 50}, {1500, 25}, {2300, 25}, {2500, 12},
                                                 {3300, 12}, {3550, 10}};
    for (const auto &p : phases) EXPECT_NEAR(gapAt(p.ms), p.gap, 1) << p.ms;
}

class Room : public AnimateFixture {
protected:
    void SetUp() override
    {
        AnimateFixture::SetUp();
        Slides({0xFF2060A0u, 0xFFA06020u, 0xFF20A060u});
    }
    // What the persistent store holds under "edit room"; empty when there is none.
    static std::vector<uint8_t> StoredBlock()
    {
        CStack stack;
        if (stack.LoadAtom(nullptr, kEditRoomAtom, kEditRoomAtomType) != 0) return {};
        return {stack.Image(), stack.Image() + stack.Size()};
    }
    static void Store(const std::vector<uint8_t> &bytes)
    {
        CStack stack;
        ASSERT_EQ(stack.Push(bytes.data(), bytes.size()), 0);
        ASSERT_EQ(stack.SaveAtom(nullptr, kEditRoomAtom, kEditRoomAtomType), 0);
    }
};

TEST_F(Room, KeysStepTheSlidesGoToTheEndsAndChangeRooms)
{
    Enter();
    struct Step { int32_t vk; uint8_t ch; bool shift; long current; };
    const Step steps[] = {{kVkRight, 0, false, 1}, {kVkRight, 0, false, 2}, {kVkLeft, 0, false, 1},
                          {kVkHome, 0, false, 0}, {kVkEnd, 0, false, 2}, {kVkLeft, 0, true, 0},
                          {kVkRight, 0, true, 2}};
    for (const Step &s : steps) {
        Key(s.vk, s.ch, false, s.shift);
        EXPECT_EQ(Strip()->CurrentIndex(), s.current) << s.vk << (s.shift ? " shift" : "");
    }
    // The panels follow, and the current slide is the hot one.
    EXPECT_EQ(HotSlide().slide, Slide(2));
    EXPECT_EQ(PagePanels().current->Image()->At(120, 90), 0xFF20A060u);
    EXPECT_EQ(PagePanels().previous->Image()->At(88, 66), 0xFFA06020u);
    // With a dialog open the room's own steps beep (Left and Right belong to the dialog's list then).
    Button("in transition");
    const int beeps = Off().BeepCount();
    Key(kVkHome, 0, false);
    EXPECT_EQ(Off().BeepCount(), beeps + 1);
    EXPECT_EQ(Strip()->CurrentIndex(), 2);
    Key(kVkEscape, 27, false);
    EXPECT_EQ(DialogMode(), 0);
    Key('2', '2', false);
    Beat();
    EXPECT_EQ(CurrentRoom(), kSeqRoom);
}

TEST_F(Room, FramesOfTheStripAreNeitherSelectedNorDraggedHere)
{
    Enter();
    CElement *cell = (*Strip()->frames)[2];
    auto *thumb = reinterpret_cast<CElement *>(cell->UserData(2));
    Click(thumb);
    EXPECT_EQ(Slide(2)->selectionState, 0);
    EXPECT_EQ(Strip()->CurrentIndex(), 0);
    // The strip's own press is back once the room is left: a click makes the slide current.
    GoTo(kSeqRoom);
    Click(thumb);
    EXPECT_EQ(Strip()->CurrentIndex(), 2);
}

TEST_F(Room, SwitchingDialogsHalvesTheClosingFadeAndEndsTheUndoStep)
{
    Enter();
    Key(kVkRight, 0, false);
    Button("in transition");
    Click(Row(AnimateInDialog(), "Ripple"));
    ASSERT_NE(UndoRecord()->perform, nullptr);
    // The hide durations the interface transitions are asked for, as they make their transitions.
    static std::vector<float> hides;
    hides.clear();
    CUITrans::SetFactory([](CBaseTransition **out, CImage *o, CImage *f, CImage *t, const char *name) {
        hides.push_back(UITransHideSeconds);
        return GetImTransMgr()->CreateTransition(out, o, f, t, name);
    });
    Button("out transition");
    CUITrans::SetFactory(nullptr);
    EXPECT_EQ(DialogMode(), 2);
    ASSERT_EQ(hides.size(), 2u) << "the in dialog's hide, then the out dialog's show";
    EXPECT_FLOAT_EQ(hides[0], 0.2f);
    EXPECT_FLOAT_EQ(UITransHideSeconds, 0.4f);
    EXPECT_EQ(UndoRecord()->perform, nullptr);
    EXPECT_EQ(UndoRecord()->kind, 24);
    EXPECT_FALSE(AnimateInDialog()->dialogElement->Visible());
    EXPECT_TRUE(AnimateOutDialog()->dialogElement->Visible());
    EXPECT_EQ(Name(Slide(0)), "Ripple");
}

TEST_F(Room, ButtonsOpenNothingWhileTheirDialogIsOpenOrTheTextDialogHoldsTheRoom)
{
    Enter();
    Button("in transition");
    CElement *in = AnimateInDialog()->dialogElement;
    ASSERT_TRUE(in->Visible());
    // Its own button again: nothing is switched (the undo step stays).
    Click(Row(AnimateInDialog(), "Cut"));
    Button("in transition");
    EXPECT_NE(UndoRecord()->perform, nullptr);
    EXPECT_TRUE(in->Visible());
    Key(kVkEscape, 27, false);
    // The text dialog's mode: another button beeps and opens nothing.
    SetDialogMode(16);
    const int beeps = Off().BeepCount();
    Button("out transition");
    EXPECT_EQ(Off().BeepCount(), beeps + 1);
    EXPECT_EQ(DialogMode(), 16);
    ASSERT_NE(AnimateOutDialog(), nullptr);
    EXPECT_FALSE(AnimateOutDialog()->dialogElement->Visible());
    SetDialogMode(0);
}

TEST_F(Room, AFavouritePickedInTheRoomIsWrittenWithoutUndo)
{
    Enter();
    Key(kVkRight, 0, false);
    Button("in transition");
    Click(Row(AnimateInDialog(), "Ripple"));
    Key(kVkEscape, 27, false);
    ASSERT_EQ(DialogMode(), 0);
    TransitionFavourite(0).SetName("Cut");
    TransitionFavourite(0).speed = 1.0f;
    Click(FavouriteRow(1)->Dot(0));
    EXPECT_EQ(Name(Slide(0)), "Cut");
    EXPECT_EQ(Slide(0)->transitionSpeed, 1.0f);
    TransitionFavourite(4).SetName("Ripple");
    Click(FavouriteRow(2)->Dot(4));
    EXPECT_EQ(Name(Slide(1)), "Ripple");
    // Undo takes back the dialog's Ripple, which the favourite came after, not the favourite.
    Key('Z', 'z', true);
    EXPECT_EQ(Name(Slide(0)), "");
    EXPECT_EQ(Name(Slide(1)), "Ripple");
    // Only the four kinds have dots.
    CFiveFavs stray;
    EXPECT_EQ(stray.Setup("colour fx"), 14);
}

TEST_F(Room, TextEffectsOnAMovieSlideTellWhyAndTheOpenTextDialogRefusesTheOthers)
{
    Enter();
    CImLink movie;
    movie.SetFileSpec(CFileSp((pictures / "clip.avi").string()));
    CImLink *keep = Slide(0)->link;
    Slide(0)->link = &movie;
    Button("realtime text");
    Slide(0)->link = keep;
    EXPECT_EQ(Count("notify", "Text cannot be added to a movie slide."), 1);
    EXPECT_EQ(DialogMode(), 0);
    // On a picture the text dialog opens over the current slide, and the other buttons then beep.
    Button("realtime text");
    EXPECT_EQ(DialogMode(), 16);
    ASSERT_NE(TextFxDialog(), nullptr);
    EXPECT_TRUE(TextFxDialog()->root->Visible());
    for (const char *button : {"in transition", "sound fx"}) {
        const int beeps = Off().BeepCount();
        Button(button);
        EXPECT_EQ(Off().BeepCount(), beeps + 1) << button;
        EXPECT_EQ(DialogMode(), 16) << button;
    }
    EXPECT_EQ(Count("seam", "CTextFxDlg"), 0);
    ASSERT_EQ(TextFxDialog()->Cancel(), 0);
    EXPECT_EQ(DialogMode(), 0);
}

TEST_F(Room, APictureThatHasGoneStopsTheRefreshAndLaterPanelsKeepTheirs)
{
    Enter();
    Key(kVkRight, 0, false);
    // The first slide has no page before it; the last has none after it.
    EXPECT_EQ(PagePanels().previous->Image()->At(88, 66), 0xFF2060A0u);
    std::filesystem::remove(pictures / "slide1.png");
    const uint32_t next = PagePanels().next->Image()->At(88, 66);
    EXPECT_EQ(RefreshAnimatePanels(1), -43);
    EXPECT_EQ(PagePanels().next->Image()->At(88, 66), next);
    Key(kVkHome, 0, false);
    Key(kVkEnd, 0, false);
    Key(kVkRight, 0, false);
    EXPECT_EQ(PagePanels().next->Image()->At(88, 66) & 0xFFFFFFu, 0u);
}

TEST_F(Room, TheBlockIsWrittenOnlyWhenTheRoomWasSetUp)
{
    // Never entered: the stored block stays as it was.
    Finish();
    KelvoSysInitialize_(0, 0);
    const std::vector<uint8_t> mine = {1, 2, 3, 4, 5};
    Store(mine);
    KelvoSysTerminate_(0);
    Start();
    Finish();
    KelvoSysInitialize_(0, 0);
    EXPECT_EQ(StoredBlock(), mine);
    KelvoSysTerminate_(0);
    // Entered: the favourites are written, and the next run reads them back.
    Start();
    Enter();
    EXPECT_EQ(EditRoomStateLoaded(), 0) << "a block that is not whole is not taken";
    TransitionFavourite(1).SetName(std::string(64, 'x').c_str());
    TransitionFavourite(1).speed = 0.125f;
    Finish();
    KelvoSysInitialize_(0, 0);
    const std::vector<uint8_t> written = StoredBlock();
    KelvoSysTerminate_(0);
    ASSERT_EQ(written.size(), kEditRoomBlockBytes);
    Start();
    EXPECT_STREQ(TransitionFavourite(1).name, "Dissolve");
    Enter();
    EXPECT_EQ(EditRoomStateLoaded(), 1);
    EXPECT_EQ(std::string(TransitionFavourite(1).name), std::string(64, 'x'));
    EXPECT_EQ(TransitionFavourite(1).speed, 0.125f);
}

TEST_F(Room, AnotherVersionIsIgnoredAndReadAgainOnTheNextCall)
{
    TransitionFavourite(0).SetName("Ripple");
    CStack good;
    ASSERT_EQ(PushEditRoomBlock(good), 0);
    std::vector<uint8_t> block(good.Image(), good.Image() + good.Size());
    ResetTransitionFavourites();
    std::vector<uint8_t> other = block;
    other[other.size() - 64 + 11] = '9';
    Store(other);
    Enter();
    EXPECT_EQ(EditRoomStateLoaded(), 0);
    EXPECT_STREQ(TransitionFavourite(0).name, "Dissolve");
    EXPECT_EQ(LoadEditRoomState(nullptr), 0);
    EXPECT_EQ(EditRoomStateLoaded(), 0);
    Store(block);
    EXPECT_EQ(LoadEditRoomState(nullptr), 0);
    EXPECT_EQ(EditRoomStateLoaded(), 1);
    EXPECT_STREQ(TransitionFavourite(0).name, "Ripple");
    // Once read, never again in this run.
    Store(other);
    TransitionFavourite(0).SetName("Cut");
    EXPECT_EQ(LoadEditRoomState(nullptr), 0);
    EXPECT_STREQ(TransitionFavourite(0).name, "Cut");
}

TEST_F(Room, AFavouriteSoundWhoseFileMovedIsFoundInItsCategorysFolder)
{
    CSoundFxData &moved = *FavouriteSound(0), &lost = *FavouriteSound(1);
    moved.category = 0;
    moved.flags |= CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
    moved.SetFile(CFileSp("/no/longer/here/Chime.wav"));
    lost.category = 0;
    lost.SetFile(CFileSp("/no/longer/here/Nowhere.wav"));
    CStack stack;
    ASSERT_EQ(PushEditRoomBlock(stack), 0);
    ResetFavouriteSounds();
    ASSERT_EQ(PopEditRoomBlock(stack), 0);
    EXPECT_EQ(FavouriteSound(0)->file.LeafName(), "Chime.wav");
    EXPECT_EQ(CFile::Exists(FavouriteSound(0)->file), 0) << FavouriteSound(0)->file.Text();
    EXPECT_EQ(std::string(FavouriteSound(1)->file.Text()), "/no/longer/here/Nowhere.wav");
}

} // namespace
