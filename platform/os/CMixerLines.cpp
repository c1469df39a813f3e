/*
 * Holds the volume levels of the mixer lines as raw integers and turns them into gains for our
 * samples. The fraction calls convert and then go through the raw ones, so clamping to the maximum
 * happens in one place. Find decides which lines exist, and the other calls rest on its answer.
 * The levels are atomics, so they can be read on one thread while another sets them.
 */
#include "os/CMixerLines.h"

#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cmath>

CMixerLines &CMixerLines::Instance()
{
    static CMixerLines mixer;
    return mixer;
}

CMixerLines::CMixerLines()
{
    ResetForTests();
}

void CMixerLines::ResetForTests()
{
    for (Line &line : lines_) {
        line.maximum = kMaximum;
        line.left = kMaximum;
        line.right = kMaximum;
    }
}

const CMixerLines::Line *CMixerLines::Find(MixerLine line) const
{
    // The enum value doubles as the array index: Wave is 2 and found, LineIn is 3 and gives null.
    int index = static_cast<int>(line);
    return index >= 0 && index < kKeptLines ? &lines_[index] : nullptr;
}

CMixerLines::Line *CMixerLines::Find(MixerLine line)
{
    int index = static_cast<int>(line);
    return index >= 0 && index < kKeptLines ? &lines_[index] : nullptr;
}

bool CMixerLines::Present(MixerLine line) const
{
    return Find(line) != nullptr;
}

int CMixerLines::Channels(MixerLine line) const
{
    return Present(line) ? 2 : 0;
}

uint32_t CMixerLines::Maximum(MixerLine line) const
{
    const Line *l = Find(line);
    return l ? l->maximum.load() : 0;
}

bool CMixerLines::HasVolume(MixerLine line) const
{
    return Maximum(line) > 0;
}

long CMixerLines::GetValues(MixerLine line, uint32_t &left, uint32_t &right) const
{
    const Line *l = Find(line);
    if (!l)
        return kErrMemory;
    // Read once, so the zero test and both clamps use the same number.
    uint32_t maximum = l->maximum;
    if (maximum == 0)
        return kErrNothing;
    left = std::min(l->left.load(), maximum);
    right = std::min(l->right.load(), maximum);
    return kNoErr;
}

long CMixerLines::SetValues(MixerLine line, uint32_t left, uint32_t right)
{
    Line *l = Find(line);
    if (!l)
        return kErrMemory;
    uint32_t maximum = l->maximum;
    if (maximum == 0)
        return kErrNothing;
    l->left = std::min(left, maximum);
    l->right = std::min(right, maximum);
    return kNoErr;
}

long CMixerLines::GetLevels(MixerLine line, float &left, float &right) const
{
    uint32_t l = 0, r = 0;
    long code = GetValues(line, l, r);
    if (code != kNoErr)
        return code;
    float maximum = static_cast<float>(Maximum(line));
    left = static_cast<float>(l) / maximum;
    right = static_cast<float>(r) / maximum;
    return kNoErr;
}

static uint32_t ToValue(float level, uint32_t maximum)
{
    if (!(level > 0.0f))   // also catches NaN
        return 0;
    if (level >= 1.0f)
        return maximum;
    // The product is taken in double, which holds a float times 65535 exactly, so truncation sees
    // the true value: 0.5 gives 32767.5, stored as 32767.
    return static_cast<uint32_t>(std::trunc(static_cast<double>(level) * maximum));
}

long CMixerLines::SetLevels(MixerLine line, float left, float right)
{
    uint32_t maximum = Maximum(line);
    // Maximum gives 0 both for an absent line and for one without volume, so presence is asked
    // first to tell the two codes apart.
    if (!Present(line))
        return kErrMemory;
    if (maximum == 0)
        return kErrNothing;
    return SetValues(line, ToValue(left, maximum), ToValue(right, maximum));
}

float CMixerLines::LineGain(MixerLine line, int channel) const
{
    const Line *l = Find(line);
    if (!l)
        return 1.0f;
    uint32_t maximum = l->maximum;
    if (maximum == 0)
        return 1.0f;
    // Channel 0 reads the left level, and every other number reads the right.
    uint32_t value = std::min(channel == 0 ? l->left.load() : l->right.load(), maximum);
    return static_cast<float>(value) / static_cast<float>(maximum);
}

float CMixerLines::OutputGain(MixerLine source, int channel) const
{
    float gain = LineGain(MixerLine::Master, channel);
    // The master's own gain must not count twice: with master at half, Master gives 0.5, while a
    // wave line also at half gives 0.25.
    if (source != MixerLine::Master)
        gain *= LineGain(source, channel);
    return gain;
}

void CMixerLines::SetMaximumForTests(MixerLine line, uint32_t maximum)
{
    Line *l = Find(line);
    if (!l)
        return;
    l->maximum = maximum;
    // Lowering the maximum cuts the levels to fit. Raising it leaves them, so a full line taken
    // from 100 to 200 then reads as half.
    l->left = std::min(l->left.load(), maximum);
    l->right = std::min(l->right.load(), maximum);
}
