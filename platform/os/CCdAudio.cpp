/*
 * Plays ranges of audio tracks from a CD drive or disc image. Opening reads the track table and
 * starts a feeder thread, which reads sectors ahead into a ring buffer; the audio callback drains
 * the ring through Pull. Both sides share the ring and the range state under lock_, and wake_
 * rouses the feeder when there may be work. A generation counter lets the feeder discard a read
 * that a stop or a new range has overtaken. The track table is not under lock_, so opening and
 * closing must not overlap with other calls.
 */
#include "os/CCdAudio.h"

#include "kelvo/core/ResultCodes.h"
#include "os/CAudioOut.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int kRingSectors = 96;        // about 1.3 s read ahead
constexpr int kReadBatch = 8;           // sectors per read
// One raw audio sector: 588 stereo frames of 4 bytes.
constexpr size_t kSectorBytes = 2352;

// While true, Attach makes no new connection to the audio output, so samples must be drawn by
// calling Pull directly.
std::atomic<bool> g_manualOutput{false};
// Looked at when a device is opened; a change does not affect a disc that is already open.
std::atomic<CdReadMode> g_readMode{CdReadMode::Auto};
// Guards g_requests, the log shared by all instances; it is separate from lock_.
std::mutex g_requestLock;
std::vector<CdRequest> g_requests;

// libcdio reports every failed probe on stderr; a missing drive is normal here.
void QuietLog(cdio_log_level_t level, const char *message)
{
    if (level >= CDIO_LOG_ERROR && std::getenv("VORN_CD_TRACE"))
        fprintf(stderr, "cd: %s\n", message);
}

// Compares the last four characters without regard to ASCII case, so "DISC.CUE" matches.
bool EndsWithCue(const std::string &path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char &c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".cue";
}

} // namespace

CCdAudio::CCdAudio()
{
    // The static initialiser installs the handler once per process, however many objects are made.
    static bool logQuieted = [] {
        cdio_log_set_handler(QuietLog);
        return true;
    }();
    (void)logQuieted;
}

// The feeder must be joined before its std::thread member is destroyed, or the program would
// terminate.
CCdAudio::~CCdAudio()
{
    Close();
}

void CCdAudio::SetManualOutputForTests(bool manual)
{
    g_manualOutput = manual;
}

void CCdAudio::SetReadModeForTests(CdReadMode mode)
{
    g_readMode = mode;
}

// Any failure here leaves paranoia_ null, which makes ReadSectors use plain reads instead.
void CCdAudio::OpenParanoia()
{
    drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!drive_)
        return;
    if (cdio_cddap_open(drive_) != 0) {
        // The no_free_cdio variant leaves cdio_ alive: this class still owns it and destroys it in
        // Close.
        cdio_cddap_close_no_free_cdio(drive_);
        drive_ = nullptr;
        return;
    }
    paranoia_ = cdio_paranoia_init(drive_);
    if (!paranoia_) {
        cdio_cddap_close_no_free_cdio(drive_);
        drive_ = nullptr;
        return;
    }
    // Full correction, but a sector that cannot be read is skipped rather than retried for ever.
    cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    // No known read position yet, so the first read seeks.
    paranoiaNext_ = -1;
}

// The paranoia reader works on top of drive_, so it is freed first.
void CCdAudio::CloseParanoia()
{
    if (paranoia_)
        cdio_paranoia_free(paranoia_);
    if (drive_)
        cdio_cddap_close_no_free_cdio(drive_);
    paranoia_ = nullptr;
    drive_ = nullptr;
}

long CCdAudio::Open()
{
    if (IsOpen())
        return kNoErr;
    if (const char *setting = std::getenv("VORN_CD_DEVICE"))
        return OpenDevice(setting);   // set but empty: no CD on purpose
    char *drive = cdio_get_default_device(nullptr);
    if (!drive)
        return kErrMemory;
    // Copied because cdio_free releases libcdio's own string on the next line.
    std::string name = drive;
    cdio_free(drive);
    return OpenDevice(name);
}

