/*
 * Keeps remembered left and right levels for the playback lines and passes level changes on to the
 * shared CMixerLines. Construction scans the lines once, and that scan fills the state which the
 * setters check before they touch a line. The master, CD and wave setters clamp and remember a
 * level first, then reach SetLineVolume, where fractions become control values. SetSourceVolume
 * and SetLineVolume called directly change the line but leave the remembered levels alone.
 */
#include "engine/common/CMixer.h"

#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cmath>

namespace {

bool noDeviceForTests = false;
std::vector<CMixer::LevelSet> *levelSink = nullptr;

// Indexed by LineKind, so the order here must match that enum.
constexpr MixerLine kLineOf[CMixer::kLineKinds] = {MixerLine::Master, MixerLine::LineIn, MixerLine::Synthesizer,
                                                   MixerLine::Microphone, MixerLine::Cd, MixerLine::Wave};

float Clamp01(float v)
{
    if (!(v > 0.0f)) return 0.0f;   // NaN too
    return v > 1.0f ? 1.0f : v;
}

uint32_t ToControlValue(float level, uint32_t maximum)
{
    // Written as a negated test so that NaN gives 0 too, as converting NaN to an integer is
    // undefined.
    if (!(level > 0.0f)) return 0;
    // The fraction is dropped, not rounded: level 0.5 with maximum 65535 gives 32767.5 and so
    // 32767. Double keeps large maxima exact where float would round them.
    return uint32_t(std::trunc(double(level) * double(maximum)));
}

} // namespace

CMixer::CMixer()
{
    deviceCount_ = noDeviceForTests ? 0 : 1;   // our own output is the one mixer device
    // Without a device the scans are skipped, so no line is marked present and the setters return
    // kErrMemory.
    if (deviceCount_ == 0) return;
    ScanSpeakers();
    ScanWaveIn();
    valid = 1;
}

CMixer::~CMixer() = default;

void CMixer::ScanSpeakers() { Scan(false); }

void CMixer::ScanWaveIn() { Scan(true); }

void CMixer::Scan(bool recording)
{
    // Our output has a playback destination only; recording lines are never found.
    if (recording) return;
    CMixerLines &lines = CMixerLines::Instance();
    // Without a master line the whole playback destination counts as missing, and no source is
    // looked for.
    if (!lines.Present(MixerLine::Master)) return;
    for (int kind = 0; kind < kLineKinds; ++kind) {
        MixerLine line = kLineOf[kind];
        if (!lines.Present(line)) continue;
        LineState &state = speakers_[kind];
        state.present = 1;
        hasVolume_[kind] = lines.HasVolume(line) ? 1 : 0;
        ReadVolume(&state.left, &state.right, line);
        ReadControlByte(&state.controlByte, line);
    }
}

void CMixer::ReadVolume(float *left, float *right, MixerLine line)
{
    CMixerLines &lines = CMixerLines::Instance();
    // A control whose maximum is 0 would give NaN levels that fades remember and write back.
    if (!lines.Present(line) || !lines.HasVolume(line)) return;
    uint32_t l = 0, r = 0;
    if (lines.GetValues(line, l, r) != kNoErr) return;
    float maximum = float(lines.Maximum(line));
    switch (lines.Channels(line)) {
    case 1:
        *left = float(l) / maximum;
        *right = -1.0f;
        break;
    case 2:
        *left = float(l) / maximum;
        *right = float(r) / maximum;
        break;
    default:
        *right = -1.0f;
        break;
    }
}

void CMixer::ReadControlByte(uint8_t *out, MixerLine line)
{
    CMixerLines &lines = CMixerLines::Instance();
    uint32_t l = 0, r = 0;
    if (lines.Present(line) && lines.GetValues(line, l, r) == kNoErr) *out = uint8_t(l & 0xFFu);
}

void CMixer::SetLineVolume(float left, float right, MixerLine line)
{
    CMixerLines &lines = CMixerLines::Instance();
    if (!lines.Present(line) || !lines.HasVolume(line)) return;
    uint32_t l = 0, r = 0;
    // Reading first keeps the second value of a one-channel line, since SetValues writes both.
    if (lines.GetValues(line, l, r) != kNoErr) return;
    uint32_t maximum = lines.Maximum(line);
    switch (lines.Channels(line)) {
    case 1:
        l = ToControlValue(left, maximum);
        break;
    case 2:
        l = ToControlValue(left, maximum);
        r = ToControlValue(right, maximum);
        break;
    default:
        return;
    }
    lines.SetValues(line, l, r);
    // Records the levels as passed in, before truncation to control steps.
    if (levelSink) levelSink->push_back({line, left, right, CTimer::NowMicros()});
}

// Clamps through the references, so the caller goes on to set the same values that were
// remembered.
void CMixer::Remember(LineKind kind, float &left, float &right)
{
    left = Clamp01(left);
    right = Clamp01(right);
    speakers_[kind].left = left;
    speakers_[kind].right = right;
}

long CMixer::SetMasterVolume(float left, float right)
{
    Remember(kMaster, left, right);
    if (!speakers_[kMaster].present) return kErrMemory;
    SetLineVolume(left, right, MixerLine::Master);
    return kNoErr;
}

long CMixer::SetCDVolume(float left, float right)
{
    Remember(kCD, left, right);
    return SetSourceVolume(left, right, 0, kCompactDisc);
}

long CMixer::SetWaveVolume(float left, float right)
{
    Remember(kWave, left, right);
    return SetSourceVolume(left, right, 0, kWaveOut);
}

long CMixer::SetSourceVolume(float left, float right, uint8_t recording, long kind)
{
    LineKind source = kLineIn;
    switch (kind) {
    case kSynthesizer: source = kSynth; break;
    case kMicrophone: source = kMic; break;
    case kCompactDisc: source = kCD; break;
    case kWaveOut: source = kWave; break;
    default: break;
    }
    // The scan never marks a recording line present, so recording 1 ends in kErrMemory.
    const LineState *destination = recording == 1 ? waveIn_ : speakers_;
    if (!destination[kMaster].present || !destination[source].present) return kErrMemory;
    SetLineVolume(left, right, kLineOf[source]);
    return kNoErr;
}

void CMixer::SetNoDeviceForTests(bool none) { noDeviceForTests = none; }

// The sink is kept by pointer and must outlive the recording.
void CMixer::RecordLevelsForTests(std::vector<LevelSet> *sink) { levelSink = sink; }
