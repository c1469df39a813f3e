// The sound effect dialog and its mixer in the running program: what an apply writes into which slides,
// undo and redo, the controls, keys and dice on the driven clock, the favourite dots, the mixer's knobs,
// and sound files and discs that are not what they seem. Previews are read back from the wave player's
// and the CD player's records (nothing is heard on SDL's dummy driver).
#include "animate_fixture.h"

#include "../engine/cd_disc_image.h"
#include "effects/CMixerDialog.h"
#include "engine/common/CCDController.h"
#include "shell/kit/CPopUpMenu.h"
#include "effects/CSoundFxDlg.h"
#include "effects/FavouriteSounds.h"
#include "engine/common/CMixer.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/ui/CResourceEnv.h"
#include "os/CCdAudio.h"
#include "os/CMixerLines.h"
#include "os/CWavePlayer.h"
#include "os/ProgramRand.h"

#include <cmath>
#include <fstream>

using namespace animtest;

namespace {

const char *const kChimes[] = {"Bell", "Chime", "Gong", "Triangle"};

// Runs each test against the program itself with four slides, a disc image of its own and emptied
// playback records. The tests act through clicks, keys and direct calls on the dialog, then read
// the slides and the request records back.
class Sound : public AnimateFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which starts the program, so the CD player is already in
        // manual mode when the sound manager first reaches for the disc.
        CCdAudio::SetManualOutputForTests(true);
        CCdAudio::ClearRequests();
        // The process id in the name keeps two test processes running at once from writing into,
        // or deleting, each other's disc.
        disc = std::filesystem::temp_directory_path() / ("vorn-sound-disc-" + std::to_string(::getpid()));
        // A four-track disc for category 7, named before the sound manager opens its CD.
        ::setenv("VORN_CD_DEVICE", cdtest::WriteDisc(disc, Tracks(), 4).c_str(), 1);
        AnimateFixture::SetUp();
        Slides({0xFF2060A0u, 0xFFA06020u, 0xFF20A060u, 0xFF6020A0u});
        Enter();
        // Emptied last, after the program is up and the slides are in, so that a test counts only
        // the requests it causes itself.
        CWavePlayer::Instance().ClearRequests();
        CMixerLines::Instance().ResetForTests();
    }
    void TearDown() override
    {
        // The language and the random source are globals that outlive a test; left as a test set
        // them, they would change how letters and dice behave in the next one.
        CIntlSupport::language = 0;
        SetRandSource(nullptr);
        AnimateFixture::TearDown();
        ::unsetenv("VORN_CD_DEVICE");
        CCdAudio::SetManualOutputForTests(false);
        // Removed only after the base TearDown has taken the program down, so the image is not
        // deleted while the program may still have it open.
        std::filesystem::remove_all(disc);
        CMixerLines::Instance().ResetForTests();
    }
    // SetUp calls this on the finished object, not in a constructor, so a derived fixture can
    // override it to get a different disc.
    virtual std::vector<cdtest::Kind> Tracks() { return {cdtest::Kind::Audio, cdtest::Kind::Audio, cdtest::Kind::Audio, cdtest::Kind::Audio}; }

    // Goes the user's way, through the button, and expects dialog mode 4. The checks are EXPECT
    // because gtest's ASSERT needs a void function, so each caller asserts on the returned pointer
    // itself.
    CSoundFxDlg *Open()
    {
        Button("sound fx");
        EXPECT_EQ(DialogMode(), 4);
        CSoundFxDlg *d = AnimateSoundDialog();
        EXPECT_NE(d, nullptr);
        return d;
    }
    void Current(long i)
    {
        // The index is set directly instead of by a click on the strip, so the panels have to be
        // refreshed by hand afterwards.
        Strip()->SetCurrentIndex(i);
        RefreshAnimatePanels(1);
    }
    static CSoundFxData Of(CSeqElement *slide)
    {
        CSoundFxData s;
        slide->GetSoundFx(s);
        return s;
    }
    // A sound every slide starts from: levels 40, so that an apply's 127 shows.
    static CSoundFxData Marked(int32_t track)
    {
        CSoundFxData s(CSoundFxData::kCategoryCD);
        // The flags an apply writes for a plain CD sound: 0x04 goes with the CD and 0x08 with a
        // wave file, as the table in the first test shows. Options add their own bits: loop 0x01,
        // continue 0x02, fade 0x10.
        s.flags = 0x100 | 0x04 | 0x40;
        s.cdTrack = track;
        s.cdLevel = s.waveLevel = s.masterLevel = 40;
        return s;
    }
    void MarkAll()
    {
        // Slide i gets track i + 1, so slides 0 to 3 carry tracks 1 to 4. A slide that was left
        // alone can then be told by its own number, and one written by mistake shows at once.
        for (long i = 0; i < 4; ++i) Slide(i)->SetSoundFx(Marked(int32_t(i + 1)));
    }
    // The dialog's control at a path below the dialog element.
    static CElement *Control(CSoundFxDlg *d, const char *path) { return d->dialogElement->FindByPathName(path); }
    static CElement *ListRow(CSoundFxDlg *d, long row) { return d->soundList->Row(row); }
    // Returns copies in the order they were recorded, so the result stays valid after the player's
    // record is cleared.
    static std::vector<WaveRequest> Waves(WaveRequest::Kind kind)
    {
        std::vector<WaveRequest> out;
        for (const WaveRequest &r : CWavePlayer::Instance().Requests())
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    static std::vector<CdRequest> CdPlays()
    {
        std::vector<CdRequest> out;
        for (const CdRequest &r : CCdAudio::Requests())
            if (r.kind == CdRequest::Kind::Play) out.push_back(r);
        return out;
    }
    static std::string Leaf(const CSoundFxData &s) { return s.file.LeafName(); }
    // A script fed from the next pump: the waits hold its keys back on the driven clock.
    void Script(const std::string &text)
    {
        const std::string path = (state_ / "input.vs").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. The long last wait keeps the script from running out while the test is
        // still going on.
        std::ofstream(path) << text << "\nwait 100000000\n";
        std::string error;
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_EQ(Off().LoadScript(path, error), 0) << error;
    }
    // The key stays down until it is released by a second call, so tests put a true and a false
    // call around the clicks that need it.
    void Option(bool held) { Off().SetKeyHeld(kVkMenu, held); }
    void Command(bool held) { Off().SetKeyHeld(kVkControl, held); }

    std::filesystem::path disc;
};