// Collects the disc's facts in locals and stores them once they have all been checked, so an error
// return leaves the object closed. When a device is already open, the call succeeds without
// looking at the name.
long CCdAudio::OpenDevice(const std::string &device)
{
    if (IsOpen())
        return kNoErr;
    if (device.empty())
        return kErrMemory;
    struct stat facts {};
    if (stat(device.c_str(), &facts) != 0)
        return kErrMemory;

    // Cleared so that an EBUSY left by an earlier call is not taken for this open's failure.
    errno = 0;
    CdIo_t *cdio = nullptr;
    // A regular file is a disc image: cue sheets go to their own driver, and libcdio detects the
    // other kinds. Anything that is neither a file nor a device leaves cdio null and fails below.
    if (S_ISREG(facts.st_mode))
        cdio = EndsWithCue(device) ? cdio_open_cue(device.c_str()) : cdio_open(device.c_str(), DRIVER_UNKNOWN);
    else if (S_ISBLK(facts.st_mode) || S_ISCHR(facts.st_mode))
        cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
    if (!cdio)
        return errno == EBUSY ? kErrBusy : kErrMemory;

    track_t first = cdio_get_first_track_num(cdio);
    track_t count = cdio_get_num_tracks(cdio);
    lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0 || leadout == CDIO_INVALID_LSN) {
        cdio_destroy(cdio);
        return kErrMemory;
    }
    std::vector<Track> tracks;
    for (int n = first; n < first + count; ++n) {
        Track t;
        t.number = n;
        t.audio = cdio_get_track_format(cdio, static_cast<track_t>(n)) == TRACK_FORMAT_AUDIO;
        t.start = cdio_get_track_lsn(cdio, static_cast<track_t>(n));
        if (t.start == CDIO_INVALID_LSN) {
            cdio_destroy(cdio);
            return kErrMemory;
        }
        tracks.push_back(t);
    }
    // A track runs to the start of the next one, the last to the lead-out: starts 0 and 15000 with
    // lead-out 40000 give 15000 and 25000 sectors.
    for (size_t i = 0; i < tracks.size(); ++i) {
        int32_t next = i + 1 < tracks.size() ? tracks[i + 1].start : leadout;
        tracks[i].sectors = std::max<int32_t>(0, next - tracks[i].start);
    }

    cdio_ = cdio;
    device_ = device;
    // Auto uses paranoia for real drives and plain reads for image files.
    CdReadMode mode = g_readMode;
    if (mode == CdReadMode::Paranoia || (mode == CdReadMode::Auto && !S_ISREG(facts.st_mode)))
        OpenParanoia();   // without it, raw reads still work
    tracks_ = std::move(tracks);
    leadout_ = leadout;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Close leaves quit_ true; without this reset the feeder of a reopened disc would end at
        // once.
        quit_ = false;
        ring_.assign(static_cast<size_t>(kRingSectors) * kSamplesPerSector * 2, 0);
        ResetRangeLocked();
        sectorsRead_ = 0;
        totalPlayed_ = 0;
    }
    // Started last, because the feeder uses cdio_, paranoia_ and the ring as soon as it runs.
    feeder_ = std::thread(&CCdAudio::FeederLoop, this);
    return kNoErr;
}

void CCdAudio::Close()
{
    if (!IsOpen())
        return;
    // Detaching comes first, and without lock_ held: it waits for SDL's audio lock, which the
    // audio thread holds while Pull waits for lock_. Holding both here could deadlock.
    Detach();
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        ResetRangeLocked();
    }
    wake_.notify_all();
    // The feeder may be in the middle of a read without the lock, so the disc handles are freed
    // only after it has ended.
    if (feeder_.joinable())
        feeder_.join();
    CloseParanoia();
    cdio_destroy(cdio_);
    cdio_ = nullptr;
    device_.clear();
    tracks_.clear();
    leadout_ = 0;
}

