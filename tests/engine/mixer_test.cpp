// The mixer over the program's own lines: what it finds, what it remembers and writes, and no device.
#include "engine/common/CMixer.h"
#include "os/CMixerLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the mixer over the program's own in-memory lines, with levels between 0 and 1 on the
// mixer's side and whole numbers up to each line's maximum on the other. Tests prepare the lines
// first, because a mixer takes its levels from them when it is built. They then compare what the
// mixer remembers with what reached the line. The lines are one shared instance, so they are reset
// before and after each test.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override { CMixerLines::Instance().ResetForTests(); }
    void TearDown() override
    {
        CMixer::SetNoDeviceForTests(false);
        CMixerLines::Instance().ResetForTests();
    }
    static uint32_t Raw(MixerLine line, bool right = false)
    {
        uint32_t l = 0, r = 0;
        CMixerLines::Instance().GetValues(line, l, r);
        return right ? r : l;
    }
};

TEST_F(Mixer, ScanFindsThePlaybackLinesAtTheirLevels)
{
    CMixerLines::Instance().SetLevels(MixerLine::Wave, 0.25f, 0.5f);
    CMixer mixer;
    ASSERT_TRUE(mixer.IsValid());
    EXPECT_EQ(mixer.DeviceCount(), 1);
    // Indexed by LineKind in step with the loop below, so a change to the order of the kinds must
    // be made here too.
    const bool present[CMixer::kLineKinds] = {true, false, false, false, true, true};
    for (int kind = 0; kind < CMixer::kLineKinds; ++kind) {
        EXPECT_EQ(bool(mixer.Speakers(CMixer::LineKind(kind)).present), present[kind]) << kind;
        EXPECT_FALSE(mixer.WaveIn(CMixer::LineKind(kind)).present) << kind;
    }
    EXPECT_NEAR(mixer.Speakers(CMixer::kWave).left, 0.25f, 1e-4);
    EXPECT_NEAR(mixer.Speakers(CMixer::kWave).right, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(mixer.Speakers(CMixer::kCD).left, 1.0f);
    EXPECT_TRUE(mixer.HasLine(CMixer::kCD));
    EXPECT_FALSE(mixer.HasLine(CMixer::kLineIn));
}

TEST_F(Mixer, SettingClampsRemembersAndWritesTruncatedValues)
{
    CMixer mixer;
    EXPECT_EQ(mixer.SetCDVolume(1.5f, -0.2f), 0);
    EXPECT_FLOAT_EQ(mixer.Speakers(CMixer::kCD).left, 1.0f);
    EXPECT_FLOAT_EQ(mixer.Speakers(CMixer::kCD).right, 0.0f);
    EXPECT_EQ(Raw(MixerLine::Cd), 65535u);
    EXPECT_EQ(Raw(MixerLine::Cd, true), 0u);

    EXPECT_EQ(mixer.SetWaveVolume(0.5f, 0.5f), 0);
    // 0.5 x 65535 is 32767.5 and is cut, not rounded. Likewise 0.1 gives 6553.5 and is written as
    // 6553.
    EXPECT_EQ(Raw(MixerLine::Wave), 32767u);
    EXPECT_EQ(mixer.SetMasterVolume(0.1f, 2.0f), 0);
    EXPECT_EQ(Raw(MixerLine::Master), 6553u);
    EXPECT_EQ(Raw(MixerLine::Master, true), 65535u);

    // Only the three playback lines exist; other sources and the recording side are not found.
    EXPECT_EQ(mixer.SetSourceVolume(0.5f, 0.5f, 0, CMixer::kMicrophone), 9);
    EXPECT_EQ(mixer.SetSourceVolume(0.5f, 0.5f, 1, CMixer::kCompactDisc), 9);
    EXPECT_EQ(mixer.SetSourceVolume(0.2f, 0.2f, 0, CMixer::kCompactDisc), 0);
    EXPECT_EQ(Raw(MixerLine::Cd), 13107u);
}

TEST_F(Mixer, ALineWhoseMaximumIsZeroHasNoVolume)
{
    CMixerLines::Instance().SetMaximumForTests(MixerLine::Cd, 0);
    CMixer mixer;
    ASSERT_TRUE(mixer.IsValid());
    EXPECT_TRUE(mixer.Speakers(CMixer::kCD).present);
    EXPECT_FALSE(mixer.HasLine(CMixer::kCD));   // nothing to fade with
    // Level divided by maximum would be 0 / 0 here, which is not a number, so the scan has to
    // avoid that division.
    EXPECT_FALSE(std::isnan(mixer.Speakers(CMixer::kCD).left));
    EXPECT_FALSE(std::isnan(mixer.Speakers(CMixer::kCD).right));
    float left = 0.7f, right = 0.3f;
    mixer.ReadVolume(&left, &right, MixerLine::Cd);
    EXPECT_FLOAT_EQ(left, 0.7f);   // left as they were
    EXPECT_FLOAT_EQ(right, 0.3f);
    EXPECT_EQ(mixer.SetCDVolume(0.5f, 0.5f), 0);
}

TEST_F(Mixer, WithoutADeviceNothingIsFoundButLevelsAreRemembered)
{
    CMixer::SetNoDeviceForTests(true);
    CMixerLines::Instance().SetLevels(MixerLine::Wave, 0.5f, 0.5f);
    CMixer mixer;
    EXPECT_FALSE(mixer.IsValid());
    EXPECT_FALSE(mixer.HasLine(CMixer::kWave));
    EXPECT_EQ(mixer.SetWaveVolume(1.5f, 0.25f), 9);
    // The return value 9 tells only that no line was written. The clamped level is kept all the
    // same, 1.5 as 1.0.
    EXPECT_FLOAT_EQ(mixer.Speakers(CMixer::kWave).left, 1.0f);
    EXPECT_FLOAT_EQ(mixer.Speakers(CMixer::kWave).right, 0.25f);
    EXPECT_EQ(mixer.SetMasterVolume(0.5f, 0.5f), 9);
    EXPECT_EQ(Raw(MixerLine::Wave), 32767u);   // the lines themselves are untouched
}

} // namespace
