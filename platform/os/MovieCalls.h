// The FFmpeg calls of the movie reader and player (CMovieGrabber, CMoviePlayer), reached through our late
// library libvornos_movies.so, so FFmpeg's libraries load with the first movie and a show without movies
// never loads them.
#pragma once

#include "os/LateCalls.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#define VORN_MOVIE_CALLS(X)                                                                                     \
    X(av_log_set_level) X(av_rescale) X(av_rescale_q) X(av_rescale_rnd)                                            \
    X(av_channel_layout_check) X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit)  \
    X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref)   \
    X(avformat_open_input) X(avformat_find_stream_info) X(avformat_close_input) X(av_find_best_stream)             \
    X(av_read_frame) X(av_seek_frame)                                                                              \
    X(avcodec_find_decoder) X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_parameters_to_context)     \
    X(avcodec_open2) X(avcodec_flush_buffers) X(avcodec_send_packet) X(avcodec_receive_frame)                      \
    X(sws_getCachedContext) X(sws_scale) X(sws_freeContext)                                                        \
    X(swr_alloc_set_opts2) X(swr_init) X(swr_free) X(swr_convert) X(swr_get_out_samples)

namespace vornos {

VORN_LATE_CALLS_STRUCT(MovieCalls, VORN_MOVIE_CALLS);

// The calls, FFmpeg loaded on the first call (from any thread); null when it cannot be had.
inline const MovieCalls *Movie()
{
    static const auto *calls = static_cast<const MovieCalls *>(LateCalls("libvornos_movies.so", "VornMovieCalls"));
    return calls;
}

}  // namespace vornos