// The caller must hold lock_. Raising generation_ invalidates a read in progress, and zeroing head
// and fill drops the buffered sound. The sectorsRead_ and totalPlayed_ totals are kept.
void CCdAudio::ResetRangeLocked()
{
    active_ = false;
    paused_ = false;
    ++generation_;
    startLsn_ = readLsn_ = endLsn_ = 0;
    playedFrames_ = 0;
    ringHead_ = ringFill_ = 0;
}

// The pointer leads into tracks_ and is good only until the disc is closed; an unknown number
// gives null.
const CCdAudio::Track *CCdAudio::Find(int track) const
{
    for (const Track &t : tracks_)
        if (t.number == track)
            return &t;
    return nullptr;
}

// Takes the last track starting at or before lsn, which relies on tracks_ being in disc order; 0
// means before the first track.
int CCdAudio::TrackAt(int32_t lsn) const
{
    int found = 0;
    for (const Track &t : tracks_)
        if (lsn >= t.start)
            found = t.number;
    return found;
}

bool CCdAudio::MediaPresent() const
{
    return IsOpen() && !tracks_.empty();
}

// Gives the last track's number, not the number of entries: a disc with tracks 3 and 4 gives 4.
int CCdAudio::TrackCount() const
{
    return tracks_.empty() ? 0 : tracks_.back().number;
}

bool CCdAudio::IsAudioTrack(int track) const
{
    const Track *t = Find(track);
    return t && t->audio;
}

int CCdAudio::AudioTrackCount() const
{
    return static_cast<int>(std::count_if(tracks_.begin(), tracks_.end(), [](const Track &t) { return t.audio; }));
}

int CCdAudio::LastAudioTrack() const
{
    int last = 0;
    for (const Track &t : tracks_)
        if (t.audio)
            last = t.number;
    return last;
}

uint32_t CCdAudio::TrackFrames(int track) const
{
    const Track *t = Find(track);
    return t ? static_cast<uint32_t>(t->sectors) : 0;
}

// Multiplying before dividing keeps the fraction of a second: 100 sectors at 75 per second give
// 1333 ms.
uint32_t CCdAudio::TrackMs(int track) const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(TrackFrames(track)) * 1000 / kFramesPerSecond);
}

// Hands result back unchanged so callers can log and return in one step; a full log loses its
// oldest entry.
long CCdAudio::Record(CdRequest::Kind kind, long result, int from, int to)
{
    std::lock_guard<std::mutex> hold(g_requestLock);
    if (g_requests.size() >= kMaxRequests) g_requests.erase(g_requests.begin());
    g_requests.push_back(CdRequest{kind, from, to, result});
    return result;
}

std::vector<CdRequest> CCdAudio::Requests()
{
    std::lock_guard<std::mutex> hold(g_requestLock);
    return g_requests;
}

void CCdAudio::ClearRequests()
{
    std::lock_guard<std::mutex> hold(g_requestLock);
    g_requests.clear();
}

// StartRange has finished and released lock_ before Record takes its own lock; refused ranges are
// logged too.
long CCdAudio::Play(int from, int to)
{
    return Record(CdRequest::Kind::Play, StartRange(from, to), from, to);
}

// The track `to` is not played: 2 to 4 plays tracks 2 and 3. If `to` is not on the disc, the range
// runs to the lead-out. A refused request leaves the current range playing.
long CCdAudio::StartRange(int from, int to)
{
    if (!IsOpen())
        return kErrMemory;
    const Track *first = Find(from);
    if (!first || !first->audio || to <= from)
        return kErrEmpty;
    int32_t end = leadout_;
    if (const Track *last = Find(to))
        end = last->start;
    // Never run on into a data track: its sectors are not sound.
    for (const Track &t : tracks_)
        if (t.number > from && !t.audio && t.start < end)
            end = t.start;
    if (end <= first->start)
        return kErrEmpty;

    // Called before taking lock_, for the same lock order as in Close. Until the new range is set
    // below, Pull goes on with the old state.
    Attach();
    {
        std::lock_guard<std::mutex> hold(lock_);
        ResetRangeLocked();
        active_ = true;
        startLsn_ = readLsn_ = first->start;
        endLsn_ = end;
    }
    wake_.notify_all();
    return kNoErr;
}