// ---- what an apply writes

TEST_F(Sound, ApplyWritesTheControlsIntoTheSelectedAndTheCurrentSlides)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    // The first three fields are what is set in the dialog; category_ and those after it are what
    // the slides must hold afterwards. The two categories differ where nothing was chosen:
    // category 3 with no row and no option is written as 5.
    const struct Case {
        long category;
        long row;                 // -1 none
        std::vector<int> options; // loop, continue, fade
        int32_t category_;
        uint32_t flags;
        int32_t track;
        const char *leaf;
    } table[] = {
        {5, -1, {}, 5, 0x100, 0, ""},
        {5, -1, {2}, 5, 0x100 | 0x10 | 0x40, 0, ""},
        {7, 3, {}, 7, 0x100 | 0x04 | 0x40, 4, ""},
        {7, 0, {0, 1}, 7, 0x100 | 0x04 | 0x40 | 0x01 | 0x02, 1, ""},
        {0, 2, {}, 0, 0x100 | 0x08 | 0x40, 0, "Gong.wav"},
        {6, 0, {0}, 6, 0x100 | 0x08 | 0x40 | 0x01, 0, "Beep.wav"},
        // A wave category with no row and no option: no sound at all.
        {3, -1, {}, 5, 0x100, 0, ""},
        {3, -1, {0}, 3, 0x100 | 0x08 | 0x40 | 0x01, 0, ""},
    };
    for (const Case &c : table) {
        // Every round starts from the marks again. Otherwise the 127 levels of the round before
        // would hide an apply that wrote nothing.
        MarkAll();
        // Slides 0 and 3 are selected, 1 is current and 2 is only in selection state 1, so an
        // apply should reach 0, 1 and 3 and pass over 2.
        Select({0, 3});
        Slide(2)->selectionState = 1;
        Current(1);
        ASSERT_EQ(d->SelectCategory(c.category), 0);
        // Comes after the category, because the row counts within that category's list. On the CD
        // row r is track r + 1, so row 3 gives track 4; in category 0 row 2 is Gong.
        d->soundList->Highlight(c.row);
        // The dialog is the same one in all rounds, so all three options are cleared first, or
        // those of the round before would leak into this one.
        for (int o = 0; o < 3; ++o) d->SetOption(o, 0);
        for (int o : c.options) d->SetOption(o, 1);
        d->Apply();
        const std::string at = "category " + std::to_string(c.category) + " row " + std::to_string(c.row);
        for (long i : {0L, 1L, 3L}) {
            const CSoundFxData s = Of(Slide(i));
            EXPECT_EQ(s.category, c.category_) << at;
            EXPECT_EQ(s.flags, c.flags) << at;
            // The track is compared only where the CD bit is expected; for the other rows the 0 in
            // the table is just a filler.
            if (c.flags & 0x04) {
                EXPECT_EQ(s.cdTrack, c.track) << at;
            }
            EXPECT_EQ(Leaf(s), c.leaf) << at;
            for (int32_t level : {s.cdLevel, s.waveLevel, s.masterLevel}) EXPECT_EQ(level, 127) << at;
        }
        // In selection state 1 and not current: untouched.
        EXPECT_EQ(Of(Slide(2)).cdTrack, 3) << at;
        EXPECT_EQ(Of(Slide(2)).masterLevel, 40) << at;
    }
}

// A slide counts as used here when it has a link, and what matters is where in the strip the used
// slide stands, not which slide the apply writes.
TEST_F(Sound, OnlyAUsedSlidePastTheFirstMarksTheShowChanged)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    std::vector<CImLink *> links;
    for (long i = 0; i < 4; ++i) links.push_back(Slide(i)->link);
    for (long used : {0L, 1L}) {
        // Leaves exactly one slide with its link. Slide 0 is current in both rounds, so only the
        // place of the remaining link separates the expected 0 from the expected 1.
        for (long i = 0; i < 4; ++i) Slide(i)->link = i == used ? links[size_t(i)] : nullptr;
        Strip()->changed = 0;
        Current(0);
        d->Apply();
        EXPECT_EQ(Strip()->changed, used > 0 ? 1 : 0) << used;
    }
    // The links were only borrowed: they go back to their slides so that the teardown finds the
    // strip as it was built.
    for (long i = 0; i < 4; ++i) Slide(i)->link = links[size_t(i)];
}

// ---- undo and redo

