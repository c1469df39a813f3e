// What both programs' JPEG readers do around libjpeg: refuse a picture from its header when it is too
// large or would hold too much memory, choose the DCT scaling a wanted size allows, stop after too many
// scans, and stop when the program asks (PictureLimits.h). Header-only: each reader links libjpeg itself.
#pragma once

#include "kelvo/gfx/PictureLimits.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

// The progress record a reader keeps beside its decoder; libjpeg calls the monitor at every row group it
// reads. cancelled says why a decode stopped.
struct JpegGuard {
    jpeg_progress_mgr pub{};
    std::chrono::steady_clock::time_point lastAsk{};
    bool cancelled = false;
    bool tooManyScans = false;
};

namespace jpegguard {

inline void Monitor(j_common_ptr common)
{
    auto *guard = reinterpret_cast<JpegGuard *>(common->progress);
    auto *d = reinterpret_cast<j_decompress_ptr>(common);
    if (d->input_scan_number > kMaxJpegScans) {
        guard->tooManyScans = true;
        common->err->msg_code = JERR_BAD_SCAN_SCRIPT;
        common->err->error_exit(common);
    }
    // Asking may pump input: at most every 20 ms.
    const auto now = std::chrono::steady_clock::now();
    if (now - guard->lastAsk < std::chrono::milliseconds(20)) return;
    guard->lastAsk = now;
    if (DecodeCancelRequested()) {
        guard->cancelled = true;
        common->err->error_exit(common);
    }
}

}  // namespace jpegguard

// Before jpeg_read_header: the monitor, and libjpeg's own ceiling on what it may allocate.
inline void InstallJpegGuard(j_decompress_ptr cinfo, JpegGuard &guard)
{
    guard = JpegGuard{};
    guard.pub.progress_monitor = jpegguard::Monitor;
    cinfo->progress = &guard.pub;
    cinfo->mem->max_memory_to_use = long(kMaxJpegCoefficientBytes + (uint64_t(16) << 20));
}

// The bytes libjpeg will keep for all coefficients when the file has more than one scan; 0 for a
// single-scan file, which is decoded a row group at a time. After jpeg_read_header.
inline uint64_t JpegCoefficientBytes(j_decompress_ptr cinfo)
{
    if (!cinfo->progressive_mode && cinfo->comps_in_scan >= cinfo->num_components) return 0;
    uint64_t total = 0;
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info &comp = cinfo->comp_info[c];
        const uint64_t w = uint64_t(comp.width_in_blocks) + uint64_t(comp.h_samp_factor);
        const uint64_t h = uint64_t(comp.height_in_blocks) + uint64_t(comp.v_samp_factor);
        total += w * h * sizeof(JBLOCK);
    }
    return total;
}

// After jpeg_read_header: false when the declared picture is empty, above kMaxPicturePixels, or needs more
// than kMaxJpegCoefficientBytes of coefficients.
inline bool JpegHeaderAcceptable(j_decompress_ptr cinfo)
{
    if (cinfo->image_width == 0 || cinfo->image_height == 0) return false;
    if (uint64_t(cinfo->image_width) * uint64_t(cinfo->image_height) > kMaxPicturePixels) return false;
    return JpegCoefficientBytes(cinfo) <= kMaxJpegCoefficientBytes;
}

// After jpeg_read_header: the largest reduction (1/8, 1/4, 1/2) whose output still covers needW x needH,
// else none; sets scale_num and scale_denom and returns the denominator. A need of 0 x 0 keeps full size.
inline unsigned ChooseJpegScale(j_decompress_ptr cinfo, int32_t needW, int32_t needH)
{
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    if (needW <= 0 && needH <= 0) return 1;
    for (unsigned den : {8u, 4u, 2u}) {
        cinfo->scale_denom = den;
        jpeg_calc_output_dimensions(cinfo);
        if (int64_t(cinfo->output_width) >= needW && int64_t(cinfo->output_height) >= needH) return den;
    }
    cinfo->scale_denom = 1;
    jpeg_calc_output_dimensions(cinfo);
    return 1;
}
