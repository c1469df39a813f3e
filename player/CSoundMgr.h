// The player's sound manager: plays each page's sound (a CD track or a wave file), fades and stops.
//
// Fades lower the mixer's CD and wave lines in 100 ms steps and block the caller for their whole length,
// then stop the sound and put the line back at its old level. Main thread only.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CCDController;
class CMixer;
class CSoundFxData;

namespace player {

class CSoundMgr : public CBaseObject {
public:

    CSoundMgr();
    // The closing fades (2 s for a CD this program started, then 2 s for the wave sound), then the CD
    // controller and the mixer go.
    ~CSoundMgr() override;
    CSoundMgr(const CSoundMgr &) = delete;
    CSoundMgr &operator=(const CSoundMgr &) = delete;

    // 0, or 6 for a CD sound whose track is not an audio track. Other failures are not reported.
    long Play(const CSoundFxData &sound, uint8_t fadePrevious);
    long FadeOutCD(float seconds);
    long FadeOutWave(float seconds);
    long FadeOutAll(float seconds);
    // The number of 100 ms steps a fade of that length takes.
    static long FadeSteps(float seconds);

    CCDController *CD() const { return cd_; }
    CMixer *Mixer() const { return mixer_; }

    // The wave a sound plays: its archived copy or its file, looked for beside the show and in its media
    // folder. Empty when it is not there.
    static CFileSp WaveFile(const CSoundFxData &sound, const CFileSp *show);

private:
    void StopCD();
    void StopWave();

    uint8_t waveContinuing_ = 0;
    CCDController *cd_ = nullptr;
    CMixer *mixer_ = nullptr;
};

}  // namespace player
