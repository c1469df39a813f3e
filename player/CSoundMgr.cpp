#include "player/CSoundMgr.h"

#include "engine/CCDController.h"
#include "engine/CMixer.h"
#include "engine/CSavedFile.h"
#include "engine/CSoundFxData.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "os/CWavePlayer.h"
#include "player/PlayerGlobals.h"

#include <new>

namespace player {
namespace {

float Clamp01(float v)
{
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

CSoundMgr::CSoundMgr()
{
    cd_ = new (std::nothrow) CCDController;
    mixer_ = new (std::nothrow) CMixer;
    if (cd_ && mixer_) valid = 1;
}

CSoundMgr::~CSoundMgr()
{
    if (valid && cd_ && cd_->IsOpen() && mixer_ && mixer_->IsValid()) {
        if (!cd_->WasPlaying() && cd_->IsPlaying()) FadeOutCD(2.0f);
        FadeOutWave(2.0f);
    } else {
        // Our wave must not outlive the manager that started it.
        StopWave();
    }
    delete cd_;
    delete mixer_;
}

CFileSp CSoundMgr::WaveFile(const CSoundFxData &sound, const CFileSp *show)
{
    const CFileSp &wanted = (sound.flags & CSoundFxData::kArchived) ? sound.archivedFile : sound.file;
    if (wanted.IsEmpty()) return CFileSp();
    if (!show) return CFile::Exists(wanted) == kNoErr ? wanted : CFileSp();
    CSavedFile showFile(*show, CFile::kRead);
    CFileSp found;
    if (showFile.ResolveReference(found, wanted) != kNoErr) return CFileSp();
    return found;
}

long CSoundMgr::Play(const CSoundFxData &sound, uint8_t fadePrevious)
{
    if ((sound.flags & CSoundFxData::kFadePrevious) && fadePrevious) FadeOutAll(1.0f);
    if (sound.flags & CSoundFxData::kCDTrack) {
        if (!cd_ || !cd_->IsAudioTrack(sound.cdTrack)) return kErrNothing;
        if (sound.flags & CSoundFxData::kContinue)
            cd_->PlayFrom(sound.cdTrack);
        else
            cd_->PlayTrack(sound.cdTrack);
        return kNoErr;
    }
    if (sound.flags & CSoundFxData::kWaveFile) {
        CFileSp spec = WaveFile(sound, Globals().showFileSpec);
        CWavePlayer::Options options;
        options.loop = (sound.flags & CSoundFxData::kLoop) != 0;
        // A continuing wave is not cut short: the new one then fails while it plays.
        options.noStop = waveContinuing_ != 0;
        bool played = CWavePlayer::Instance().Play(spec.IsEmpty() ? std::string() : spec.PosixPath(), options) == kNoErr;
        if (played) waveContinuing_ = (sound.flags & CSoundFxData::kContinue) ? 1 : 0;
    }
    return kNoErr;
}

long CSoundMgr::FadeSteps(float seconds)
{
    // Formed in extended precision from single-precision constants: 2.0 s gives 19.9999996, so 19.
    long double product = static_cast<long double>(seconds) * static_cast<long double>(1000.0f) *
                          static_cast<long double>(0.01f);
    return product > 0 ? long(product) : 0;
}

void CSoundMgr::WaitForStep()
{
    CTimer step;
    for (int64_t left; (left = kFadeStepMs * 1000 - step.DeltaMicroSeconds()) > 0;)
        CTimer::SleepMicros(uint64_t(left));
}

void CSoundMgr::StopCD()
{
    if (cd_) cd_->Stop();
}

void CSoundMgr::StopWave() { CWavePlayer::Instance().Stop(); }

void CSoundMgr::FadeOne(float seconds, bool cd)
{
    CMixer::LineKind kind = cd ? CMixer::kCD : CMixer::kWave;
    auto stop = [&] { cd ? StopCD() : StopWave(); };
    auto set = [&](float l, float r) { cd ? mixer_->SetCDVolume(l, r) : mixer_->SetWaveVolume(l, r); };
    if (!mixer_ || !mixer_->IsValid() || !mixer_->HasLine(kind)) {
        stop();
        return;
    }
    long steps = FadeSteps(seconds);
    const float startLeft = mixer_->Speakers(kind).left, startRight = mixer_->Speakers(kind).right;
    float left = startLeft, right = startRight;
    for (long i = 0; i < steps; ++i) {
        WaitForStep();
        left = Clamp01(left - startLeft / float(steps));
        right = Clamp01(right - startRight / float(steps));
        set(left, right);
    }
    set(0.0f, 0.0f);
    stop();
    set(startLeft, startRight);
}

long CSoundMgr::FadeOutCD(float seconds)
{
    FadeOne(seconds, true);
    return kNoErr;
}

long CSoundMgr::FadeOutWave(float seconds)
{
    FadeOne(seconds, false);
    return kNoErr;
}

long CSoundMgr::FadeOutAll(float seconds)
{
    if (!mixer_ || !mixer_->IsValid() || !mixer_->HasLine(CMixer::kCD) || !mixer_->HasLine(CMixer::kWave)) {
        FadeOutCD(seconds);
        FadeOutWave(seconds);
        return kNoErr;
    }
    long steps = FadeSteps(seconds);
    const CMixer::LineState cdStart = mixer_->Speakers(CMixer::kCD), waveStart = mixer_->Speakers(CMixer::kWave);
    float cdLeft = cdStart.left, cdRight = cdStart.right, waveLeft = waveStart.left, waveRight = waveStart.right;
    for (long i = 0; i < steps; ++i) {
        WaitForStep();
        cdLeft = Clamp01(cdLeft - cdStart.left / float(steps));
        cdRight = Clamp01(cdRight - cdStart.right / float(steps));
        mixer_->SetCDVolume(cdLeft, cdRight);
        waveLeft = Clamp01(waveLeft - waveStart.left / float(steps));
        waveRight = Clamp01(waveRight - waveStart.right / float(steps));
        mixer_->SetWaveVolume(waveLeft, waveRight);
    }
    mixer_->SetWaveVolume(0.0f, 0.0f);
    mixer_->SetCDVolume(0.0f, 0.0f);
    StopWave();
    StopCD();
    mixer_->SetCDVolume(cdStart.left, cdStart.right);
    mixer_->SetWaveVolume(waveStart.left, waveStart.right);
    return kNoErr;
}

}  // namespace player
