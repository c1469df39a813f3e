/*
 * Plays a page's sound through the CD controller or the shared wave player, and fades sounds out
 * through the mixer. Play goes by the sound's flags: first the fade of what is running, then a CD
 * track, or else a wave whose path WaveFile finds. Each fade is handed the call that stops its
 * source. waveContinuing_ carries one wave's continue flag over to later Play calls.
 */
#include "player/CSoundMgr.h"

#include "engine/common/CCDController.h"
#include "engine/common/CMixer.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CSoundFxData.h"
#include "engine/common/SoundFades.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "os/CWavePlayer.h"
#include "player/PlayerGlobals.h"

#include <new>

namespace player {

CSoundMgr::CSoundMgr()
{
    cd_ = new (std::nothrow) CCDController;
    mixer_ = new (std::nothrow) CMixer;
    if (cd_ && mixer_) valid = 1;
}

CSoundMgr::~CSoundMgr()
{
    if (valid && cd_ && cd_->IsOpen() && mixer_ && mixer_->IsValid()) {
        // A CD that was already playing before the player used it is left running. The fades need
        // the mixer, so both deletes come last.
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
    // Without a show the name must exist just as it stands; with one, the show file resolves the
    // reference.
    if (!show) return CFile::Exists(wanted) == kNoErr ? wanted : CFileSp();
    CSavedFile showFile(*show, CFile::kRead);
    CFileSp found;
    if (showFile.ResolveReference(found, wanted) != kNoErr) return CFileSp();
    return found;
}

long CSoundMgr::Play(const CSoundFxData &sound, uint8_t fadePrevious)
{
    // Both the sound's flag and the caller must ask for the fade, which blocks for its second
    // before the new sound starts.
    if ((sound.flags & CSoundFxData::kFadePrevious) && fadePrevious) FadeOutAll(1.0f);
    if (sound.flags & CSoundFxData::kCDTrack) {
        if (!cd_ || !cd_->IsAudioTrack(sound.cdTrack)) return kErrNothing;
        if (sound.flags & CSoundFxData::kContinue)
            cd_->PlayFrom(sound.cdTrack);
        else
            cd_->PlayTrack(sound.cdTrack);
        // A sound with both the CD and the wave flag ends here and plays the CD alone.
        return kNoErr;
    }
    if (sound.flags & CSoundFxData::kWaveFile) {
        CFileSp spec = WaveFile(sound, Globals().showFileSpec);
        CWavePlayer::Options options;
        options.loop = (sound.flags & CSoundFxData::kLoop) != 0;
        // A continuing wave is not cut short: the new one then fails while it plays.
        options.noStop = waveContinuing_ != 0;
        bool played = CWavePlayer::Instance().Play(spec.IsEmpty() ? std::string() : spec.PosixPath(), options) == kNoErr;
        // A refused wave leaves the flag alone: while A continues and B fails, the flag stays 1,
        // so C is also played with noStop.
        if (played) waveContinuing_ = (sound.flags & CSoundFxData::kContinue) ? 1 : 0;
    }
    return kNoErr;
}

long CSoundMgr::FadeSteps(float seconds) { return SoundFades::Steps(seconds); }

void CSoundMgr::StopCD()
{
    if (cd_) cd_->Stop();
}

void CSoundMgr::StopWave() { CWavePlayer::Instance().Stop(); }

long CSoundMgr::FadeOutCD(float seconds)
{
    SoundFades::FadeOne(mixer_, true, [this] { StopCD(); }, seconds);
    return kNoErr;
}

long CSoundMgr::FadeOutWave(float seconds)
{
    SoundFades::FadeOne(mixer_, false, [this] { StopWave(); }, seconds);
    return kNoErr;
}

long CSoundMgr::FadeOutAll(float seconds)
{
    SoundFades::FadeBoth(mixer_, [this] { StopCD(); }, [this] { StopWave(); }, seconds);
    return kNoErr;
}

}  // namespace player
