// The wave sound player: one WAV file at a time, played asynchronously, once or looped, at the wave line.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct Mix_Chunk;

// What the player was asked to do, kept for tests (and for headless runs, where nothing is heard).
struct WaveRequest {
    enum class Kind { Play, Stop };
    Kind kind = Kind::Play;
    std::string path;       // empty for a stop
    bool loop = false;
    bool noStop = false;
    long result = 0;        // what the call returned
    uint64_t timeMs = 0;    // monotonic milliseconds at the call
};

// A new play replaces the sound playing, unless noStop is asked, which fails with 17 while a sound
// plays. A missing file, or one that is not a regular file (a FIFO, a device, a folder), gives -43; a
// file above kMaxFileBytes or one SDL cannot read as a wave gives 2; neither plays anything nor disturbs
// the sound already playing (there is no default sound). WAV files of any common rate,
// width and channel count are converted to the output's format when loaded.
class CWavePlayer {
public:
    // The whole sound is decoded into memory when it starts: a wave larger than this (about 25 minutes of
    // CD-quality stereo) is refused before anything is read.
    static constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;

    struct Options {
        bool loop = false;
        bool noStop = false;
    };

    static CWavePlayer &Instance();

    long Play(const std::string &path, Options options);
    long Play(const std::string &path) { return Play(path, Options{}); }
    void Stop();
    bool IsPlaying() const;

    // Length in seconds of the sound last loaded, as converted for the output; 0 when none.
    double LoadedSeconds() const;

    // The latest kMaxRequests requests, oldest first: a long run keeps only the most recent.
    static constexpr size_t kMaxRequests = 256;
    std::vector<WaveRequest> Requests() const;
    void ClearRequests();

private:
    CWavePlayer() = default;
    void Record(WaveRequest request);
    void ReleaseChunk();

    mutable std::mutex lock_;
    Mix_Chunk *chunk_ = nullptr;
    std::vector<WaveRequest> requests_;
};
