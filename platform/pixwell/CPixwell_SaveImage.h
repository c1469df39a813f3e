// Saving a picture to a file without a dialog: JPEG (the quality follows the option) or PNG.
#pragma once

#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"
#include "pixwell/CImFile.h"

#include <cstdint>

// The fields a save names, in the order the callers fill them.
struct CPixwell_SaveImageParams {
    const CImage *image = nullptr;
    long reserved = 0;
    int32_t bitDepth = 32;
    float hdpi = 72.0f, vdpi = 72.0f;
    CFileSp spec;
    uint32_t fileType = FourCC("JPEG");
    long option = 3;
    char extension[8] = ".jpg";
    long flags = 0;
};

class CPixwell_SaveImage {
public:
    // Resets the fields to the defaults above; the second argument is 0.
    static void Construct_SaveImageParams(CPixwell_SaveImageParams &params, long zero = 0);
    // Writes through a temporary file renamed into place, so a failed save keeps the old file. 0; 2 for a
    // missing or empty picture or an unknown type; file codes otherwise.
    static long Save_CImageOrCMrImage_NoDialog(const CPixwell_SaveImageParams &params);
    static long Save_CImageOrCMrImage_NoDialog(const CImage *picture, const CFileSp &spec, long option = 3);

    // The JPEG quality of a save option: 1 → 60, 2 → 75, 3 → 85, 4 → 95; any other → 85.
    static int QualityForOption(long option);
};
