/*
 * Reads and writes PNG files through libpng, whose errors jump back to the setjmp in DecodePng or
 * EncodePng and become result codes. LoadPng and SavePng open the file and create the libpng
 * structs, then hand a state object to the worker holding the setjmp. The state lives in the
 * caller's frame, so its destructor frees libpng's memory on success, failure or jump alike.
 * Pixels go straight between libpng and the picture's rows through a table of row pointers,
 * without a second pixel buffer.
 */
#include "kelvo/gfx/CPngFile.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(FILE *f) const
    {
        if (f) fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// libpng's own messages go nowhere: failures come back as codes.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Returning lets libpng carry on after a warning; the error handler above must not return.
void QuietWarning(png_structp, png_const_charp) {}

// Everything touched after setjmp lives here, outside the function's locals, so longjmp cannot clobber it.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    long failCode = kErrBadData;
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// A failure before Resize leaves out as it was. A later one leaves it resized, perhaps partly
// filled, with usesAlpha and the active area not yet set.
long DecodePng(FILE *f, CImage &out, ReadState &st)
{
    if (setjmp(png_jmpbuf(st.png))) return st.failCode;
    png_init_io(st.png, f);
    png_set_user_limits(st.png, 1u << 20, 1u << 20);
    png_set_chunk_malloc_max(st.png, 64u << 20);
    png_read_info(st.png, st.info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(st.png, st.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || uint64_t(w) * h > kPngMaxPixels) return kErrBadData;
    // Palette, grey and RGB files can carry transparency in a tRNS chunk without an alpha channel.
    bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(st.png, st.info, PNG_INFO_tRNS);

    // These steps bring every colour type to four 8-bit channels. The filler applies only where
    // expansion has produced no alpha, so real transparency is kept.
    png_set_expand(st.png);
    png_set_strip_16(st.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(st.png);
    png_set_filler(st.png, 0xff, PNG_FILLER_AFTER);
    // B, G, R, A in memory is 0xAARRGGBB as a native little-endian word.
    png_set_bgr(st.png);
    png_set_interlace_handling(st.png);
    png_read_update_info(st.png, st.info);
    // libpng writes this many bytes per row into the picture, so any other size could run past a
    // row's end.
    if (png_get_rowbytes(st.png, st.info) != size_t(w) * 4) return kErrBadData;

    st.failCode = kErrMemory;
    if (out.Resize(int32_t(w), int32_t(h)) != kNoErr) return kErrMemory;
    st.rows.resize(h);
    // Going through At respects the row stride. An interlaced image revisits rows in several
    // passes, so png_read_image needs all the pointers at once.
    for (png_uint_32 y = 0; y < h; ++y) st.rows[y] = reinterpret_cast<png_bytep>(&out.At(0, int32_t(y)));
    st.failCode = kErrBadData;
    png_read_image(st.png, st.rows.data());
    png_read_end(st.png, nullptr);
    out.usesAlpha = alpha;
    out.ResetActiveArea();
    return kNoErr;
}

struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ~WriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

long EncodePng(FILE *f, const uint32_t *pixels, int32_t w, int32_t h, int32_t strideBytes, WriteState &st)
{
    if (setjmp(png_jmpbuf(st.png))) return kErrGeneric;
    png_init_io(st.png, f);
    png_set_IHDR(st.png, st.info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(st.png, 3);
    png_write_info(st.png, st.info);
    // The header already declares RGBA; this only swaps blue and red as the rows are written.
    png_set_bgr(st.png);
    st.rows.resize(size_t(h));
    auto base = reinterpret_cast<const uint8_t *>(pixels);
    // The cast only satisfies libpng's signature; writing does not change the source pixels.
    for (int32_t y = 0; y < h; ++y) st.rows[size_t(y)] = const_cast<png_bytep>(base + size_t(y) * size_t(strideBytes));
    png_write_image(st.png, st.rows.data());
    png_write_end(st.png, nullptr);
    return kNoErr;
}

} // namespace

long LoadPng(const std::string &path, CImage &out)
{
    long opened = kNoErr;
    FilePtr f(OpenRegularStream(path, &opened));
    if (!f) return KelvoSetError_(opened);
    uint8_t sig[8];
    if (fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) return KelvoSetError_(kErrBadData);
    ReadState st;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!st.png) return KelvoSetError_(kErrMemory);
    st.info = png_create_info_struct(st.png);
    if (!st.info) return KelvoSetError_(kErrMemory);
    // The signature bytes are already consumed, so libpng must start at the first chunk.
    png_set_sig_bytes(st.png, 8);
    return KelvoSetError_(DecodePng(f.get(), out, st));
}

long SavePng(const std::string &path, const uint32_t *pixels, int32_t w, int32_t h, int32_t strideBytes)
{
    if (!pixels || w <= 0 || h <= 0 || strideBytes < w * 4 || uint64_t(w) * uint64_t(h) > kPngMaxPixels)
        return KelvoSetError_(kErrBadData);
    // Writing beside the target leaves an existing file at path untouched until the new one is
    // complete.
    std::string tmp = path + ".tmp";
    FilePtr f(fopen(tmp.c_str(), "wb"));
    if (!f) return KelvoSetError_(KelvoWinError_(errno));
    long rc;
    {
        WriteState st;
        st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
        st.info = st.png ? png_create_info_struct(st.png) : nullptr;
        rc = st.info ? EncodePng(f.get(), pixels, w, h, strideBytes, st) : kErrMemory;
    }
    if (rc == kNoErr && fflush(f.get()) != 0) rc = KelvoWinError_(errno);
    // Closing can report a late write error, so it comes before the rename. release() stops
    // FilePtr closing the file twice, and an earlier error code is kept.
    if (fclose(f.release()) != 0 && rc == kNoErr) rc = KelvoWinError_(errno);
    if (rc == kNoErr && rename(tmp.c_str(), path.c_str()) != 0) rc = KelvoWinError_(errno);
    if (rc != kNoErr) remove(tmp.c_str());
    return KelvoSetError_(rc);
}