TEST_F(Sound, UndoTakesBackTheLastChangeOnlyAndRedoWritesItAgain)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    MarkAll();
    // One selected slide and a different current one, so each apply writes two slides and a single
    // undo has to take both back.
    Select({2});
    Current(1);
    d->SelectCategory(0);
    d->soundList->Highlight(0);
    d->Apply();
    // The second apply changes both the file and the loop option, so undo must bring back Bell
    // without the 0x01 bit, not just the name.
    d->soundList->Highlight(2);
    d->SetOption(CSoundFxDlg::kLoop, 1);
    d->Apply();
    for (long i : {1L, 2L}) ASSERT_EQ(Leaf(Of(Slide(i))), "Gong.wav");

    Key('Z', 'z', true);
    for (long i : {1L, 2L}) {
        EXPECT_EQ(Leaf(Of(Slide(i))), "Bell.wav") << i;
        EXPECT_EQ(Of(Slide(i)).flags, 0x100u | 0x08 | 0x40) << i;
    }
    // The controls show the current slide's sound again.
    EXPECT_EQ(d->soundList->SelectedPosition(), 0);
    EXPECT_EQ(d->OptionOn(CSoundFxDlg::kLoop), 0);
    // The record now stands on its redo side, which is why the second Ctrl+Z below changes
    // nothing.
    EXPECT_EQ(UndoRecord()->canUndo, 0);
    // Only the last change: a second undo has nothing to take back.
    Key('Z', 'z', true);
    EXPECT_EQ(Leaf(Of(Slide(1))), "Bell.wav");

    Key('Y', 'y', true);
    for (long i : {1L, 2L}) {
        EXPECT_EQ(Leaf(Of(Slide(i))), "Gong.wav") << i;
        EXPECT_EQ(Of(Slide(i)).flags, 0x100u | 0x08 | 0x40 | 0x01) << i;
    }
    EXPECT_EQ(d->soundList->SelectedPosition(), 2);
    // Slides 0 and 3 were in neither apply, so they still carry tracks 1 and 4 after the undo and
    // the redo.
    EXPECT_EQ(Of(Slide(0)).cdTrack, 1);
    EXPECT_EQ(Of(Slide(3)).cdTrack, 4);
}

TEST_F(Sound, UndoLeavesASlideThatLeftTheTableAlone)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    MarkAll();
    Select({0});
    Current(1);
    d->SelectCategory(0);
    d->soundList->Highlight(1);
    d->Apply();
    // The first slide leaves the table; another takes its slot.
    CSeqElement *gone = Slide(0);
    CSeqElement *other = nullptr;
    ASSERT_EQ(CNanoFilmstrip::NewSlideRecord(other, nullptr), 0);
    (*Strip()->Slides())[0] = other;
    Key('Z', 'z', true);
    // Undo goes by the slide and not by its slot: the removed slide keeps Chime, the newcomer in
    // slot 0 keeps its empty sound, and slide 1, still in the table, gets its track 2 back.
    EXPECT_EQ(Leaf(Of(gone)), "Chime.wav");
    EXPECT_EQ(Of(other).flags, 0x100u);
    EXPECT_EQ(Of(Slide(1)).cdTrack, 2);
    (*Strip()->Slides())[0] = gone;
    // Deleted only after the old slide is back in slot 0, so the table never holds a pointer to a
    // deleted record.
    delete other;
}

// ---- the controls on the driven clock

TEST_F(Sound, CategoryButtonsStopAPreviewAndLabelsOnlyOnceSomethingWasTouched)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    Current(1);
    // Nothing touched since the dialog opened: the label stops nothing.
    Click(Control(d, "category labels|category 1"));
    EXPECT_EQ(d->category, 0);
    EXPECT_TRUE(Waves(WaveRequest::Kind::Stop).empty());
    // Control names count from 1 and categories from 0: button 2 picks category 1, and label 1
    // picks category 0.
    const struct { const char *control; } table[] = {{"category buttons|category 2 button"}, {"category labels|category 1"}};
    for (const auto &row : table) {
        CWavePlayer::Instance().ClearRequests();
        Click(ListRow(d, 1));
        ASSERT_EQ(Waves(WaveRequest::Kind::Play).size(), 1u) << row.control;
        // The expected file depends on the round before. The first starts in category 0, where row
        // 1 is Chime; its button press then leaves category 1, where row 1 is Knock.
        EXPECT_EQ(CFileSp(Waves(WaveRequest::Kind::Play)[0].path).LeafName(), d->category == 0 ? "Chime.wav" : "Knock.wav");
        EXPECT_EQ(d->previewKind, CSoundFxDlg::kWavePreview);
        Click(Control(d, row.control));
        EXPECT_EQ(Waves(WaveRequest::Kind::Stop).size(), 1u) << row.control;
        EXPECT_EQ(d->previewKind, CSoundFxDlg::kNoPreview);
    }
}

TEST_F(Sound, EscKeepsTheChangeAndEnterWritesOnceMoreAndKeepsThePreview)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    Current(1);
    Click(Control(d, "category buttons|category 1 button"));
    Click(ListRow(d, 2));
    // The click on the row has already written the slide, so Esc has nothing to save and only
    // closes the dialog and stops the preview.
    ASSERT_EQ(Leaf(Of(Slide(1))), "Gong.wav");
    Key(kVkEscape, 27, false);
    EXPECT_EQ(DialogMode(), 0);
    EXPECT_FALSE(d->dialogElement->Visible());
    EXPECT_EQ(Leaf(Of(Slide(1))), "Gong.wav");
    EXPECT_EQ(Waves(WaveRequest::Kind::Stop).size(), 1u);

    d = Open();
    Click(ListRow(d, 3));
    // Empties the slide behind the dialog's back. Triangle can then be found on it only if Enter
    // writes the controls once more.
    Slide(1)->SetSoundFx(CSoundFxData());
    CWavePlayer::Instance().ClearRequests();
    Key(kVkReturn, 13, false);
    EXPECT_EQ(DialogMode(), 0);
    EXPECT_EQ(Leaf(Of(Slide(1))), "Triangle.wav");
    // Unlike Esc, Enter leaves the sound playing: no stop is recorded after the key.
    EXPECT_TRUE(Waves(WaveRequest::Kind::Stop).empty());
    EXPECT_EQ(d->category, 0);
}