// Just sets a flag: Pull then gives silence and the position stands still, while the feeder goes
// on filling the ring. With no active range nothing changes, yet the request is still logged as
// successful.
long CCdAudio::Pause()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (active_)
            paused_ = true;
    }
    return Record(CdRequest::Kind::Pause, kNoErr);
}

long CCdAudio::Resume()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (active_)
            paused_ = false;
    }
    return Record(CdRequest::Kind::Resume, kNoErr);
}

// The stream source stays attached and delivers silence until the next range starts.
long CCdAudio::Stop()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        ResetRangeLocked();
    }
    wake_.notify_all();
    return Record(CdRequest::Kind::Stop, kNoErr);
}

CdMode CCdAudio::Mode() const
{
    if (!IsOpen())
        return CdMode::NotOpen;
    std::lock_guard<std::mutex> hold(lock_);
    if (!active_)
        return CdMode::Stopped;
    return paused_ ? CdMode::Paused : CdMode::Playing;
}

int CCdAudio::CurrentTrack() const
{
    return Position().track;
}

CdPosition CCdAudio::Position() const
{
    CdPosition position;
    if (!IsOpen())
        return position;
    int32_t lsn = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!active_)
            return position;
        // Counts whole sectors handed to the output: 88200 frames are 150 sectors, so a range
        // starting at 15000 is at 15150, 2000 ms on.
        lsn = startLsn_ + static_cast<int32_t>(playedFrames_ / kSamplesPerSector);
        // A failed read can lower endLsn_ to the sector playback has reached; without the limit
        // the position would lie past the range.
        lsn = std::min(lsn, endLsn_ - 1);
    }
    position.track = TrackAt(lsn);
    if (const Track *t = Find(position.track)) {
        position.frameInTrack = static_cast<uint32_t>(lsn - t->start);
        position.msInTrack = static_cast<uint32_t>(static_cast<uint64_t>(position.frameInTrack) * 1000 / kFramesPerSecond);
    }
    return position;
}

uint64_t CCdAudio::SectorsRead() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return sectorsRead_;
}

uint64_t CCdAudio::FramesPlayed() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return totalPlayed_;
}

// An object that is already the source is left in place, so a new range does not unhook the
// running callback.
void CCdAudio::Attach()
{
    CAudioOut &out = CAudioOut::Instance();
    if (g_manualOutput || out.IsStreamSource(this) || !out.Open())
        return;
    out.SetStreamSource(&CCdAudio::PullThunk, this);
}

void CCdAudio::Detach()
{
    CAudioOut::Instance().RemoveStreamSource(this);
}

// The output takes a plain function pointer, so the object travels as the user value.
void CCdAudio::PullThunk(void *self, int16_t *stereo, size_t frames)
{
    static_cast<CCdAudio *>(self)->Pull(stereo, frames);
}

// Runs on the audio thread and must fill all the requested frames, with silence where the ring has
// no sound.
void CCdAudio::Pull(int16_t *stereo, size_t frames)
{
    size_t copied = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (active_ && !paused_) {
            size_t capacity = ring_.size() / 2;
            while (copied < frames && ringFill_ > 0) {
                // A run stops at the ring's end: with 56448 frames of capacity and the head at
                // 56000, a request for 1024 copies 448, then 576 from the start.
                size_t run = std::min({frames - copied, ringFill_, capacity - ringHead_});
                std::memcpy(stereo + copied * 2, ring_.data() + ringHead_ * 2, run * 2 * sizeof(int16_t));
                copied += run;
                ringHead_ = (ringHead_ + run) % capacity;
                ringFill_ -= run;
            }
            // Silence is not counted, so the position does not advance when the feeder falls
            // behind.
            playedFrames_ += copied;
            totalPlayed_ += copied;
            // An empty ring alone may just mean a slow drive; the range is over when nothing is
            // left to read either.
            if (ringFill_ == 0 && readLsn_ >= endLsn_) {
                ResetRangeLocked();
            }
        }
    }
    std::fill(stereo + copied * 2, stereo + frames * 2, int16_t{0});
    CAudioOut::ApplyLineGain(MixerLine::Cd, stereo, copied);
    wake_.notify_all();
}

