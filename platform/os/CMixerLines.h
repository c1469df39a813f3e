// The program's own mixer: master, CD and wave lines whose levels are software gains on our output only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The line kinds a mixer may have. Master, CD and wave exist; the others are reported absent.
enum class MixerLine : int { Master = 0, Cd, Wave, LineIn, Synthesizer, Microphone };

// One process-wide set of lines. Each present line has two channels and a volume control whose maximum
// is 65535; values are stored raw (0 .. maximum) and read as fractions. The system's own mixer is never
// touched: the levels only scale the samples we hand to the audio device, and a change is heard at once.
// Safe to read from the audio thread while the main thread sets levels.
class CMixerLines {
public:
    static constexpr uint32_t kMaximum = 65535;

    static CMixerLines &Instance();

    bool Present(MixerLine line) const;
    int Channels(MixerLine line) const;       // 2 for a present line, 0 otherwise
    uint32_t Maximum(MixerLine line) const;   // the volume control's maximum, 0 when absent
    // A line whose control maximum is 0 counts as having no volume: fractions would divide by it.
    bool HasVolume(MixerLine line) const;

    // Raw control values, clamped to the maximum. 9 for an absent line, 6 for a line without volume.
    long GetValues(MixerLine line, uint32_t &left, uint32_t &right) const;
    long SetValues(MixerLine line, uint32_t left, uint32_t right);

    // Fractions 0 .. 1. Setting clamps each to 0 .. 1 and stores trunc(v x maximum).
    long GetLevels(MixerLine line, float &left, float &right) const;
    long SetLevels(MixerLine line, float left, float right);

    // The gain a line puts on a channel (0 left, 1 right); 1 when the line has no volume.
    float LineGain(MixerLine line, int channel) const;
    // What our output applies to a source: the master gain times the source line's gain.
    float OutputGain(MixerLine source, int channel) const;

    // Tests: give a line another control maximum (0 removes its volume), and go back to full levels.
    void SetMaximumForTests(MixerLine line, uint32_t maximum);
    void ResetForTests();

private:
    CMixerLines();

    struct Line {
        std::atomic<uint32_t> maximum{0};
        std::atomic<uint32_t> left{0};
        std::atomic<uint32_t> right{0};
    };
    static constexpr int kKeptLines = 3;   // master, CD, wave

    const Line *Find(MixerLine line) const;
    Line *Find(MixerLine line);

    std::array<Line, kKeptLines> lines_;
};