// A random source that never varies makes every draw land on row 2, so the last draw is known
// beforehand: Swish in category 1 and track 3 on the CD.
int Twos() { return 2; }

TEST_F(Sound, TheDiceBeepWithNoSoundAuditionInRoundsUntilAKeyAndWriteTheLastDraw)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    Current(1);
    MarkAll();
    ClearUndo();
    const int beeps = Off().BeepCount();
    Click(Control(d, "dice"));
    // With no sound to draw from, one beep is the whole effect: no preview, no undo record, and
    // the slide keeps its marked track 2.
    EXPECT_EQ(Off().BeepCount(), beeps + 1);
    EXPECT_TRUE(CWavePlayer::Instance().Requests().empty());
    EXPECT_EQ(UndoRecord()->perform, nullptr);
    EXPECT_EQ(Of(Slide(1)).cdTrack, 2);

    // Rounds of 2 s on waves, 5 s on the CD: a key after 6 s ends the third wave round, and after 12 s
    // the third CD round.
    SetRandSource(Twos);
    // With a fade of half a second a wave round takes about 2.5 s, so rounds start near 0, 2.5 and
    // 5 s and the key at 6 s falls in the third. CD rounds take about 5.5 s and start near 0, 5.5
    // and 11 s, so 12 s is in the third as well.
    const struct { long category; int64_t keyMs; int64_t roundMs; } table[] = {{1, 6000, 2500}, {7, 12000, 5500}};
    for (const auto &row : table) {
        d->SelectCategory(row.category);
        CWavePlayer::Instance().ClearRequests();
        CCdAudio::ClearRequests();
        const int beepsBefore = Off().BeepCount();
        // Loaded before the click, because the dice keep auditioning inside Click and it returns
        // only after the key has come.
        Script("wait " + std::to_string(row.keyMs) + "\nkey Space");
        const uint64_t start = Off().PeekMicros();
        Click(Control(d, "dice"));
        const int64_t tookMs = int64_t(Off().PeekMicros() - start) / 1000;
        EXPECT_EQ(Off().BeepCount(), beepsBefore);
        EXPECT_GE(tookMs, row.keyMs) << row.category;
        // The key may be noticed late, but by less than one round; a longer time would mean that a
        // new round was started after it.
        EXPECT_LT(tookMs, row.keyMs + row.roundMs) << row.category;
        if (row.category == 7) {
            EXPECT_EQ(CdPlays().size(), 3u);
            // Row 2 of the disc's list is track 3, as the list counts from 0 and the tracks from
            // 1.
            for (const CdRequest &r : CdPlays()) EXPECT_EQ(r.from, 3);
            EXPECT_EQ(Of(Slide(1)).cdTrack, 3);
            EXPECT_EQ(Of(Slide(1)).flags, 0x100u | 0x04 | 0x40);
        } else {
            const std::vector<WaveRequest> plays = Waves(WaveRequest::Kind::Play);
            ASSERT_EQ(plays.size(), 3u);
            // A round: 2 s of sound, then its fade of half a second (in the fades' 100 ms steps).
            for (size_t k = 1; k < plays.size(); ++k) EXPECT_NEAR(double(plays[k].timeMs - plays[k - 1].timeMs), 2450.0, 60.0);
            EXPECT_EQ(CFileSp(plays.back().path).LeafName(), "Swish.wav");
            EXPECT_EQ(Leaf(Of(Slide(1))), "Swish.wav");
        }
        EXPECT_EQ(UndoRecord()->kind, kUndoSound);
    }

    // Over an empty list nothing happens at all.
    d->SelectCategory(8);
    // The show is untitled, so category 8 has no folder to list. Here the dice do not even beep,
    // unlike in the case with no sound at the start.
    ASSERT_EQ(d->soundList->RowCount(), 0);
    ClearUndo();
    CWavePlayer::Instance().ClearRequests();
    const int beepsBefore = Off().BeepCount();
    Click(Control(d, "dice"));
    EXPECT_EQ(Off().BeepCount(), beepsBefore);
    EXPECT_EQ(UndoRecord()->perform, nullptr);
    EXPECT_TRUE(CWavePlayer::Instance().Requests().empty());
}

TEST_F(Sound, KeysJumpByLetterStepRowsAndPagesAndFollowTheCurrentSlide)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    Current(1);
    Click(Control(d, "category buttons|category 1 button"));
    // Letters jump, unless the interface language is 1.
    CIntlSupport::language = 1;
    Key('G', 'g', false);
    EXPECT_EQ(d->soundList->SelectedPosition(), -1);
    CIntlSupport::language = 0;
    Key('G', 'g', false);
    EXPECT_EQ(d->soundList->SelectedPosition(), 2);
    EXPECT_EQ(Leaf(Of(Slide(1))), "Gong.wav");
    EXPECT_EQ(d->touched, 1);

    // Up at row 0 stays there and writes it again.
    d->soundList->Highlight(0);
    // Highlight alone does not write to the slide, and the slide is emptied here, so Bell can only
    // come from the Up key, even though the row does not move.
    Slide(1)->SetSoundFx(CSoundFxData());
    ClearUndo();
    Key(kVkUp, 0, false);
    EXPECT_EQ(d->soundList->SelectedPosition(), 0);
    EXPECT_EQ(Leaf(Of(Slide(1))), "Bell.wav");
    EXPECT_EQ(UndoRecord()->kind, kUndoSound);
    Key(kVkDown, 0, false);
    EXPECT_EQ(Leaf(Of(Slide(1))), "Chime.wav");

    // Right and Left step the current slide and show its sound.
    CSoundFxData other(CSoundFxData::kCategoryCD);
    other.flags = 0x100 | 0x04 | 0x40 | 0x02;
    // Track 2 is row 1, the same row that Chime has in category 0. The category and the continue
    // option are therefore what prove that the controls followed the slide both ways.
    other.cdTrack = 2;
    Slide(2)->SetSoundFx(other);
    Key(kVkRight, 0, false);
    EXPECT_EQ(Strip()->CurrentIndex(), 2);
    EXPECT_EQ(d->category, 7);
    EXPECT_EQ(d->soundList->SelectedPosition(), 1);
    EXPECT_EQ(d->OptionOn(CSoundFxDlg::kContinue), 1);
    Key(kVkLeft, 0, false);
    EXPECT_EQ(Strip()->CurrentIndex(), 1);
    EXPECT_EQ(d->category, 0);
    EXPECT_EQ(d->soundList->SelectedPosition(), 1);
    EXPECT_EQ(d->OptionOn(CSoundFxDlg::kContinue), 0);
}

