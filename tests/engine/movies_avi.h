// Small AVI movies the movie tests write: frame i has its top half one colour and its bottom half another.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace movies {

// Writes short test movies and predicts their pixels. The colour functions serve both sides:
// WriteAvi paints and encodes frames with them, and the tests compare decoded pixels with Expected
// through Distance. Frame number and half of the picture therefore decide each colour, so a wrong
// frame or a flipped picture is noticed.
constexpr int kW = 24, kH = 16, kFrames = 5, kFps = 10;

// Over frames 0 to 4 red runs from 0 to 180, green from 240 down to 80 and blue from 30 to 170.
// From frame 6 red would be 270 and spill into the byte above.
inline uint32_t Top(int i) { return uint32_t(45 * i) << 16 | uint32_t(240 - 40 * i) << 8 | uint32_t(30 + 35 * i); }
inline uint32_t Bottom(int i) { return uint32_t(210 - 30 * i) << 16 | uint32_t(20 + 25 * i) << 8 | 120u; }
inline uint32_t Expected(int i, int y) { return 0xFF000000u | (y < kH / 2 ? Top(i) : Bottom(i)); }

// The largest difference in one channel, alpha ignored: 0x102030 against 0x122930 differs by 2, 9
// and 0, giving 9.
inline int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

// Rawvideo (BGR24) or MJPEG, of frames frames at kFps, kW x kH unless another size is asked for.
inline bool WriteAvi(const std::string &path, AVCodecID id, int frames = kFrames, int width = kW, int height = kH)
{
    AVFormatContext *oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "avi", path.c_str()) < 0) return false;
    const AVCodec *codec = avcodec_find_encoder(id);
    AVStream *st = codec ? avformat_new_stream(oc, nullptr) : nullptr;
    AVCodecContext *enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = st && enc;
    const AVPixelFormat fmt = id == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUVJ420P;
    if (ok) {
        enc->width = width;
        enc->height = height;
        enc->pix_fmt = fmt;
        enc->time_base = AVRational{1, kFps};
        enc->framerate = AVRational{kFps, 1};
        // With the QSCALE flag this asks for a fixed quantiser of 2, which keeps the MJPEG loss
        // small.
        enc->global_quality = FF_QP2LAMBDA * 2;
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
        st->time_base = enc->time_base;
    }
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    AVFrame *frame = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    frame->format = fmt;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            // Writing the header may change the stream's time base, so packet times are converted
            // from the encoder's.
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to the last frame's buffer, so painting needs a
        // writable one.
        ok = av_frame_make_writable(frame) >= 0;
        for (int y = 0; ok && y < height; ++y) {
            const uint32_t c = y < height / 2 ? Top(i) : Bottom(i);
            const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            for (int x = 0; x < width; ++x) {
                if (fmt == AV_PIX_FMT_BGR24) {
                    // Rows may be padded, so the step is linesize and not three times the width.
                    uint8_t *p = frame->data[0] + y * frame->linesize[0] + x * 3;
                    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
                    continue;
                }
                frame->data[0][y * frame->linesize[0] + x] = uint8_t(0.299 * r + 0.587 * g + 0.114 * b);
                // Chroma has one sample for each 2 x 2 pixels, taken from the upper left one.
                if (x % 2 == 0 && y % 2 == 0) {
                    frame->data[1][y / 2 * frame->linesize[1] + x / 2] = uint8_t(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
                    frame->data[2][y / 2 * frame->linesize[2] + x / 2] = uint8_t(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
                }
            }
        }
        frame->pts = i;
        ok = ok && avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    if (ok) {
        // A null frame ends the input, and the drain that follows collects packets the encoder
        // held back.
        avcodec_send_frame(enc, nullptr);
        drain();
        ok = av_write_trailer(oc) >= 0;
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

} // namespace movies
