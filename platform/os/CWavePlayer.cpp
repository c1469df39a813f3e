#include "os/CWavePlayer.h"

#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CAudioOut.h"

#include "os/SoundCalls.h"

#include <sys/stat.h>

using vornos::Sound;

CWavePlayer &CWavePlayer::Instance()
{
    static CWavePlayer player;
    return player;
}

void CWavePlayer::Record(WaveRequest request)
{
    request.timeMs = CTimer::NowMilliSeconds();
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

static long LoadCode(const std::string &path)
{
    struct stat facts {};
    if (path.empty() || stat(path.c_str(), &facts) != 0)
        return kErrFileNotFound;
    if (!S_ISREG(facts.st_mode))
        return kErrFileNotFound;
    return kErrBadData;
}

long CWavePlayer::Play(const std::string &path, Options options)
{
    std::lock_guard<std::mutex> hold(lock_);
    WaveRequest request;
    request.path = path;
    request.loop = options.loop;
    request.noStop = options.noStop;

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

    Mix_Chunk *loaded = Sound()->Mix_LoadWAV(path.c_str());
    if (!loaded)
        return finish(LoadCode(path));

    ReleaseChunk();
    chunk_ = loaded;
    out.AttachWaveGain(CAudioOut::kWaveChannel);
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