TEST_F(Sound, TheShowsMediaFolderListsItsWavesAndPagesMoveEightRows)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    // Untitled: nothing to list.
    d->SelectCategory(8);
    EXPECT_EQ(d->soundList->RowCount(), 0);
    // A dotted folder keeps its dot: the extension is cut in the leaf only.
    const std::filesystem::path folder = state_ / "My.Shows";
    std::filesystem::create_directories(folder / "TripMedia");
    // Copies a real wave from the build's own sounds, so the listed files can also be played.
    std::ifstream wave(std::string(VORN_BUILD_DIR) + "/ornaos/sounds/mine/Beep.wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(wave)), std::istreambuf_iterator<char>());
    for (int k = 0; k < 20; ++k) {
        char name[32];
        // Two digits make the name order equal the number order, so row 10 is Sound10.
        std::snprintf(name, sizeof name, "Sound%02d.wav", k);
        std::ofstream(folder / "TripMedia" / name, std::ios::binary) << bytes;
    }
    ASSERT_EQ(OpenSavedFile(CFileSp((folder / "Trip.sas").string()), "VORN", "Oshw"), 0);
    // Category 8 is already chosen with its empty list, so the test goes to another category and
    // back to have the list built again for the opened show.
    d->SelectCategory(0);
    d->SelectCategory(8);
    ASSERT_EQ(d->soundList->RowCount(), 20);
    CElement *rows = d->soundList->ListMenu()->MenuElement();
    Key(kVkNext, 0, false);
    // Rows are 21 pixels high and a page is 8 rows, so the first page down scrolls by 168. The
    // second would reach row 16 but stops at row 12, where the last 8 of the 20 rows fill the
    // view. A page up from there gives row 4, which leaves row 10 in sight for the click.
    EXPECT_EQ(rows->Location().top, -8 * 21);
    Key(kVkNext, 0, false);
    EXPECT_EQ(rows->Location().top, -(20 - 8) * 21);
    Key(kVkPrior, 0, false);
    EXPECT_EQ(rows->Location().top, -4 * 21);
    Current(1);
    Click(ListRow(d, 10));
    EXPECT_EQ(Of(Slide(1)).file.PosixPath(), (folder / "TripMedia" / "Sound10.wav").string());
    EXPECT_EQ(Of(Slide(1)).category, 8);
    CloseSavedFile();
}

// ---- the favourite dots

TEST_F(Sound, FavouriteDotsStoreShowAndApplyAndOptionOnlyEmptiesTheDot)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    // The favourites row is asked for by the same number, 4, as the sound dialog's mode.
    CFiveFavs *row = FavouriteRow(4);
    ASSERT_NE(row, nullptr);
    Current(1);
    CSoundFxData fav(CSoundFxData::kCategoryCD);
    fav.flags = 0x100 | 0x04 | 0x40 | 0x10;
    fav.cdTrack = 3;
    *FavouriteSound(0) = fav;
    // The dot's state is kept apart from the stored sound. It decides what a press does: a plain
    // or marked dot applies its favourite, an empty one takes the controls in.
    row->ShowDot(0, CFiveFavs::kPlain);
    row->ShowDot(1, CFiveFavs::kEmpty);

    // A full dot shows its sound and applies it.
    CCdAudio::ClearRequests();
    Click(row->Dot(0));
    EXPECT_EQ(row->current, 0);
    EXPECT_EQ(row->DotState(0), CFiveFavs::kMarked);
    EXPECT_EQ(d->category, 7);
    EXPECT_EQ(d->soundList->SelectedPosition(), 2);
    EXPECT_EQ(d->OptionOn(CSoundFxDlg::kFade), 1);
    EXPECT_EQ(CdPlays().size(), 1u);
    EXPECT_EQ(Of(Slide(1)).cdTrack, 3);
    // A press on the current dot applies again.
    Slide(1)->SetSoundFx(CSoundFxData());
    // The slide was emptied just before, so its track 3 shows that a press on the already marked
    // dot is not ignored.
    Click(row->Dot(0));
    EXPECT_EQ(Of(Slide(1)).cdTrack, 3);

    // Option empties the marked dot; the favourite keeps its sound and nothing is applied.
    Slide(1)->SetSoundFx(CSoundFxData());
    ClearUndo();
    Option(true);
    Click(row->Dot(0));
    Option(false);
    EXPECT_EQ(row->DotState(0), CFiveFavs::kEmpty);
    EXPECT_EQ(row->current, -1);
    // Only the dot's state was cleared. The stored sound lies unused until the next plain press
    // writes over it.
    EXPECT_EQ(FavouriteSound(0)->cdTrack, 3);
    EXPECT_EQ(Of(Slide(1)).flags, 0x100u);
    EXPECT_EQ(UndoRecord()->perform, nullptr);

    // An empty dot stores the controls, its levels kept, and applies them.
    FavouriteSound(1)->masterLevel = 60;
    d->SelectCategory(0);
    d->soundList->Highlight(0);
    d->SetOption(CSoundFxDlg::kFade, 0);
    Click(row->Dot(1));
    EXPECT_EQ(row->DotState(1), CFiveFavs::kMarked);
    EXPECT_EQ(row->current, 1);
    EXPECT_EQ(Leaf(*FavouriteSound(1)), "Bell.wav");
    EXPECT_EQ(FavouriteSound(1)->masterLevel, 60);
    EXPECT_EQ(Leaf(Of(Slide(1))), "Bell.wav");
    EXPECT_EQ(UndoRecord()->kind, kUndoSound);
    // The next plain press on the emptied dot stores anew.
    d->soundList->Highlight(3);
    // Dot 0 still holds the CD favourite underneath, but its state is empty, so this press stores
    // Triangle instead of applying track 3.
    Click(row->Dot(0));
    EXPECT_EQ(Leaf(*FavouriteSound(0)), "Triangle.wav");
    EXPECT_EQ(FavouriteSound(0)->category, 0);
}

