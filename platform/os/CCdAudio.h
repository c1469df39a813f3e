// CD audio played digitally: tracks of a drive or a CUE/BIN image, read with libcdio into our output.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

enum class CdMode { NotOpen, Stopped, Playing, Paused };

// How sectors are read: drives through libcdio-paranoia (jitter and scratch correction), images raw.
enum class CdReadMode { Auto, Raw, Paranoia };

// Where play has got to, by what the output has consumed (not what was read ahead).
struct CdPosition {
    int track = 0;               // 0 while stopped
    uint32_t frameInTrack = 0;   // CD frames (1/75 s) into the track
    uint32_t msInTrack = 0;
};

// What a CD player was asked to do, kept process-wide for tests (headless runs hear nothing).
struct CdRequest {
    enum class Kind { Play, Pause, Resume, Stop };
    Kind kind = Kind::Play;
    int from = 0;       // for a play
    int to = 0;
    long result = 0;
};

// The device is the setting VORN_CD_DEVICE (a .cue file or a drive path; set but empty means none),
// or the system's default drive. Opening reads the table of contents once; a device without a disc,
// or none at all, leaves the player closed and every query answers 0 or false.
// A feeder thread reads ahead a second or so of sectors; the audio thread drains them through the CD
// line's gain. Play ends by itself at the end of its range.
class CCdAudio {
public:
    static constexpr int kFramesPerSecond = 75;        // CD frames (sectors) per second
    static constexpr int kSamplesPerSector = 588;      // stereo sample frames in one 2352-byte sector

    CCdAudio();
    ~CCdAudio();
    CCdAudio(const CCdAudio &) = delete;
    CCdAudio &operator=(const CCdAudio &) = delete;

    // Opens the configured device. 0; 9 when there is no drive, no disc or no readable table of
    // contents; 17 when another program holds the drive. Already open: 0.
    long Open();
    long OpenDevice(const std::string &device);
    void Close();
    bool IsOpen() const { return cdio_ != nullptr; }
    // The device name opened ("" while closed).
    const std::string &DeviceName() const { return device_; }

    bool MediaPresent() const;
    int TrackCount() const;                  // tracks are numbered 1 .. TrackCount
    bool IsAudioTrack(int track) const;
    int AudioTrackCount() const;
    int LastAudioTrack() const;              // highest audio track number, 0 when none
    uint32_t TrackFrames(int track) const;   // length in CD frames, 0 for no such track
    uint32_t TrackMs(int track) const;

    // Plays from the start of track `from` up to the start of track `to` (exclusive); a `to` past the
    // last track plays to the end of the disc. Play stops before any data track it would run into.
    // 16 when `from` is not an audio track or the range is empty, 9 when closed.
    long Play(int from, int to);
    long PlayToEnd(int from) { return Play(from, TrackCount() + 1); }
    long Pause();    // 0; nothing when not playing
    long Resume();   // 0; nothing when not paused
    long Stop();

    CdMode Mode() const;
    int CurrentTrack() const;     // the track playing or paused, else 0
    CdPosition Position() const;

    // Tests: with manual output the player is not attached to the audio device; the test pulls the
    // samples itself with Pull, as the audio thread would. Counters show how much was read and played.
    static void SetManualOutputForTests(bool manual);
    static void SetReadModeForTests(CdReadMode mode);
    bool UsesParanoia() const { return paranoia_ != nullptr; }
    void Pull(int16_t *stereo, size_t frames);
    uint64_t SectorsRead() const;
    uint64_t FramesPlayed() const;
    // The latest kMaxRequests requests, oldest first: a long run keeps only the most recent.
    static constexpr size_t kMaxRequests = 256;
    static std::vector<CdRequest> Requests();
    static void ClearRequests();

private:
    struct Track {
        int number = 0;
        bool audio = false;
        int32_t start = 0;      // first sector (LSN)
        int32_t sectors = 0;
    };

    static long Record(CdRequest::Kind kind, long result, int from = 0, int to = 0);
    long StartRange(int from, int to);
    static void PullThunk(void *self, int16_t *stereo, size_t frames);
    const Track *Find(int track) const;
    int TrackAt(int32_t lsn) const;
    void FeederLoop();
    // Reads sectors into host-order stereo samples; feeder thread only.
    bool ReadSectors(int32_t lsn, int count, std::vector<uint8_t> &scratch, int16_t *samples);
    void OpenParanoia();
    void CloseParanoia();
    void Attach();
    void Detach();
    void ResetRangeLocked();

    CdIo_t *cdio_ = nullptr;
    cdrom_drive_t *drive_ = nullptr;          // paranoia's view of cdio_, when used
    cdrom_paranoia_t *paranoia_ = nullptr;
    int32_t paranoiaNext_ = -1;               // the sector paranoia reads next; -1 forces a seek
    std::string device_;
    std::vector<Track> tracks_;
    int32_t leadout_ = 0;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::thread feeder_;
    bool quit_ = false;
    bool active_ = false;          // a range is playing (or paused)
    bool paused_ = false;
    uint64_t generation_ = 0;      // bumped by every play and stop, so stale reads are dropped
    int32_t startLsn_ = 0;
    int32_t readLsn_ = 0;
    int32_t endLsn_ = 0;
    uint64_t playedFrames_ = 0;    // since startLsn_
    uint64_t totalPlayed_ = 0;
    uint64_t sectorsRead_ = 0;
    std::vector<int16_t> ring_;    // interleaved stereo
    size_t ringHead_ = 0;          // in frames
    size_t ringFill_ = 0;          // in frames
};