// Called without lock_ held, since a read can take long. Count must not exceed kReadBatch, which
// sizes both buffers.
bool CCdAudio::ReadSectors(int32_t lsn, int count, std::vector<uint8_t> &scratch, int16_t *samples)
{
    constexpr size_t kSamples = CCdAudio::kSamplesPerSector * 2;
    if (paranoia_) {
        // Paranoia reads on from its last position, so a seek is needed only after a jump or an
        // error.
        if (paranoiaNext_ != lsn)
            cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
        for (int i = 0; i < count; ++i) {
            int16_t *sector = cdio_paranoia_read(paranoia_, nullptr);   // host order already
            if (!sector) {
                paranoiaNext_ = -1;
                return false;
            }
            // The returned sector belongs to the library, so it is copied before the next read.
            std::memcpy(samples + i * kSamples, sector, kSamples * sizeof(int16_t));
        }
        paranoiaNext_ = lsn + count;
        return true;
    }
    if (cdio_read_audio_sectors(cdio_, scratch.data(), lsn, static_cast<uint32_t>(count)) != DRIVER_OP_SUCCESS)
        return false;
    const uint8_t *bytes = scratch.data();
    for (size_t i = 0; i < static_cast<size_t>(count) * kSamples; ++i, bytes += 2)
        samples[i] = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));   // disc audio is little-endian
    return true;
}

// Holds lock_ except during the disc read, so Pull and the control calls never wait for the drive.
void CCdAudio::FeederLoop()
{
    std::vector<uint8_t> scratch(kSectorBytes * kReadBatch);
    std::vector<int16_t> samples(static_cast<size_t>(kSamplesPerSector) * 2 * kReadBatch);
    std::unique_lock<std::mutex> hold(lock_);
    while (!quit_) {
        size_t capacity = ring_.size() / 2;
        size_t freeSectors = (capacity - ringFill_) / kSamplesPerSector;
        // Sleeps when idle, when the range is fully read or when the ring lacks room for a whole
        // sector. The conditions are tested again after each wake, so a needless one does no harm.
        if (!active_ || readLsn_ >= endLsn_ || freeSectors == 0) {
            wake_.wait(hold);
            continue;
        }
        int32_t lsn = readLsn_;
        // Takes the smallest limit: with 3 sectors left in the range and 96 free, it reads 3.
        int count = static_cast<int>(std::min<int64_t>({kReadBatch, endLsn_ - readLsn_, static_cast<int64_t>(freeSectors)}));
        uint64_t generation = generation_;
        hold.unlock();
        bool ok = ReadSectors(lsn, count, scratch, samples.data());
        hold.lock();
        // Without this check, sound from the old range would land in the new one's ring.
        if (generation != generation_)
            continue;   // stopped or restarted while we read
        if (!ok) {
            endLsn_ = readLsn_;   // play out what we have, then stop
            continue;
        }
        // Pull may have drained frames during the read, but that moves the head and lowers the
        // fill equally, so the tail stays put and the batch still fits.
        size_t tail = (ringHead_ + ringFill_) % capacity;
        size_t frames = static_cast<size_t>(count) * kSamplesPerSector;
        for (size_t f = 0; f < frames; ++f) {
            int16_t *out = ring_.data() + ((tail + f) % capacity) * 2;
            out[0] = samples[f * 2];
            out[1] = samples[f * 2 + 1];
        }
        ringFill_ += frames;
        readLsn_ += count;
        sectorsRead_ += static_cast<uint64_t>(count);
    }
}