TEST_F(Sound, ADotPickedWithTheDialogClosedWritesAndPlaysTheFavourite)
{
    CSoundFxData fav(0, (std::string(VORN_BUILD_DIR) + "/ornaos/sounds/chimes/Gong.wav").c_str());
    fav.flags = 0x100 | 0x08 | 0x40;
    *FavouriteSound(2) = fav;
    CFiveFavs *row = FavouriteRow(4);
    ASSERT_NE(row, nullptr);
    row->ShowDot(2, CFiveFavs::kPlain);
    Select({3});
    Current(1);
    ClearUndo();
    // No dialog is open, yet the press creates one to do the work; the mode stays 0, so it is
    // never shown to the user as the current dialog.
    Click(row->Dot(2));
    EXPECT_NE(AnimateSoundDialog(), nullptr);
    EXPECT_EQ(DialogMode(), 0);
    for (long i : {1L, 3L}) EXPECT_EQ(Leaf(Of(Slide(i))), "Gong.wav") << i;
    EXPECT_EQ(Of(Slide(0)).flags, 0x100u);
    ASSERT_EQ(Waves(WaveRequest::Kind::Play).size(), 1u);
    EXPECT_EQ(CFileSp(Waves(WaveRequest::Kind::Play)[0].path).LeafName(), "Gong.wav");
    // The preview is started and stopped again, once each, and unlike a press in the open dialog
    // this leaves no undo record.
    EXPECT_EQ(Waves(WaveRequest::Kind::Stop).size(), 1u);
    EXPECT_EQ(UndoRecord()->perform, nullptr);
}

// ---- bad files and discs

TEST_F(Sound, WavesThatAreNotWavesAreListedAndWrittenButPlayNothing)
{
    const std::filesystem::path folder = state_ / "odd";
    std::filesystem::create_directories(folder);
    // Three ways for a file to fail behind a good name: text without a wave header, no bytes at
    // all, and a file that may not be opened.
    std::ofstream(folder / "Text.wav") << "this is no wave at all";
    std::ofstream(folder / "Empty.wav");
    // Unreadable (to anyone but root, who reads it and finds no wave either).
    std::ofstream(folder / "Locked.wav") << "RIFF";
    std::filesystem::permissions(folder / "Locked.wav", std::filesystem::perms::none);
    CSoundMgr *manager = GetSoundMgr();
    ASSERT_NE(manager, nullptr);
    CFileSp spec;
    ASSERT_EQ(spec.Set(folder.string()), 0);
    const CFileSp kept = manager->Folders()[0];
    // Folder 0 is what category 0 lists, so swapping it before the dialog opens puts the odd files
    // in place of the chimes.
    manager->Folders()[0] = spec;
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    Current(1);
    d->SelectCategory(1);
    // Going to category 1 first makes the return to category 0 a real change, which reads the
    // swapped folder.
    d->SelectCategory(0);
    std::vector<std::string> names;
    for (long r = 0; r < d->soundList->RowCount(); ++r) names.push_back((*manager->Cells())[size_t(r)]->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Empty", "Locked", "Text"}));
    for (long r = 0; r < d->soundList->RowCount(); ++r) {
        CWavePlayer::Instance().ClearRequests();
        Click(ListRow(d, r));
        ASSERT_EQ(Waves(WaveRequest::Kind::Play).size(), 1u) << names[size_t(r)];
        // The player records a request even when it cannot play the file; the failure shows in the
        // result, and the slide still gets the file's name.
        EXPECT_NE(Waves(WaveRequest::Kind::Play)[0].result, 0) << names[size_t(r)];
        EXPECT_FALSE(CWavePlayer::Instance().IsPlaying());
        EXPECT_EQ(Of(Slide(1)).file.LeafName(), names[size_t(r)] + ".wav");
        EXPECT_EQ(Of(Slide(1)).flags, 0x100u | 0x08 | 0x40);
    }
    manager->Folders()[0] = kept;
}

TEST_F(Sound, ATrackPastTheDiscShowsNoRow)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->SelectCategory(7), 0);
    EXPECT_EQ(d->soundList->RowCount(), 4);
    // A row is highlighted first, so the -1 below proves that showing an unknown track clears the
    // choice instead of leaving the old row.
    d->soundList->Highlight(1);
    // One past the last track and one before the first, as the disc has tracks 1 to 4.
    for (int32_t track : {5, 0}) {
        CSoundFxData beyond = Marked(track);
        d->ShowSoundFx(beyond);
        EXPECT_EQ(d->category, 7);
        EXPECT_EQ(d->soundList->SelectedPosition(), -1) << track;
    }
}

