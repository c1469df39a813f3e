// The program's mixer lines: clamping, raw values, absent lines, a line without volume, applied gains.
#include "os/CAudioOut.h"
#include "os/CMixerLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The mixer is one object shared by the whole process, so it is reset before and after each test
// to keep levels and changed maxima from leaking.
class MixerLines : public ::testing::Test {
protected:
    void SetUp() override { CMixerLines::Instance().ResetForTests(); }
    void TearDown() override { CMixerLines::Instance().ResetForTests(); }
    CMixerLines &mixer = CMixerLines::Instance();
};

TEST_F(MixerLines, LevelsAreClampedAndStoredAsTruncatedValues)
{
    struct Case {
        float left, right;
        uint32_t wantLeft, wantRight;
    };
    // The level is clamped to 0..1, multiplied by 65535 and cut to a whole number: 0.5 gives
    // 32767.5, stored as 32767, and 0.999999 gives about 65534.93, stored as 65534. NaN becomes 0.
    const Case cases[] = {
        {1.5f, -0.2f, 65535, 0},
        {0.5f, 0.25f, 32767, 16383},
        {0.0f, 1.0f, 0, 65535},
        {std::numeric_limits<float>::quiet_NaN(), 0.999999f, 0, 65534},
    };
    for (MixerLine line : {MixerLine::Master, MixerLine::Cd, MixerLine::Wave})
        for (const Case &c : cases) {
            ASSERT_EQ(mixer.SetLevels(line, c.left, c.right), 0);
            // Starts at 1 so that an output left unwritten cannot pass for an expected 0.
            uint32_t l = 1, r = 1;
            ASSERT_EQ(mixer.GetValues(line, l, r), 0);
            EXPECT_EQ(l, c.wantLeft);
            EXPECT_EQ(r, c.wantRight);
            float fl = -1, fr = -1;
            ASSERT_EQ(mixer.GetLevels(line, fl, fr), 0);
            EXPECT_FLOAT_EQ(fl, c.wantLeft / 65535.0f);
            EXPECT_FLOAT_EQ(fr, c.wantRight / 65535.0f);
        }
}

TEST_F(MixerLines, OnlyMasterCdAndWaveArePresent)
{
    for (MixerLine line : {MixerLine::Master, MixerLine::Cd, MixerLine::Wave}) {
        EXPECT_TRUE(mixer.Present(line));
        EXPECT_EQ(mixer.Channels(line), 2);
        EXPECT_EQ(mixer.Maximum(line), 65535u);
        EXPECT_TRUE(mixer.HasVolume(line));
    }
    // An absent line answers 9, unlike the 6 of a present line that has no volume.
    for (MixerLine line : {MixerLine::LineIn, MixerLine::Synthesizer, MixerLine::Microphone}) {
        EXPECT_FALSE(mixer.Present(line));
        EXPECT_EQ(mixer.Channels(line), 0);
        EXPECT_EQ(mixer.SetLevels(line, 0.5f, 0.5f), 9);
        float l, r;
        EXPECT_EQ(mixer.GetLevels(line, l, r), 9);
    }
}

TEST_F(MixerLines, ALineWithMaximumZeroHasNoVolume)
{
    mixer.SetMaximumForTests(MixerLine::Cd, 0);
    EXPECT_FALSE(mixer.HasVolume(MixerLine::Cd));
    float l = 0.75f, r = 0.75f;
    EXPECT_EQ(mixer.GetLevels(MixerLine::Cd, l, r), 6);
    EXPECT_EQ(l, 0.75f);   // left as it was, never NaN
    EXPECT_EQ(mixer.SetLevels(MixerLine::Cd, 0.5f, 0.5f), 6);
    EXPECT_EQ(mixer.LineGain(MixerLine::Cd, 0), 1.0f);   // plays unscaled by its own line
    mixer.SetLevels(MixerLine::Master, 0.5f, 0.5f);
    // The line itself counts as 1.0, so only the master remains: 32767 / 65535, just under 0.5,
    // hence the tolerance.
    EXPECT_NEAR(mixer.OutputGain(MixerLine::Cd, 1), 0.5f, 1e-4);
}

TEST_F(MixerLines, OutputGainIsMasterTimesLinePerChannel)
{
    mixer.SetLevels(MixerLine::Master, 0.5f, 1.0f);
    mixer.SetLevels(MixerLine::Wave, 1.0f, 0.25f);
    // Samples are interleaved left, right, and the count passed below is frames, not samples. Left
    // gain is 0.5 * 1.0 and right gain 1.0 * 0.25, so 20000 becomes about 10000 and 5000.
    int16_t frames[] = {20000, 20000, -32768, -32768, 1, 1};
    CAudioOut::ApplyLineGain(MixerLine::Wave, frames, 3);
    EXPECT_NEAR(frames[0], 10000, 1);
    EXPECT_NEAR(frames[1], 5000, 1);
    EXPECT_NEAR(frames[2], -16384, 1);
    EXPECT_NEAR(frames[3], -8192, 1);

    int16_t cd[] = {1000, 1000};   // the CD line is still at full level
    CAudioOut::ApplyLineGain(MixerLine::Cd, cd, 1);
    EXPECT_NEAR(cd[0], 500, 1);
    EXPECT_EQ(cd[1], 1000);

    // Unity gain must leave both ends of the 16-bit range exact, without wrapping.
    int16_t loud[] = {32767, -32768};
    CAudioOut::ApplyGain(loud, 1, 1.0f, 1.0f);
    EXPECT_EQ(loud[0], 32767);
    EXPECT_EQ(loud[1], -32768);
}

} // namespace
