// Writes small CUE/BIN disc images (data and audio tracks) for the CD tests, and points the CD setting at one.
#pragma once

#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "os/CCdAudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace cdtest {

namespace fs = std::filesystem;

enum class Kind { Data, Audio };

constexpr size_t kSectorBytes = 2352;

// One FILE with the tracks in order; audio sectors hold a ramp so nothing is silent.
inline std::string WriteDisc(const fs::path &folder, const std::vector<Kind> &tracks, int sectorsPerTrack)
{
    fs::create_directories(folder);
    std::ofstream bin(folder / "disc.bin", std::ios::binary);
    std::string cue = "FILE \"disc.bin\" BINARY\n";
    int sector = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        char line[96];
        std::snprintf(line, sizeof line, "  TRACK %02zu %s\n    INDEX 01 %02d:%02d:%02d\n", t + 1,
                      tracks[t] == Kind::Data ? "MODE1/2352" : "AUDIO", sector / (75 * 60), (sector / 75) % 60,
                      sector % 75);
        cue += line;
        std::vector<uint8_t> bytes(kSectorBytes * size_t(sectorsPerTrack), 0x5A);
        if (tracks[t] == Kind::Audio)
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + t);
        bin.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        sector += sectorsPerTrack;
    }
    std::ofstream(folder / "disc.cue") << cue;
    return (folder / "disc.cue").string();
}

// A temporary folder, an offscreen back end with its driven clock, the CD player unattached from the
// audio device (play stays where it is until a test pulls samples) and the setting naming no device.
class CdFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        dir_ = fs::temp_directory_path() /
               ("vorn_cd_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        CCdAudio::SetManualOutputForTests(true);
        CCdAudio::ClearRequests();
        NoDisc();
    }
    void TearDown() override
    {
        unsetenv("VORN_CD_DEVICE");
        CCdAudio::SetManualOutputForTests(false);
        fs::remove_all(dir_);
        KelvoSysTerminate_(0);
    }

    void UseDisc(const std::vector<Kind> &tracks, int sectorsPerTrack = 4)
    {
        setenv("VORN_CD_DEVICE", WriteDisc(dir_ / "disc", tracks, sectorsPerTrack).c_str(), 1);
    }
    static void NoDisc() { setenv("VORN_CD_DEVICE", "", 1); }

    static std::vector<CdRequest> Plays()
    {
        std::vector<CdRequest> plays;
        for (const CdRequest &r : CCdAudio::Requests())
            if (r.kind == CdRequest::Kind::Play) plays.push_back(r);
        return plays;
    }

    fs::path dir_;
};

} // namespace cdtest