class NoDisc : public Sound {
protected:
    void SetUp() override
    {
        // Runs first because it points the variable at the disc image itself; emptied any earlier,
        // the variable would be set again.
        Sound::SetUp();
        ::setenv("VORN_CD_DEVICE", "", 1);
    }
};

TEST_F(NoDisc, TheCDCategoryIsEmptyWithoutADisc)
{
    // The manager opened the disc at start; here the drive is emptied before the dialog looks again.
    GetSoundMgr()->CD()->Close();
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->SelectCategory(7), 0);
    EXPECT_EQ(d->soundList->RowCount(), 0);
    // With the disc in, track 2 would be row 1. With an empty list there is no row to show.
    d->ShowSoundFx(Marked(2));
    EXPECT_EQ(d->soundList->SelectedPosition(), -1);
}

// ---- the mixer

TEST_F(Sound, TheSpeakerTogglesThePreviewAndWithCommandOpensTheMixerOnceOnly)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    CElement *speaker = Control(d, "speaker");
    // Only the speaker's opaque shape acts: its top left corner is clear.
    Click(speaker, {1, 1});
    EXPECT_EQ(d->previewOn, 1);
    Click(speaker);
    EXPECT_EQ(d->previewOn, 0);
    Current(1);
    d->SelectCategory(0);
    CWavePlayer::Instance().ClearRequests();
    Click(ListRow(d, 0));
    // With the preview off, a click on a row still works the list but sends nothing to the wave
    // player.
    EXPECT_TRUE(Waves(WaveRequest::Kind::Play).empty());
    Click(speaker);
    EXPECT_EQ(d->previewOn, 1);

    Command(true);
    Click(speaker);
    EXPECT_TRUE(d->mixer->IsShown());
    // The mixer takes the slide that is current when it opens. The second Command-click comes with
    // the mixer already shown, so it neither toggles the preview nor moves the mixer to slide 2.
    EXPECT_EQ(d->mixer->Slide(), Slide(1));
    Current(2);
    Click(speaker);
    Command(false);
    EXPECT_EQ(d->mixer->Slide(), Slide(1));
}

// Plays the mouse during a drag. It is subscribed as a periodic callback, since the test itself
// cannot act while the program is busy following the button; each call injects one event, first
// the moves and then the release.
struct Drag {
    int32_t x, y, dx, steps;
    int pass = 0;
    static long Step(void *id, CCFEntryParms *, CCFEntryData *)
    {
        auto *d = static_cast<Drag *>(id);
        // After the release the callback may still be called until it is removed, and must not
        // inject anything more.
        if (d->pass > d->steps) return 0;
        COffscreenBackend &off = *COffscreenBackend::Running();
        // The release lands where the last move went: with dx 60 and 6 steps both are 360 to the
        // right of the start.
        if (d->pass == d->steps) off.InjectButton(d->x + d->dx * d->pass, d->y, 1, false);
        else off.InjectMove(d->x + d->dx * (d->pass + 1), d->y);
        ++d->pass;
        return 0;
    }
};

TEST_F(Sound, MixerKnobsSetTheLinesAndDoneWritesThePresentMixIntoTheSlide)
{
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    CMixerDialog *mixer = d->mixer.get();
    ASSERT_TRUE(mixer && mixer->IsValid());
    // At scale 1 a knob moves one pixel per level, which is why its left edge and its level can be
    // compared with the same number below.
    EXPECT_FLOAT_EQ(mixer->Scale(), 1.0f);
    CMixer *lines = GetSoundMgr()->Mixer();
    lines->SetMasterVolume(0.8f, 0.8f);
    lines->SetCDVolume(0.6f, 0.6f);
    lines->SetWaveVolume(0.4f, 0.4f);
    Current(1);
    Slide(1)->SetSoundFx(Marked(2));
    Command(true);
    Click(Control(d, "speaker"));
    Command(false);
    ASSERT_TRUE(mixer->IsShown());
    // The knobs start at the computer's mix, not at the slide's 40s.
    EXPECT_EQ(mixer->KnobLevel(CMixerDialog::kVolume), 204);
    EXPECT_EQ(mixer->KnobLevel(CMixerDialog::kCD), 153);
    EXPECT_EQ(mixer->KnobLevel(CMixerDialog::kWave), 102);

    // Command-click: the line at one half, the knob at level 127.
    Command(true);
    Click(mixer->Knob(CMixerDialog::kCD));
    Command(false);
    // One half of 255 is 127.5, cut to 127 for the knob, while the line itself gets exactly 0.5.
    EXPECT_EQ(mixer->KnobLevel(CMixerDialog::kCD), 127);
    EXPECT_EQ(mixer->Knob(CMixerDialog::kCD)->Location().left, 127);
    float left = 0, right = 0;
    CMixerLines::Instance().GetLevels(MixerLine::Cd, left, right);
    EXPECT_NEAR(left, 0.5f, 1e-4);
    EXPECT_NEAR(right, 0.5f, 1e-4);

    // Drags past either end stop at 0 and at the travel (255).
    const struct { MixerLine line; CMixerDialog::Line knob; int32_t dx; int32_t level; float value; } drags[] = {
        {MixerLine::Wave, CMixerDialog::kWave, -60, 0, 0.0f}, {MixerLine::Master, CMixerDialog::kVolume, 60, 255, 1.0f}};
    for (const auto &row : drags) {
        CElement *knob = mixer->Knob(row.knob);
        const C2iVector at = knob->LocalToKelvoDesktop(C2iVector{6, 8});
        // Six steps of 60 make 360 pixels, more than the whole travel of 255, so either end is
        // overrun wherever the knob starts.
        Drag drag{at.x, at.y, row.dx, 6};
        // Subscribed before the press, because the drag is followed inside the Beat call and needs
        // the moves and the release to arrive there. Removed right after, as the callback holds a
        // pointer to this loop's local.
        CAppl::SubscribeToHCF(&drag, Drag::Step);
        Off().InjectButton(at.x, at.y, 1, true);
        Beat();
        CAppl::RemoveFromHCF(&drag);
        EXPECT_EQ(mixer->KnobLevel(row.knob), row.level);
        CMixerLines::Instance().GetLevels(row.line, left, right);
        EXPECT_NEAR(left, row.value, 1e-4);
        EXPECT_NEAR(right, row.value, 1e-4);
    }

    Click(mixer->DoneButton());
    EXPECT_FALSE(mixer->IsShown());
    const CSoundFxData s = Of(Slide(1));
    // Done writes only the three levels, taken from where the knobs now stand; the slide's track
    // and flags are left as they were.
    EXPECT_EQ(s.masterLevel, 255);
    EXPECT_EQ(s.cdLevel, 127);
    EXPECT_EQ(s.waveLevel, 0);
    EXPECT_EQ(s.cdTrack, 2);
    EXPECT_EQ(s.flags, Marked(2).flags);

    // With no slide, done only hides.
    for (long i = 0; i < 4; ++i) Slide(i)->SetSoundFx(Marked(1));
    // Without a slide the button has nowhere to write, so all four slides must keep their level of
    // 40.
    mixer->SetSlide(nullptr);
    ASSERT_EQ(mixer->LoadGlobalLevels(), 0);
    Click(mixer->DoneButton());
    EXPECT_FALSE(mixer->IsShown());
    for (long i = 0; i < 4; ++i) EXPECT_EQ(Of(Slide(i)).masterLevel, 40) << i;
    // The next change in the dialog writes 127 again.
    d->SelectCategory(0);
    Click(ListRow(d, 0));
    // The mix belongs to the one slide it was written to. A later apply from the dialog does not
    // take over the mixer's levels.
    EXPECT_EQ(Of(Slide(1)).masterLevel, 127);
}

