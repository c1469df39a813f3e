// A program folder of its own for sound manager tests: "soundmgr.dat", sound folders with tiny waves,
// an optional disc image, the wave player's and the CD's request records, and full mixer levels.
#pragma once

#include "cd_disc_image.h"
#include "engine/common/CMixer.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/io/CFileSp.h"
#include "os/CMixerLines.h"
#include "os/CWavePlayer.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

namespace fs = std::filesystem;

// A mono 8-bit wave of the given number of samples at 8000 Hz.
inline void WriteWave(const fs::path &path, uint32_t samples = 80)
{
    auto le32 = [](std::ofstream &o, uint32_t v) { for (int i = 0; i < 4; ++i) o.put(char((v >> (8 * i)) & 0xFF)); };
    auto le16 = [](std::ofstream &o, uint16_t v) { o.put(char(v & 0xFF)); o.put(char(v >> 8)); };
    fs::create_directories(path.parent_path());
    std::ofstream o(path, std::ios::binary);
    o << "RIFF";
    le32(o, 36 + samples);
    o << "WAVEfmt ";
    le32(o, 16);
    le16(o, 1);       // PCM
    le16(o, 1);       // mono
    le32(o, 8000);
    le32(o, 8000);    // bytes per second
    le16(o, 1);       // block
    le16(o, 8);       // bits
    o << "data";
    le32(o, samples);
    for (uint32_t i = 0; i < samples; ++i) o.put(char(128 + ((i % 16) < 8 ? 40 : -40)));
}

inline std::string Json(const std::vector<std::string> &texts)
{
    std::string s = "{\"format\": \"vorn-resources\", \"version\": 1, \"stringSets\": {\"win sound folders\": [";
    for (size_t i = 0; i < texts.size(); ++i) s += (i ? ", \"" : "\"") + texts[i] + "\"";
    return s + "]}}";
}

class SoundFixture : public cdtest::CdFixture {
protected:
    void SetUp() override
    {
        CdFixture::SetUp();
        app_ = dir_ / "app";
        fs::create_directories(app_ / "ornaos" / "data");
        CFileSp::SetApplicationFolder(app_.string());
        CMixerLines::Instance().ResetForTests();
        CWavePlayer::Instance().Stop();
        CWavePlayer::Instance().ClearRequests();
        CAppl::ClearSaid();
    }
    void TearDown() override
    {
        DestroySoundMgr();
        CMixer::RecordLevelsForTests(nullptr);
        CMixer::SetNoDeviceForTests(false);
        CWavePlayer::Instance().Stop();
        CMixerLines::Instance().ResetForTests();
        CFileSp::SetApplicationFolder("");
        CdFixture::TearDown();
    }

    // Writes "soundmgr.dat" naming folders sounds/0 .. sounds/(count - 1) ("\" separated, as shipped).
    void WriteFolders(int count)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) texts.push_back("sounds\\\\" + std::to_string(i));
        std::ofstream(app_ / "ornaos" / "data" / "soundmgr.dat") << Json(texts);
    }
    fs::path Folder(int i) const { return app_ / "sounds" / std::to_string(i); }

    CSoundMgr &Made()
    {
        EXPECT_EQ(CreateSoundMgr(), 0);
        return *GetSoundMgr();
    }

    static std::vector<WaveRequest> Waves() { return CWavePlayer::Instance().Requests(); }

    fs::path app_;
};

} // namespace soundtest
