// The wave player on SDL's dummy driver: generated WAV files of two formats, replacing, looping, stopping.
#include "os/CAudioOut.h"
#include "os/CWavePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes the low byte first, as WAV requires, whatever the byte order of the machine.
void Put16(std::ofstream &out, uint16_t v)
{
    char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(b, 2);
}

void Put32(std::ofstream &out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

// A PCM WAV of a 440 Hz tone.
void WriteWave(const fs::path &path, uint32_t rate, uint16_t channels, uint16_t bits, double seconds)
{
    // The fraction is dropped: 11025 * 0.2 gives 2205 frames, which at one 8-bit channel is also
    // 2205 bytes.
    uint32_t frames = uint32_t(rate * seconds);
    uint32_t bytes = frames * channels * (bits / 8);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36, plus the
    // samples.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second, then bytes per frame: 44100 Hz in 16-bit stereo gives 176400 and 4.
    Put32(out, rate * channels * (bits / 8));
    Put16(out, uint16_t(channels * (bits / 8)));
    Put16(out, bits);
    out.write("data", 4);
    Put32(out, bytes);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            double v = std::sin(2.0 * M_PI * 440.0 * f / rate);
            // 8-bit WAV samples are unsigned around 128, so the tone runs from 28 to 228; 16-bit
            // samples are signed around 0.
            if (bits == 8)
                out.put(char(uint8_t(128 + std::lround(100 * v))));
            else
                Put16(out, uint16_t(int16_t(std::lround(12000 * v))));
        }
}

// The player is one shared instance, so each test has to begin with it stopped and its log empty.
// The files are written anew for each test.
class WavePlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("vorn_wave_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        low_ = (dir_ / "low.wav").string();
        high_ = (dir_ / "HIGH.WAV").string();
        WriteWave(low_, 11025, 1, 8, 0.2);
        WriteWave(high_, 44100, 2, 16, 0.2);
        // Stop is itself logged as a request, so the log is cleared after it; the other order
        // would shift every index the tests check.
        CWavePlayer::Instance().Stop();
        CWavePlayer::Instance().ClearRequests();
    }
    void TearDown() override
    {
        CWavePlayer::Instance().Stop();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string low_, high_;
};

TEST_F(WavePlayer, PlaysCommonFormatsConvertedToTheOutput)
{
    CWavePlayer &player = CWavePlayer::Instance();
    for (const std::string &path : {low_, high_}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(player.Play(path), 0);
        // Same length whatever the source rate and width: the sound was converted, not misread.
        EXPECT_NEAR(player.LoadedSeconds(), 0.2, 0.005);
    }
    EXPECT_TRUE(CAudioOut::Instance().IsOpen());
    auto requests = CWavePlayer::Instance().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, low_);
    EXPECT_EQ(requests[1].path, high_);
    EXPECT_EQ(requests[1].kind, WaveRequest::Kind::Play);
    EXPECT_EQ(requests[1].result, 0);
    EXPECT_FALSE(requests[1].loop);
    EXPECT_LE(requests[0].timeMs, requests[1].timeMs);
}

TEST_F(WavePlayer, NoStopFailsWhileASoundPlaysAndStopEndsIt)
{
    CWavePlayer &player = CWavePlayer::Instance();
    // Looped, because a sound of 0.2 s could end by itself before the checks below.
    ASSERT_EQ(player.Play(low_, {.loop = true}), 0);
    EXPECT_TRUE(player.IsPlaying());
    // With noStop a playing sound wins: the call returns 17 and the loop goes on.
    EXPECT_EQ(player.Play(high_, {.noStop = true}), 17);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.LoadedSeconds(), 0.2, 0.005);

    ASSERT_EQ(player.Play(high_, {.loop = true}), 0);   // without noStop it replaces
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Play(high_, {.noStop = true}), 0);   // nothing plays now

    auto requests = player.Requests();
    // Four plays and one stop. The refused play is logged too, with its result.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_TRUE(requests[0].loop);
    EXPECT_TRUE(requests[1].noStop);
    EXPECT_EQ(requests[1].result, 17);
    EXPECT_EQ(requests[3].kind, WaveRequest::Kind::Stop);
    EXPECT_EQ(requests[4].result, 0);
}

TEST_F(WavePlayer, BadFilesFailQuietlyAndLeaveTheSoundPlaying)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before Play
    // opens the file.
    std::ofstream(dir_ / "junk.wav") << "RIFF but not really a wave file at all";
    CWavePlayer &player = CWavePlayer::Instance();
    ASSERT_EQ(player.Play(low_, {.loop = true}), 0);
    // A path that leads to no regular file gives -43, be it missing, a folder or empty; a file
    // that exists but holds no wave gives 2.
    EXPECT_EQ(player.Play((dir_ / "missing.wav").string()), -43);
    EXPECT_EQ(player.Play(dir_.string()), -43);
    EXPECT_EQ(player.Play((dir_ / "junk.wav").string()), 2);
    EXPECT_EQ(player.Play(""), -43);
    EXPECT_TRUE(player.IsPlaying());
    // All five calls are logged, the one with the empty path included.
    EXPECT_EQ(player.Requests().size(), 5u);
}

TEST_F(WavePlayer, SpecialAndOversizedFilesAreRefusedBeforeAnythingIsRead)
{
    // SDL would block on the FIFO and read /dev/zero for ever; the big file is sparse, so nothing is
    // written, but its size alone refuses it.
    ASSERT_EQ(mkfifo((dir_ / "fifo.wav").c_str(), 0600), 0);
    // The link has an ordinary name, so the refusal has to rest on what it points to.
    fs::create_symlink("/dev/zero", dir_ / "zero.wav");
    fs::copy_file(high_, dir_ / "big.wav");
    // A copy of a valid wave, one byte over the limit, so its header gives no other reason to
    // refuse it.
    fs::resize_file(dir_ / "big.wav", CWavePlayer::kMaxFileBytes + 1);
    CWavePlayer &player = CWavePlayer::Instance();
    ASSERT_EQ(player.Play(low_, {.loop = true}), 0);
    // The special files give -43 like a missing one, while the oversized regular file gives 2 like
    // a bad one.
    EXPECT_EQ(player.Play((dir_ / "fifo.wav").string()), -43);
    EXPECT_EQ(player.Play((dir_ / "zero.wav").string()), -43);
    EXPECT_EQ(player.Play((dir_ / "big.wav").string()), 2);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.LoadedSeconds(), 0.2, 0.005);
}

// A long run keeps only the latest requests: the log cannot grow without end.
TEST_F(WavePlayer, TheRequestLogKeepsOnlyTheLatest)
{
    CWavePlayer &player = CWavePlayer::Instance();
    // Every play fails on a missing file but is still logged. The 40 oldest drop out, so the first
    // one left is number 40.
    const size_t many = CWavePlayer::kMaxRequests + 40;
    for (size_t i = 0; i < many; ++i) player.Play((dir_ / ("missing" + std::to_string(i) + ".wav")).string());
    const auto requests = player.Requests();
    ASSERT_EQ(requests.size(), CWavePlayer::kMaxRequests);
    EXPECT_EQ(requests.front().path, (dir_ / ("missing" + std::to_string(many - CWavePlayer::kMaxRequests) + ".wav")).string());
    EXPECT_EQ(requests.back().path, (dir_ / ("missing" + std::to_string(many - 1) + ".wav")).string());
}

} // namespace
