/*
 * Checks a picture and writes it as JPEG through libjpeg, or hands it to the PNG writer. The short
 * overload fills a parameter block and calls the full one, which does the work. For JPEG the data
 * goes to a temporary file that is flushed, closed and renamed over the target, and the first
 * error on that path is the one reported. libjpeg errors come back to EncodeJpeg by a long jump.
 */
#include "pixwell/CPixwell_SaveImage.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace {

struct ErrorMgr {
    // Has to stay the first member: ErrorExit gets a pointer to it and casts that to the whole
    // ErrorMgr.
    jpeg_error_mgr pub;
    jmp_buf jump;
};
// libjpeg's own handler ends the process; this one returns to the setjmp in EncodeJpeg instead.
void ErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorMgr *>(cinfo->err)->jump, 1); }
void OutputMessage(j_common_ptr) {}

// Lives in the caller's frame, so it outlasts the long jump and its destructor frees the
// compressor after success and failure alike.
struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorMgr err;
    bool created = false;
    ~Encoder()
    {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

long EncodeJpeg(FILE *f, const CImage &img, int quality, float dpi, Encoder &e)
{
    jpeg_compress_struct &ci = e.cinfo;
    ci.err = jpeg_std_error(&e.err.pub);
    e.err.pub.error_exit = ErrorExit;
    e.err.pub.output_message = OutputMessage;
    // Set before the compressor is created, since creating it can already raise an error.
    if (setjmp(e.err.jump)) return kErrGeneric;
    jpeg_create_compress(&ci);
    e.created = true;
    jpeg_stdio_dest(&ci, f);
    ci.image_width = JDIMENSION(img.Width());
    ci.image_height = JDIMENSION(img.Height());
    ci.input_components = 4;
    // Four bytes per pixel with the fourth ignored, so alpha does not reach the file.
    ci.in_color_space = JCS_EXT_BGRX;
    // Needs in_color_space to be set already. It also sets a default quality, so jpeg_set_quality
    // has to follow it.
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, quality, TRUE);
    ci.density_unit = 1;
    // Fractions are cut off (300.5 is stored as 300); zero, negative and too large values become
    // 72.
    ci.X_density = ci.Y_density = UINT16(dpi > 0 && dpi < 65535 ? dpi : 72);
    jpeg_start_compress(&ci, TRUE);
    while (ci.next_scanline < ci.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE *>(img.Pixels() + size_t(ci.next_scanline) * size_t(img.Width())));
        jpeg_write_scanlines(&ci, &row, 1);
    }
    jpeg_finish_compress(&ci);
    return kNoErr;
}

} // namespace

void CPixwell_SaveImage::Construct_SaveImageParams(CPixwell_SaveImageParams &params, long)
{
    params = CPixwell_SaveImageParams();
}

int CPixwell_SaveImage::QualityForOption(long option)
{
    switch (option) {
    case 1: return 60;
    case 2: return 75;
    case 4: return 95;
    default: return 85;
    }
}

long CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(const CImage *picture, const CFileSp &spec, long option)
{
    CPixwell_SaveImageParams p;
    p.image = picture;
    p.spec = spec;
    p.option = option;
    return Save_CImageOrCMrImage_NoDialog(p);
}

long CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(const CPixwell_SaveImageParams &params)
{
    const CImage *img = params.image;
    if (!img || !img->IsValid() || img->Width() <= 0 || img->Height() <= 0) return KelvoSetError_(kErrBadData);
    const std::string path = params.spec.PosixPath();
    if (path.empty()) return KelvoSetError_(kErrFileNotFound);
    if (params.fileType == FourCC("PNGf") || params.fileType == FourCC("PNG "))
        return SavePng(path, img->Pixels(), img->Width(), img->Height(), img->StrideBytes());
    if (params.fileType != FourCC("JPEG")) return KelvoSetError_(kErrBadData);

    // Beside the target, so the rename stays within one file system.
    const std::string tmp = path + ".tmp";
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f) return KelvoSetError_(KelvoWinError_(errno));
    long rc;
    {
        Encoder e;
        rc = EncodeJpeg(f, *img, QualityForOption(params.option), params.hdpi, e);
    }
    // Output is buffered, so a full disk may show only at the flush or the close. EIO stands in
    // when errno holds nothing.
    if (rc == kNoErr && (ferror(f) || fflush(f) != 0)) rc = KelvoWinError_(errno ? errno : EIO);
    if (fclose(f) != 0 && rc == kNoErr) rc = KelvoWinError_(errno);
    if (rc == kNoErr && rename(tmp.c_str(), path.c_str()) != 0) rc = KelvoWinError_(errno);
    if (rc != kNoErr) remove(tmp.c_str());
    return KelvoSetError_(rc);
}
