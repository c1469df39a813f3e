/*
 * Opens a movie file, picks its video stream and decodes a requested frame into a BGR buffer,
 * which the getters copy out as a picture or a DIB. Open builds the FFmpeg state in a local Impl
 * and installs it at the very end, so a failed open leaves the grabber closed. Both getters go
 * through Decode, which continues from the last position when the target is close ahead and seeks
 * otherwise. FFmpeg is reached through Movie(), which may be null; Open checks that before it
 * makes an Impl, so code that has an Impl can call it freely.
 */
#include "os/CMovieGrabber.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"

#include "os/MovieCalls.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vornos {

namespace {

// Frames this close ahead are reached by decoding on rather than seeking.
constexpr int64_t kDecodeAheadLimit = 64;

// The log level is one setting for the whole process, so it is set once, however many grabbers
// open movies.
void QuietFfmpeg()
{
    if (!Movie()) return;
    static std::once_flag once;
    std::call_once(once, [] { Movie()->av_log_set_level(AV_LOG_QUIET); });
}

// Bytes are written low first whatever the machine's own order, as a DIB header needs: 24 becomes
// 18 00 in hex.
void Put16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t *p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }

} // namespace

struct CMovieGrabber::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *decoder = nullptr;
    SwsContext *scaler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    int64_t startTime = 0;
    bool flushed = false;                 // the decoder has been told the stream ended
    std::vector<uint8_t> bgr;             // the current frame, top-down rows of bgrStride bytes
    int bgrStride = 0;

    // Also runs when Open gives up half way, so some pointers may still be null, which FFmpeg's
    // free functions accept.
    ~Impl()
    {
        Movie()->sws_freeContext(scaler);
        Movie()->av_frame_free(&frame);
        Movie()->av_packet_free(&packet);
        Movie()->avcodec_free_context(&decoder);
        if (format) Movie()->avformat_close_input(&format);
    }
};

CMovieGrabber::CMovieGrabber() { valid = 1; }

CMovieGrabber::~CMovieGrabber() = default;

bool CMovieGrabber::IsOpen() const { return impl_ != nullptr; }

void CMovieGrabber::Close()
{
    impl_.reset();
    info_ = CMovieInfo();
    // Without this, frame 0 of the next movie could be taken for one already decoded.
    position_ = -1;
}

long CMovieGrabber::Open(const std::string &path)
{
    Close();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno == EACCES ? kErrAccess : kErrFileNotFound;
    if (!S_ISREG(st.st_mode)) return kErrBadData;
    if (access(path.c_str(), R_OK) != 0) return kErrAccess;
    // Without FFmpeg there is no decoder for any movie.
    if (!Movie()) return kErrBadData;
    QuietFfmpeg();

    auto impl = std::make_unique<Impl>();
    int r = Movie()->avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        // A failed open has already freed the context, so the destructor must not close it.
        impl->format = nullptr;
        return r == AVERROR(ENOENT) ? kErrFileNotFound : r == AVERROR(EACCES) ? kErrAccess : kErrBadData;
    }
    if (Movie()->avformat_find_stream_info(impl->format, nullptr) < 0) return kErrBadData;

    // The last video stream wins, as a later stream of a type replaces an earlier one.
    CMovieInfo info;
    for (unsigned i = 0; i < impl->format->nb_streams; ++i) {
        const AVStream *s = impl->format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) info.hasAudio = true;
        // Cover art is also reported as a video stream, but it is a still picture and not the
        // movie.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            impl->stream = int(i);
    }
    if (impl->stream < 0) return kErrBadData;
    AVStream *video = impl->format->streams[impl->stream];
    const AVCodecParameters *par = video->codecpar;
    // Widened before multiplying so large sides cannot overflow: 4096 x 4096 just passes.
    if (par->width <= 0 || par->height <= 0 || int64_t(par->width) * par->height > kMaxPixels) return kErrBadData;
    const AVCodec *codec = Movie()->avcodec_find_decoder(par->codec_id);
    if (!codec) return kErrBadData;
    impl->decoder = Movie()->avcodec_alloc_context3(codec);
    if (!impl->decoder) return kErrMemory;
    if (Movie()->avcodec_parameters_to_context(impl->decoder, par) < 0) return kErrBadData;
    // The stream may change its frame size later, so the decoder gets the same limit.
    impl->decoder->max_pixels = kMaxPixels;
    if (Movie()->avcodec_open2(impl->decoder, codec, nullptr) < 0) return kErrBadData;
    impl->frame = Movie()->av_frame_alloc();
    impl->packet = Movie()->av_packet_alloc();
    if (!impl->frame || !impl->packet) return kErrMemory;

    // Everything below comes from the video stream alone.
    AVRational rate = video->avg_frame_rate;
    // The average rate is preferred, then FFmpeg's estimate. With neither, 0/1 stands for no rate:
    // the lengths stay 0 and frames are numbered by raw timestamps.
    if (rate.num <= 0 || rate.den <= 0) rate = video->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{0, 1};
    impl->timeBase = video->time_base;
    impl->startTime = video->start_time == AV_NOPTS_VALUE ? 0 : video->start_time;
    int64_t frames = video->nb_frames;
    // A container that stores no frame count gets one from its duration: 10000 ticks of 1/1000
    // second at 25 frames per second give 250.
    if (frames <= 0 && video->duration != AV_NOPTS_VALUE && video->duration > 0 && rate.num > 0)
        frames = Movie()->av_rescale_q(video->duration, video->time_base, av_inv_q(rate));
    info.width = par->width;
    info.height = par->height;
    info.frameCount = frames > 0 ? frames : 0;
    info.rateNum = rate.num;
    info.rateDen = rate.den;
    if (rate.num > 0) {
        // 250 frames at 25/1 give 600 sixtieths and 10000000 microseconds. av_rescale keeps the
        // wide intermediate product from overflowing.
        info.lengthSixtieths = uint64_t(Movie()->av_rescale(info.frameCount, int64_t(60) * rate.den, rate.num));
        info.lengthMicros = Movie()->av_rescale(info.frameCount, int64_t(1000000) * rate.den, rate.num);
    }
    // swscale's vector code may write past a row's end and past the last row, so rows are padded.
    impl->bgrStride = (info.width * 3 + 63) / 64 * 64;
    impl->bgr.assign(size_t(impl->bgrStride) * size_t(info.height) + 64, 0);

    impl_ = std::move(impl);
    info_ = info;
    return kNoErr;
}