TEST_F(Sound, ASliderNoWiderThanItsKnobStandsAtZero)
{
    // A mixer panel whose tracks are no wider than their knobs.
    auto slider = [](const char *name, int top) {
        // Each rectangle is top, left, bottom, right. The container runs from 16 to 28 and is 12
        // wide, just as wide as the knob image in it, so no travel is left.
        return std::string("{\"kind\": \"container\", \"name\": \"") + name + " slider\", \"rect\": [" +
               std::to_string(top) + ", 16, " + std::to_string(top + 16) + ", 28], \"children\": [" +
               "{\"kind\": \"image\", \"name\": \"mixer slider\", \"rect\": [0, 0, 16, 12], \"images\": []}, " +
               "{\"kind\": \"image\", \"name\": \"mixer button\", \"rect\": [0, 0, 16, 12], \"images\": []}]}";
    };
    const std::filesystem::path file = state_ / "narrow.dat";
    std::ofstream(file) << "{\"format\": \"vorn-resources\", \"version\": 1, \"elements\": {\"mixer body\": "
                        << "{\"kind\": \"image\", \"name\": \"mixer body\", \"rect\": [0, 0, 170, 300], \"images\": [], "
                        << "\"children\": [" << slider("volume", 46) << ", " << slider("cd", 82) << ", " << slider("wave", 118)
                        << ", {\"kind\": \"image\", \"name\": \"mix done\", \"rect\": [132, 200, 162, 288], \"images\": []}"
                        << "]}}}";
    // Declared before the mixer that is built from it, so it is also destroyed after it.
    CResourceEnv env(file.string());
    ASSERT_TRUE(env.IsValid());
    CSoundFxDlg *d = Open();
    ASSERT_NE(d, nullptr);
    CMixerDialog narrow(d->dialogElement, &env);
    ASSERT_TRUE(narrow.IsValid());
    // With a travel of zero the scale is zero, and every level the mixer reads or shows comes out
    // as 0 whatever the computer's mix is.
    EXPECT_EQ(narrow.Scale(), 0.0f);
    ASSERT_EQ(narrow.LoadGlobalLevels(), 0);
    for (auto line : {CMixerDialog::kVolume, CMixerDialog::kCD, CMixerDialog::kWave}) {
        EXPECT_EQ(narrow.Knob(line)->Location().left, 0);
        EXPECT_EQ(narrow.KnobLevel(line), 0);
    }
    const C2iVector p = narrow.Knob(CMixerDialog::kWave)->LocalToKelvoDesktop(C2iVector{6, 8});
    // Tries to pull the knob 120 pixels to the right, which a track without travel must not allow.
    Drag drag{p.x, p.y, 40, 3};
    CAppl::SubscribeToHCF(&drag, Drag::Step);
    Off().InjectButton(p.x, p.y, 1, true);
    Beat();
    CAppl::RemoveFromHCF(&drag);
    EXPECT_EQ(narrow.Knob(CMixerDialog::kWave)->Location().left, 0);
    // Started at 1, so the zeros below must have been read from the line and are not just the
    // initial values.
    float left = 1, right = 1;
    CMixerLines::Instance().GetLevels(MixerLine::Wave, left, right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    // Done writes level 0 for it.
    Current(1);
    narrow.SetSlide(Slide(1));
    Click(narrow.DoneButton());
    // The drag left the line at 0, and Done stores that same level in the slide.
    EXPECT_EQ(Of(Slide(1)).waveLevel, 0);
}

} // namespace
