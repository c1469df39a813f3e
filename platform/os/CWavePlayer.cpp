/*
 * Plays one sound on a fixed SDL_mixer channel and logs each Play and Stop. A single mutex guards
 * the loaded chunk and the log; the public methods that touch them take it, while Record and
 * ReleaseChunk expect it held and must not lock it again. The chunk stays loaded after its sound
 * ends, until a new sound or a Stop releases it.
 */
#include "os/CWavePlayer.h"

#include "kelvo/app/CTimer.h"
#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CAudioOut.h"

#include "os/SoundCalls.h"

#include <cstdio>
#include <cstdlib>

using vornos::Sound;

CWavePlayer &CWavePlayer::Instance()
{
    static CWavePlayer player;
    return player;
}

void CWavePlayer::Record(WaveRequest request)
{
    request.timeMs = CTimer::NowMilliSeconds();
    // Headless runs hear nothing; the trace shows what would have been heard.
    static const bool trace = std::getenv("VORN_WAVE_TRACE") != nullptr;
    if (trace) {
        if (request.kind == WaveRequest::Kind::Play)
            std::fprintf(stderr, "vorn: wave: play %s (%ld)\n", request.path.c_str(), request.result);
        else
            std::fprintf(stderr, "vorn: wave: stop\n");
    }
    // At 256 entries the oldest goes before the new one is added, so the log never grows past the
    // limit.
    if (requests_.size() >= kMaxRequests) requests_.erase(requests_.begin());
    requests_.push_back(std::move(request));
}

void CWavePlayer::ReleaseChunk()
{
    if (!chunk_)
        return;
    Sound()->Mix_HaltChannel(CAudioOut::kWaveChannel);   // the chunk must not be freed while the mixer reads it
    Sound()->Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
}


long CWavePlayer::Play(const std::string &path, Options options)
{
    std::lock_guard<std::mutex> hold(lock_);
    WaveRequest request;
    request.path = path;
    request.loop = options.loop;
    request.noStop = options.noStop;

    // Every way out of Play below goes through this, so refused plays are logged with their code
    // too.
    auto finish = [&](long code) {
        request.result = code;
        Record(request);
        return code;
    };

    CAudioOut &out = CAudioOut::Instance();
    if (!out.Open())
        return finish(kErrResource);
    if (options.noStop && chunk_ && Sound()->Mix_Playing(CAudioOut::kWaveChannel))
        return finish(kErrBusy);

    // Checked before SDL opens it: a FIFO would hold the open, /dev/zero would be read for ever.
    if (long rc = CheckRegularFile(path, kMaxFileBytes))
        return finish(rc);
    // Loaded before the old chunk is released, so a file that fails to load leaves the current
    // sound playing.
    Mix_Chunk *loaded = Sound()->Mix_LoadWAV(path.c_str());
    // The path is looked at again to tell a file that vanished since the check from one that
    // cannot be decoded.
    if (!loaded)
        return finish(IsRegularFile(path) ? kErrBadData : kErrFileNotFound);

    ReleaseChunk();
    chunk_ = loaded;
    out.AttachWaveGain(CAudioOut::kWaveChannel);
    // A loop count of -1 repeats until halted, 0 plays once.
    if (Sound()->Mix_PlayChannel(CAudioOut::kWaveChannel, chunk_, options.loop ? -1 : 0) < 0) {
        ReleaseChunk();
        return finish(kErrResource);
    }
    return finish(kNoErr);
}

void CWavePlayer::Stop()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (CAudioOut::Instance().IsOpen())
        ReleaseChunk();
    WaveRequest request;
    request.kind = WaveRequest::Kind::Stop;
    Record(request);
}

bool CWavePlayer::IsPlaying() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return chunk_ && Sound()->Mix_Playing(CAudioOut::kWaveChannel) != 0;
}

double CWavePlayer::LoadedSeconds() const
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!chunk_)
        return 0.0;
    constexpr double bytesPerSecond = CAudioOut::kRate * CAudioOut::kChannels * sizeof(int16_t);
    // alen counts converted bytes: at 48000 Hz in two 16-bit channels, 384000 bytes would be 2
    // seconds.
    return chunk_->alen / bytesPerSecond;
}

std::vector<WaveRequest> CWavePlayer::Requests() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

void CWavePlayer::ClearRequests()
{
    std::lock_guard<std::mutex> hold(lock_);
    requests_.clear();
}
