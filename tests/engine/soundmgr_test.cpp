// The sound manager: creation from its resource file, folder and CD listings, playing, fades, relocation.
#include "soundmgr_fixture.h"

#include "engine/common/CCDController.h"
#include "engine/common/CSoundFxData.h"
#include "engine/studio/CTabCell.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/CSpoolMem.h"

#include <gtest/gtest.h>

using namespace cdtest;
using namespace soundtest;

namespace {

// Adds cell reading, record builders and a level log to the program folder of SoundFixture. Tests
// hand levels_ to the mixer only once their set-up is done, so the counts cover just the fades
// under test.
class SoundMgr : public SoundFixture {
protected:
    // Turns the current cells into texts such as "b#1", name and index in one, so that a single
    // comparison covers order, names and numbering.
    std::vector<std::string> CellNames(CSoundMgr &mgr)
    {
        std::vector<std::string> names;
        CHolder hold(mgr.Cells());
        for (size_t i = 0; i < mgr.Cells()->Count(); ++i) {
            const CTabCell *cell = (*mgr.Cells())[i];
            EXPECT_STREQ(cell->label, cell->name);
            names.push_back(cell->name + std::string("#") + std::to_string(cell->index));
        }
        return names;
    }
    static CSoundFxData Wave(const std::string &path, uint32_t flags)
    {
        CSoundFxData sound(0, path.c_str());
        sound.flags |= CSoundFxData::kWaveFile | flags;
        return sound;
    }
    static CSoundFxData Track(long track, uint32_t flags = 0)
    {
        CSoundFxData sound(CSoundFxData::kCategoryCD);
        sound.flags |= CSoundFxData::kCDTrack | flags;
        sound.cdTrack = int32_t(track);
        return sound;
    }
    // The mixer keeps using this log until TearDown passes null, and TearDown destroys the manager
    // before that, so the log has to be a member that outlives the test body.
    std::vector<CMixer::LevelSet> levels_;
};

TEST_F(SoundMgr, CreationNeedsTheFileAndItsStringSet)
{
    EXPECT_EQ(CreateSoundMgr(), 9);   // no file
    EXPECT_EQ(GetSoundMgr(), nullptr);
    EXPECT_EQ(GetSoundResourceEnv(), nullptr);
    std::ofstream(app_ / "ornaos" / "data" / "soundmgr.dat")
        << "{\"format\": \"vorn-resources\", \"version\": 1, \"stringSets\": {\"other\": [\"a\"]}}";
    // A readable file without the "win sound folders" set fails with the same 9 as no file, and
    // leaves neither a manager nor a resource environment behind.
    EXPECT_EQ(CreateSoundMgr(), 9);
    EXPECT_EQ(GetSoundMgr(), nullptr);

    WriteFolders(7);   // a seventh folder would take the media folder's slot
    ASSERT_EQ(CreateSoundMgr(), 0);
    CSoundMgr *mgr = GetSoundMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_NE(GetSoundResourceEnv(), nullptr);
    ASSERT_EQ(mgr->Folders().Count(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mgr->Folders()[size_t(i)].PosixPath(), Folder(i).string());
    EXPECT_EQ(DestroySoundMgr(), 0);
    EXPECT_EQ(GetSoundMgr(), nullptr);
    EXPECT_EQ(GetSoundResourceEnv(), nullptr);
}

TEST_F(SoundMgr, ListsTheWavesOfAFolderAsCellsInNameOrder)
{
    WriteFolders(6);
    WriteWave(Folder(0) / "b.wav");
    WriteWave(Folder(0) / "A.WAV");
    WriteWave(Folder(0) / "c.wav" / "inner.wav");   // a folder named like a sound, not entered
    std::ofstream(Folder(0) / "notes.txt") << "x";
    WriteWave(dir_ / "media" / "m.wav");
    CSoundMgr &mgr = Made();

    ASSERT_EQ(mgr.MakeWaveCells(0), 0);
    // The extension matches in either case and is dropped from the name; notes.txt and the folder
    // c.wav get no cell. The index is also the number GetFile takes.
    EXPECT_EQ(CellNames(mgr), (std::vector<std::string>{"A#0", "b#1"}));
    EXPECT_EQ(mgr.FileCount(), 2);
    CFileSp file;
    ASSERT_EQ(mgr.GetFile(1, &file), 0);
    EXPECT_EQ(file.PosixPath(), (Folder(0) / "b.wav").string());
    EXPECT_EQ(mgr.GetFile(2, &file), 9);
    EXPECT_EQ(mgr.GetFile(-1, &file), 9);
    // Only the leaf name is compared, so a sound is recognised although its folder differs from
    // the listed one.
    EXPECT_EQ(mgr.FindCell(CFileSp("C:\\Elsewhere\\b.wav")), 1);
    EXPECT_EQ(mgr.FindCell(CFileSp("/x/A.WAV")), 0);
    EXPECT_EQ(mgr.FindCell(CFileSp("B.wav")), -1);   // case counts

    // Slots beyond the folders, and slot 6 before the dialog stores the media folder, list nothing.
    EXPECT_EQ(mgr.MakeWaveCells(7), 9);
    EXPECT_EQ(mgr.MakeWaveCells(6), 9);
    EXPECT_EQ(mgr.MakeWaveCells(-1), 9);
    // A refused slot leaves the earlier listing in place.
    EXPECT_EQ(CellNames(mgr).size(), 2u);
    EXPECT_EQ(mgr.FileCount(), 2);

    ASSERT_EQ(mgr.Folders().SetAtGrow(CSoundMgr::kMediaFolderSlot, CFileSp((dir_ / "media").string())), 0);
    ASSERT_EQ(mgr.MakeWaveCells(6), 0);
    EXPECT_EQ(CellNames(mgr), std::vector<std::string>{"m#0"});
    EXPECT_EQ(mgr.Folders()[5].PosixPath(), Folder(5).string());   // sound folder 5 kept its slot
    EXPECT_TRUE(mgr.IsValid());
}

TEST_F(SoundMgr, AFolderThatCannotBeListedMakesTheManagerInvalidAndSkipsExitFades)
{
    UseDisc({Kind::Audio, Kind::Audio});
    WriteFolders(6);
    CSoundMgr &mgr = Made();
    ASSERT_TRUE(mgr.CD()->IsOpen());
    EXPECT_EQ(mgr.MakeWaveCells(1), 6);   // sounds/1 was never made
    EXPECT_FALSE(mgr.IsValid());
    EXPECT_EQ(mgr.FileCount(), 0);
    // The CD is started before the log, so any level recorded later comes from destroying the
    // manager. A valid manager logs 42 levels there, as
    // DeletingTheManagerFadesOutTheCDItStartedAndTheWave shows.
    mgr.Play(Track(1), 0);
    CMixer::RecordLevelsForTests(&levels_);
    DestroySoundMgr();
    EXPECT_TRUE(levels_.empty());
    ASSERT_FALSE(Waves().empty());
    EXPECT_EQ(Waves().back().kind, WaveRequest::Kind::Stop);   // stopped, though not faded
}

TEST_F(SoundMgr, ListsTheTracksOfTheCD)
{
    UseDisc({Kind::Data, Kind::Audio, Kind::Audio});
    WriteFolders(6);
    WriteWave(Folder(0) / "a.wav");
    CSoundMgr &mgr = Made();
    ASSERT_EQ(mgr.MakeWaveCells(0), 0);
    ASSERT_EQ(mgr.MakeCDTrackCells(), 0);
    // The data track is listed like the audio ones, and the name counts from 1 while the index
    // counts from 0. Making these cells drops the wave listing, so FileCount falls back to 0.
    EXPECT_EQ(CellNames(mgr), (std::vector<std::string>{"Track 01#0", "Track 02#0", "Track 03#0"}));
    EXPECT_EQ(mgr.FileCount(), 0);
    mgr.CD()->Close();
    // A closed CD is no error: the call succeeds and leaves an empty list.
    ASSERT_EQ(mgr.MakeCDTrackCells(), 0);
    EXPECT_TRUE(CellNames(mgr).empty());
}

TEST_F(SoundMgr, PlaysWavesAndAContinuingWaveIsNotCutShort)
{
    WriteFolders(6);
    std::string one = (Folder(0) / "one.wav").string(), two = (Folder(0) / "two.wav").string();
    WriteWave(one);
    WriteWave(two);
    CSoundMgr &mgr = Made();

    CSoundFxData nothing;
    EXPECT_EQ(mgr.Play(nothing, 1), 0);
    EXPECT_TRUE(Waves().empty());

    EXPECT_EQ(mgr.Play(Wave(one, CSoundFxData::kLoop | CSoundFxData::kContinue), 0), 0);
    EXPECT_TRUE(mgr.WaveContinuing());
    // Play returns 0 even though the player turns the wave down; the refusal shows only in the
    // request's result, 17.
    EXPECT_EQ(mgr.Play(Wave(two, 0), 0), 0);   // refused while the continuing wave plays
    EXPECT_TRUE(mgr.WaveContinuing());
    // Stopping the player directly leaves the manager still counting the first wave as continuing,
    // so the next wave is again sent with noStop. It gets through because nothing is playing any
    // more.
    CWavePlayer::Instance().Stop();
    EXPECT_EQ(mgr.Play(Wave(two, 0), 0), 0);
    EXPECT_FALSE(mgr.WaveContinuing());

    std::vector<WaveRequest> waves = Waves();
    ASSERT_EQ(waves.size(), 4u);
    EXPECT_EQ(waves[0].path, one);
    EXPECT_TRUE(waves[0].loop);
    EXPECT_FALSE(waves[0].noStop);
    EXPECT_EQ(waves[0].result, 0);
    EXPECT_EQ(waves[1].path, two);
    EXPECT_FALSE(waves[1].loop);
    EXPECT_TRUE(waves[1].noStop);
    EXPECT_EQ(waves[1].result, 17);
    EXPECT_TRUE(waves[3].noStop);
    EXPECT_EQ(waves[3].result, 0);
}

TEST_F(SoundMgr, AnArchivedWaveIsFoundThroughTheOpenShow)
{
    WriteFolders(6);
    WriteWave(dir_ / "TripMedia" / "bell.wav");
    CSoundMgr &mgr = Made();
    CSoundFxData sound = Wave("/nowhere/plain.wav", 0);
    sound.SetArchivedFile(CFileSp("C:\\Shows\\TripMedia\\bell.wav"));
    CSoundFxData lost = sound;
    lost.SetArchivedFile(CFileSp("C:\\Shows\\TripMedia\\gone.wav"));

    mgr.Play(sound, 0);   // no show open: the archived spec itself
    // The bell is then found in TripMedia next to Trip.sas, although its archived path names
    // another place; the show file itself is not written by this test.
    ASSERT_EQ(OpenSavedFileSpec(CFileSp((dir_ / "Trip.sas").string())), 0);
    mgr.Play(sound, 0);
    mgr.Play(lost, 0);
    CloseSavedFile();
    std::vector<WaveRequest> waves = Waves();
    ASSERT_EQ(waves.size(), 3u);
    EXPECT_EQ(waves[0].path, CFileSp("C:\\Shows\\TripMedia\\bell.wav").PosixPath());
    EXPECT_EQ(waves[1].path, (dir_ / "TripMedia" / "bell.wav").string());
    EXPECT_EQ(waves[1].result, 0);
    EXPECT_EQ(waves[2].path, "");   // found nowhere: nothing plays
    EXPECT_NE(waves[2].result, 0);
}

TEST_F(SoundMgr, PlaysACDTrackOrOnToTheEnd)
{
    UseDisc({Kind::Data, Kind::Audio, Kind::Audio});
    WriteFolders(6);
    CSoundMgr &mgr = Made();
    EXPECT_EQ(mgr.Play(Track(2), 0), 0);
    EXPECT_EQ(mgr.CD()->CurrentTrack(), 2);
    EXPECT_EQ(mgr.Play(Track(2, CSoundFxData::kContinue), 0), 0);
    EXPECT_EQ(mgr.Play(Track(1), 0), 6);   // data
    EXPECT_EQ(mgr.Play(Track(9), 0), 6);
    std::vector<CdRequest> plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    // The end track is exclusive: 3 plays track 2 alone, and with kContinue 4 is one past the last
    // track. The two refused plays sent no request, hence a count of two.
    EXPECT_EQ(plays[0].to, 3);
    EXPECT_EQ(plays[1].to, 4);
    mgr.CD()->Close();
    EXPECT_EQ(mgr.Play(Track(2), 0), 6);   // no CD
}

TEST_F(SoundMgr, FadeStepsCountAsTheFloatConstantsGiveThem)
{
    // The float 0.1f lies slightly above 0.1, so 2.0 / 0.1f is about 19.9999997, which cuts to 19
    // and not 20. In the same way 0.5 gives 4, and 0.05 gives none.
    const std::pair<float, long> cases[] = {{2.0f, 19}, {1.0f, 9}, {0.5f, 4}, {0.05f, 0}, {0.0f, 0}, {3.0f, 29}};
    for (auto [seconds, steps] : cases) EXPECT_EQ(CSoundMgr::FadeSteps(seconds), steps) << seconds;
}

TEST_F(SoundMgr, AWaveFadeStepsDownEvery100MsThenStopsAndRestores)
{
    WriteFolders(6);
    CSoundMgr &mgr = Made();
    mgr.Mixer()->SetWaveVolume(0.8f, 0.6f);
    CWavePlayer::Instance().ClearRequests();
    CMixer::RecordLevelsForTests(&levels_);
    uint64_t start = CTimer::NowMicros();
    EXPECT_EQ(mgr.FadeOutWave(2.0f), 0);
    uint64_t took = CTimer::NowMicros() - start;
    CMixer::RecordLevelsForTests(nullptr);

    // 19 steps, one set to zero and one back to the old level make 21. Step i leaves 1 - (i + 1) /
    // 19 of the start level: the first gives 0.8 * 18 / 19, about 0.758, and step 18 reaches 0.
    ASSERT_EQ(levels_.size(), 21u);
    uint64_t before = start;
    for (size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(levels_[i].line, MixerLine::Wave);
        EXPECT_NEAR(levels_[i].left, 0.8f - 0.8f * float(i + 1) / 19.0f, 1e-5) << i;
        EXPECT_NEAR(levels_[i].right, 0.6f - 0.6f * float(i + 1) / 19.0f, 1e-5) << i;
        EXPECT_GE(levels_[i].micros - before, 100000u) << i;
        before = levels_[i].micros;
    }
    EXPECT_FLOAT_EQ(levels_[19].left, 0.0f);
    EXPECT_FLOAT_EQ(levels_[19].right, 0.0f);
    EXPECT_FLOAT_EQ(levels_[20].left, 0.8f);
    EXPECT_FLOAT_EQ(levels_[20].right, 0.6f);
    // 19 waits of 100 ms make 1.9 s; staying under 2.0 s leaves no room for a twentieth wait.
    EXPECT_GE(took, 1900000u);
    EXPECT_LT(took, 2000000u);
    ASSERT_EQ(Waves().size(), 1u);
    EXPECT_EQ(Waves()[0].kind, WaveRequest::Kind::Stop);
    uint32_t left = 0, right = 0;
    CMixerLines::Instance().GetValues(MixerLine::Wave, left, right);
    EXPECT_EQ(left, uint32_t(0.8 * 65535));   // the next sound plays at the old level
}

TEST_F(SoundMgr, FadingEverythingLowersBothLinesInOneLoop)
{
    UseDisc({Kind::Audio, Kind::Audio});
    WriteFolders(6);
    CSoundMgr &mgr = Made();
    mgr.Play(Track(1), 0);
    CMixer::RecordLevelsForTests(&levels_);
    EXPECT_EQ(mgr.FadeOutAll(1.0f), 0);
    // 9 steps on two lines give 18 levels, and the tail adds 4: both lines down, then both back.
    // Within the loop the CD is set before the wave, so even entries are CD.
    ASSERT_EQ(levels_.size(), 22u);
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(levels_[i].line, i % 2 ? MixerLine::Wave : MixerLine::Cd) << i;
    const MixerLine tail[] = {MixerLine::Wave, MixerLine::Cd, MixerLine::Cd, MixerLine::Wave};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(levels_[18 + i].line, tail[i]);
    EXPECT_FLOAT_EQ(levels_[18].left, 0.0f);
    EXPECT_FLOAT_EQ(levels_[21].left, 1.0f);
    EXPECT_FALSE(mgr.CD()->IsPlaying());
    EXPECT_EQ(CCdAudio::Requests().back().kind, CdRequest::Kind::Stop);
}

TEST_F(SoundMgr, ShortFadesAndMissingLinesStopAtOnce)
{
    WriteFolders(6);
    {
        CSoundMgr &mgr = Made();
        CMixer::RecordLevelsForTests(&levels_);
        uint64_t start = CTimer::NowMicros();
        mgr.FadeOutWave(0.05f);   // no steps: stopped and restored at once
        EXPECT_LT(CTimer::NowMicros() - start, 100000u);
        ASSERT_EQ(levels_.size(), 2u);
        EXPECT_FLOAT_EQ(levels_[0].left, 0.0f);
        EXPECT_FLOAT_EQ(levels_[1].left, 1.0f);
        DestroySoundMgr();
    }
    {
        // A CD line without a volume control is not faded; the wave still is, on its own.
        CMixerLines::Instance().SetMaximumForTests(MixerLine::Cd, 0);
        // The log is still on while the manager above is destroyed, so whatever that adds is
        // dropped before counting again.
        levels_.clear();
        CSoundMgr &mgr = Made();
        mgr.FadeOutAll(1.0f);
        ASSERT_EQ(levels_.size(), 11u);
        for (const CMixer::LevelSet &set : levels_) EXPECT_EQ(set.line, MixerLine::Wave);
        DestroySoundMgr();
        CMixerLines::Instance().ResetForTests();
    }
    {
        // Without a mixer device there is nothing to fade, so a 2 s fade returns at once, yet the
        // wave is still stopped. TearDown destroys this manager before it switches the device back
        // on.
        CMixer::SetNoDeviceForTests(true);
        levels_.clear();
        CWavePlayer::Instance().ClearRequests();
        CSoundMgr &mgr = Made();
        uint64_t start = CTimer::NowMicros();
        mgr.FadeOutAll(2.0f);
        EXPECT_LT(CTimer::NowMicros() - start, 100000u);
        EXPECT_TRUE(levels_.empty());
        ASSERT_EQ(Waves().size(), 1u);
        EXPECT_EQ(Waves()[0].kind, WaveRequest::Kind::Stop);
    }
}

TEST_F(SoundMgr, PlayFadesThePreviousSoundOnlyWhenBothAsk)
{
    WriteFolders(6);
    std::string one = (Folder(0) / "one.wav").string();
    WriteWave(one);
    CSoundMgr &mgr = Made();
    CMixer::RecordLevelsForTests(&levels_);
    mgr.Play(Wave(one, CSoundFxData::kFadePrevious), 0);
    // The flag on the new sound and the second argument of Play must both be set; either one alone
    // starts the sound with no fade.
    mgr.Play(Wave(one, 0), 1);
    EXPECT_TRUE(levels_.empty());
    mgr.Play(Wave(one, CSoundFxData::kFadePrevious), 1);
    EXPECT_EQ(levels_.size(), 22u);   // 9 steps of both lines, then down, stop and back
    EXPECT_EQ(Waves().back().kind, WaveRequest::Kind::Play);   // the new sound starts after the fade
}

TEST_F(SoundMgr, DeletingTheManagerFadesOutTheCDItStartedAndTheWave)
{
    UseDisc({Kind::Audio, Kind::Audio});
    WriteFolders(6);
    CSoundMgr &mgr = Made();
    // The CD must have been idle when the manager was made, so that the playing counts as started
    // by the manager.
    ASSERT_FALSE(mgr.CD()->WasPlaying());
    mgr.Play(Track(1), 0);
    CMixer::RecordLevelsForTests(&levels_);
    DestroySoundMgr();
    // Here the lines fade one after the other, not together: 0 to 20 are the CD, 21 to 41 the
    // wave, 21 levels each as for a 2 s fade.
    ASSERT_EQ(levels_.size(), 42u);
    EXPECT_EQ(levels_[0].line, MixerLine::Cd);
    EXPECT_EQ(levels_[20].line, MixerLine::Cd);
    EXPECT_EQ(levels_[21].line, MixerLine::Wave);
    EXPECT_EQ(CCdAudio::Requests().back().kind, CdRequest::Kind::Stop);
}

TEST_F(SoundMgr, RelocatesAMovedSoundByItsLeafName)
{
    WriteFolders(6);
    WriteWave(Folder(2) / "chime.wav");
    fs::create_directories(Folder(2) / "dir.wav");
    CSoundMgr &mgr = Made();
    struct Case {
        int32_t category;
        const char *file;
        const char *archived;   // null: not archived
        long result;
    };
    const std::string tooLong = "C:\\" + std::string(500, 'n') + ".wav";
    // The category picks the folder searched for the leaf name. -43 means the leaf is not a file
    // there, 9 that the name is too long, and 6 that the category is not relocated, which holds
    // for 5 although the manager has a folder 5.
    const Case cases[] = {
        {2, "C:\\Old Place\\chime.wav", nullptr, 0},
        {2, "chime.wav", "D:\\Media\\chime.wav", 0},   // the archived name is what was moved
        {2, "C:\\Old Place\\gone.wav", nullptr, -43},
        {2, "C:\\dir.wav", nullptr, -43},              // a folder is not the sound
        {2, tooLong.c_str(), nullptr, 9},
        {6, "C:\\chime.wav", nullptr, 6},
        {5, "C:\\chime.wav", nullptr, 6},
        {-1, "C:\\chime.wav", nullptr, 6},             // a category a damaged record kept
    };
    for (const Case &c : cases) {
        CSoundFxData sound(c.category, c.file);
        if (c.archived) sound.SetArchivedFile(CFileSp(c.archived));
        uint32_t flags = sound.flags;
        EXPECT_EQ(mgr.RelocateFile(sound), c.result) << c.file;
        // Relocation replaces the path only on success and leaves the flags alone, so an archived
        // record stays marked as archived even after its file was found.
        EXPECT_EQ(sound.flags, flags);
        EXPECT_EQ(sound.file.PosixPath(), c.result == 0 ? (Folder(2) / "chime.wav").string() : CFileSp(c.file).PosixPath());
    }
}

TEST_F(SoundMgr, FileLeafNameKeepsBaseAndExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\Sounds\\bell.wav", "bell.wav"}, {"/a/b/x.y.wav", "x.y.wav"}, {"plain", "plain"}, {"C:\\dir\\", ""}};
    for (auto [path, leaf] : cases) {
        char out[64];
        EXPECT_EQ(FileLeafName(CFileSp(path), out, sizeof out), 0);
        EXPECT_STREQ(out, leaf) << path;
    }
    // A buffer of 4 takes three characters and the terminating NUL, so a longer leaf is cut to
    // fit.
    char small[4];
    FileLeafName(CFileSp("C:\\bell.wav"), small, sizeof small);
    EXPECT_STREQ(small, "bel");
}

TEST_F(SoundMgr, TheShippedFoldersHoldSounds)
{
    // SetUp pointed the application folder at a temporary one; it must change before Made, because
    // creation reads soundmgr.dat from there.
    CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");
    CSoundMgr &mgr = Made();
    ASSERT_EQ(mgr.Folders().Count(), 6u);
    for (long i = 0; i < 6; ++i) {
        ASSERT_EQ(mgr.MakeWaveCells(i), 0) << i;
        EXPECT_GE(mgr.FileCount(), 1) << i;
        CFileSp first;
        ASSERT_EQ(mgr.GetFile(0, &first), 0);
        EXPECT_EQ(CWavePlayer::Instance().Play(first.PosixPath()), 0) << first.path;
    }
}

} // namespace