// Leaves frame n, scaled to the movie's size, in the BGR buffer. It seeks if needed, then decodes
// forward and discards frames until one reaches n.
long CMovieGrabber::Decode(int64_t n)
{
    if (!impl_) return kErrState;
    Impl &m = *impl_;
    // The upper clamp needs a known frame count; with 0 the number is used as asked.
    if (info_.frameCount > 0 && n >= info_.frameCount) n = info_.frameCount - 1;
    if (n < 0) n = 0;
    if (n == position_) return kNoErr;

    const bool timed = info_.rateNum > 0;
    const AVRational perFrame{info_.rateDen, info_.rateNum};
    // Turns a timestamp into a frame number counted from the stream's start: 1000 ticks of 1/1000
    // second at 25 frames per second is frame 25.
    auto indexOf = [&](int64_t pts) {
        return timed ? Movie()->av_rescale_q(pts - m.startTime, m.timeBase, perFrame) : pts - m.startTime;
    };
    // From position 10, frame 74 is reached by decoding on, while frame 75, or anything before 10,
    // needs a seek.
    if (!(position_ >= 0 && n > position_ && n - position_ <= kDecodeAheadLimit)) {
        int64_t ts = m.startTime + (timed ? Movie()->av_rescale_q(n, perFrame, m.timeBase) : n);
        // The backward flag lands on a key frame at or before the target, since decoding can't
        // begin between key frames. If that fails, the stream's start is tried.
        if (Movie()->av_seek_frame(m.format, m.stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            Movie()->av_seek_frame(m.format, m.stream, m.startTime, AVSEEK_FLAG_BACKWARD) < 0)
            return kErrMemory;
        // Drops frames still held from the old place and lets a decoder that was told the stream
        // ended take packets again.
        Movie()->avcodec_flush_buffers(m.decoder);
        m.flushed = false;
        position_ = -1;
    }

    for (;;) {
        // Finished frames are taken first; a packet is fed when the decoder asks for more with
        // EAGAIN.
        int r = Movie()->avcodec_receive_frame(m.decoder, m.frame);
        if (r == 0) {
            int64_t pts = m.frame->best_effort_timestamp;
            // A frame without a timestamp counts as the one after the last.
            int64_t index = pts == AV_NOPTS_VALUE ? position_ + 1 : indexOf(pts);
            // The first frame at or past n is accepted, so a gap in the timestamps yields the next
            // frame there is.
            if (index < n) {
                position_ = index;
                Movie()->av_frame_unref(m.frame);
                continue;
            }
            break;
        }
        if (r == AVERROR_EOF) return kErrMemory;
        if (r != AVERROR(EAGAIN)) return kErrMemory;
        if (m.flushed) return kErrMemory;
        r = Movie()->av_read_frame(m.format, m.packet);
        if (r < 0) {
            m.flushed = true;
            // A null packet starts draining: the decoder hands out the frames it held back for
            // reordering, then reports the end.
            Movie()->avcodec_send_packet(m.decoder, nullptr);
            continue;
        }
        if (m.packet->stream_index == m.stream) {
            // A broken packet is skipped; the next key frame brings the decoder back.
            Movie()->avcodec_send_packet(m.decoder, m.packet);
        }
        // Packets of other streams hold a reference too, so this runs for them as well.
        Movie()->av_packet_unref(m.packet);
    }

    AVFrame *f = m.frame;
    long code = kNoErr;
    if (f->width <= 0 || f->height <= 0 || int64_t(f->width) * f->height > kMaxPixels) {
        code = kErrMemory;
    } else {
        // The decoded size may differ from the one in Info(), so the picture is scaled to that.
        // The context is reused until the source size or pixel format changes.
        m.scaler = Movie()->sws_getCachedContext(m.scaler, f->width, f->height, AVPixelFormat(f->format), info_.width,
                                        info_.height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        uint8_t *dst[4] = {m.bgr.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {m.bgrStride, 0, 0, 0};
        if (!m.scaler || Movie()->sws_scale(m.scaler, f->data, f->linesize, 0, f->height, dst, dstStride) <= 0)
            code = kErrMemory;
    }
    Movie()->av_frame_unref(f);
    // On success n is stored rather than the frame's own index, so asking for n again finds it.
    // After a failure the buffer may be half written, and -1 forces a seek next time.
    position_ = code == kNoErr ? n : -1;
    return code;
}

long CMovieGrabber::GetFrame(int64_t n, CImage &out)
{
    if (long code = Decode(n)) return code;
    if (out.Width() != info_.width || out.Height() != info_.height)
        if (long code = out.Resize(info_.width, info_.height)) return code;
    for (int32_t y = 0; y < info_.height; ++y) {
        const uint8_t *s = impl_->bgr.data() + size_t(y) * size_t(impl_->bgrStride);
        uint32_t *d = out.Pixels() + size_t(y) * size_t(info_.width);
        // Bytes come as blue, green, red: 10 20 30 in hex becomes 0xFF302010.
        for (int32_t x = 0; x < info_.width; ++x, s += 3)
            d[x] = 0xFF000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    }
    return kNoErr;
}

long CMovieGrabber::GetFrameDib(int64_t n, std::vector<uint8_t> &dib)
{
    if (long code = Decode(n)) return code;
    const size_t w = size_t(info_.width), h = size_t(info_.height);
    // Rows end on a 4-byte boundary: 5 pixels take 15 bytes, padded to 16.
    const size_t stride = (w * 24 + 31) / 32 * 4;
    try {
        dib.assign(40 + stride * h, 0);
    } catch (const std::bad_alloc &) {
        return kErrMemory;
    }
    uint8_t *hdr = dib.data();
    Put32(hdr, 40);
    Put32(hdr + 4, uint32_t(info_.width));
    // A positive height marks the rows as bottom-up, which the copy below must match.
    Put32(hdr + 8, uint32_t(info_.height));
    Put16(hdr + 12, 1);
    Put16(hdr + 14, 24);
    Put32(hdr + 16, 0);
    Put32(hdr + 20, uint32_t(stride * h));
    Put32(hdr + 24, 2835);
    Put32(hdr + 28, 2835);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(dib.data() + 40 + (h - 1 - y) * stride, impl_->bgr.data() + y * size_t(impl_->bgrStride), w * 3);
    return kNoErr;
}

} // namespace vornos

namespace {
// Atomic, so calls from several threads are all counted.
std::atomic<long> g_aviInits{0}, g_aviExits{0};
}

long AVIFileInit()
{
    ++g_aviInits;
    return 0;
}

void AVIFileExit() { ++g_aviExits; }
long AVIFileInitCount() { return g_aviInits.load(); }
long AVIFileExitCount() { return g_aviExits.load(); }
