// The mixer's lines as the sound manager and the mixer dialog see them: which exist, their remembered levels.
//
// Levels are fractions 0 .. 1 of a line's volume control. The ones read at construction are replaced by
// every value set here, so they are what fades start from and restore. A right level of -1 marks a mono
// line. The lines are the program's own software gains (os/CMixerLines); the system mixer is never touched.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "os/CMixerLines.h"

#include <cstdint>
#include <vector>

class CMixer : public CBaseObject {
public:
    // Source kinds of SetSourceVolume; any other kind means line in.
    enum : long { kSynthesizer = 1, kMicrophone = 2, kCompactDisc = 3, kWaveOut = 4 };

    // The kinds kept per destination; the recording destination has no wave out.
    enum LineKind : int { kMaster = 0, kLineIn, kSynth, kMic, kCD, kWave, kLineKinds };

    struct LineState {
        uint8_t present = 0;
        uint8_t controlByte = 0;   // lowest byte of the first volume value; nobody reads it
        float left = 0.0f;
        float right = 0.0f;
    };

    CMixer();
    ~CMixer() override;
    CMixer(const CMixer &) = delete;
    CMixer &operator=(const CMixer &) = delete;

    void ScanSpeakers();
    void ScanWaveIn();

    // A line without a volume control leaves the outputs as they are.
    void ReadVolume(float *left, float *right, MixerLine line);
    void ReadControlByte(uint8_t *out, MixerLine line);

    // 0, or 9 when there is no playback destination (the clamped values are remembered anyway).
    long SetMasterVolume(float left, float right);
    long SetCDVolume(float left, float right);
    long SetWaveVolume(float left, float right);
    // 0, or 9 when the destination has no such source.
    long SetSourceVolume(float left, float right, uint8_t recording, long kind);
    void SetLineVolume(float left, float right, MixerLine line);

    // What the scans found on the playback (speakers) and recording (wave in) destinations.
    const LineState &Speakers(LineKind kind) const { return speakers_[kind]; }
    const LineState &WaveIn(LineKind kind) const { return waveIn_[kind]; }
    // The playback line exists and has a volume control to fade with.
    bool HasLine(LineKind kind) const { return valid && speakers_[kind].present && hasVolume_[kind]; }
    uint8_t DeviceCount() const { return deviceCount_; }

    // Tests: pretend the system has no mixer device (for mixers made afterwards); and record every level
    // set on a line, with the clock's time, into the sink (null stops recording).
    struct LevelSet {
        MixerLine line;
        float left;
        float right;
        uint64_t micros;
    };
    static void SetNoDeviceForTests(bool none);
    static void RecordLevelsForTests(std::vector<LevelSet> *sink);

private:
    void Scan(bool recording);
    // The remembered levels of a playback kind, clamped into 0 .. 1.
    void Remember(LineKind kind, float &left, float &right);

    uint8_t deviceCount_ = 0;
    LineState speakers_[kLineKinds];
    LineState waveIn_[kLineKinds];
    uint8_t hasVolume_[kLineKinds] = {};   // playback lines with a usable volume control
};
