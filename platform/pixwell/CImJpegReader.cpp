/*
 * Decodes JPEG files line by line through libjpeg, straight into the caller's buffer where the
 * colour format allows. The constructor opens the file, ReadHeader sets up the decoder once and
 * fixes the output size, and ReadLines then pulls rows from it in order. libjpeg errors jump back
 * into the method that called the library and end in Fail, after which the reader stays invalid. A
 * size wanted by the caller must be set before ReadHeader, since it selects the decoding scale.
 */
#include "pixwell/CImJpegReader.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/JpegGuard.h"
#include "pixwell/PictureFit.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// pub must stay the first member: libjpeg knows only its address, and ErrorExit casts that back to
// ErrorMgr to reach the jump buffer.
struct ErrorMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg requires that this handler not return, so it jumps to the setjmp of the running method.
void ErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorMgr *>(cinfo->err)->jump, 1); }
// Nothing the decoder says reaches the user; failures come back as codes.
void OutputMessage(j_common_ptr) {}
void EmitMessage(j_common_ptr cinfo, int level)
{
    // A file that ends early is a damaged file, not a grey picture.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

} // namespace

// Kept on the heap for the reader's lifetime, because cinfo holds a pointer to err. The row
// buffers live here too, as longjmp runs no destructors and would leak them as locals.
struct CImJpegReader::Decoder {
    jpeg_decompress_struct cinfo;
    ErrorMgr err;
    JpegGuard guard;
    bool created = false, started = false, cmyk = false;
    std::vector<uint8_t> cmykRow;
    std::vector<JSAMPROW> rows;
};

CImJpegReader::CImJpegReader(const CFileSp &spec_, long value_) : CImFile(spec_, value_)
{
    fileType = FourCC("JPEG");
    std::string path = spec.PosixPath();
    file_ = OpenRegularStream(path);
    if (!file_) return;
    fileOpen = 1;
    readerValid = 1;
}

CImJpegReader::~CImJpegReader()
{
    if (dec_ && dec_->created) jpeg_destroy_decompress(&dec_->cinfo);
    if (file_) fclose(file_);
}

long CImJpegReader::Fail(long code)
{
    // After a libjpeg error the decoder is in no state to continue.
    if (dec_ && dec_->created) {
        jpeg_destroy_decompress(&dec_->cinfo);
        // Clearing created keeps the destructor from destroying the decoder a second time.
        dec_->created = dec_->started = false;
    }
    readerValid = 0;
    return KelvoSetError_(code);
}

long CImJpegReader::ReadHeader(uint8_t headerOnly_)
{
    // An existing decoder means the header was already asked for; a second call is refused.
    if (!readerValid || dec_) return KelvoSetError_(kErrState);
    headerOnly = headerOnly_;
    try {
        dec_ = std::make_unique<Decoder>();
    } catch (const std::bad_alloc &) {
        return KelvoSetError_(kErrMemory);
    }
    Decoder &d = *dec_;
    jpeg_decompress_struct &ci = d.cinfo;
    ci.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = ErrorExit;
    d.err.pub.output_message = OutputMessage;
    d.err.pub.emit_message = EmitMessage;
    // Must come before the first library call that can fail. Returns 0 at first; after an error,
    // execution resumes here with 1.
    if (setjmp(d.err.jump)) return Fail(d.guard.cancelled ? kErrCancelled : kErrBadData);
    // This clears the struct except for err and client_data, so the error handler goes in before
    // it and the guard and source after it.
    jpeg_create_decompress(&ci);
    d.created = true;
    InstallJpegGuard(&ci, d.guard);
    jpeg_stdio_src(&ci, file_);
    if (jpeg_read_header(&ci, TRUE) != JPEG_HEADER_OK) return Fail(kErrBadData);
    origW_ = int32_t(ci.image_width);
    origH_ = int32_t(ci.image_height);
    // The declared size and the memory it needs are judged before the decoder allocates for it.
    if (origW_ <= 0 || origH_ <= 0 || !JpegHeaderAcceptable(&ci)) return Fail(kErrBadData);

    d.cmyk = ci.jpeg_color_space == JCS_CMYK || ci.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so ReadLines does that last step itself.
    // BGRA bytes form 0xAARRGGBB on a little-endian machine.
    ci.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    ci.scale_num = 1;
    ci.scale_denom = 1;
    denom_ = 1;
    if (wantW_ > 0 || wantH_ > 0) {
        C2iVector need = FitInside(origW_, origH_, wantW_, wantH_);
        denom_ = int32_t(ChooseJpegScale(&ci, need.x, need.y));
    }
    jpeg_calc_output_dimensions(&ci);
    // The size reported is the decoded one, not the original; libjpeg rounds up, so a width of
    // 1001 at half scale gives 501.
    width = int32_t(ci.output_width);
    height = int32_t(ci.output_height);
    if (linesPerRead <= 0) linesPerRead = height;
    if (headerOnly) return kNoErr;

    jpeg_start_decompress(&ci);
    d.started = true;
    if (int32_t(ci.output_width) != width || int32_t(ci.output_height) != height ||
        ci.output_components != 4)
        return Fail(kErrBadData);
    if (d.cmyk) d.cmykRow.resize(size_t(width) * 4);
    return kNoErr;
}

long CImJpegReader::ReadLines(char *buffer, int32_t strideBytes)
{
    if (!buffer) return KelvoSetError_(kErrState);
    if (!readerValid || headerOnly || !dec_ || !dec_->started) return KelvoSetError_(kErrState);
    const int32_t count = LinesToRead();
    if (count > 0 && strideBytes < width * 4) return KelvoSetError_(kErrBadData);
    Decoder &d = *dec_;
    jpeg_decompress_struct &ci = d.cinfo;
    // The jump target is set again on each call, since the one from ReadHeader or an earlier call
    // refers to a stack frame that is gone.
    if (setjmp(d.err.jump)) return Fail(d.guard.cancelled ? kErrCancelled : kErrBadData);
    int32_t done = 0;
    while (done < count) {
        auto out = reinterpret_cast<uint8_t *>(buffer + intptr_t(done) * strideBytes);
        if (d.cmyk) {
            JSAMPROW row = d.cmykRow.data();
            if (jpeg_read_scanlines(&ci, &row, 1) != 1) return Fail(kErrBadData);
            // Adobe writes inverted CMYK, the common case: each colour is C * K / 255 and so on.
            const uint8_t *p = d.cmykRow.data();
            for (int32_t x = 0; x < width; ++x, p += 4, out += 4) {
                unsigned k = p[3];
                // Adding 127 rounds to the nearest value: 200 with k = 128 gives 25727 / 255 =
                // 100. With k = 0 the pixel is black, with 255 the colour is unchanged.
                out[0] = uint8_t((p[2] * k + 127) / 255);
                out[1] = uint8_t((p[1] * k + 127) / 255);
                out[2] = uint8_t((p[0] * k + 127) / 255);
                out[3] = 0xff;
            }
            ++done;
            continue;
        }
        const int32_t batch = std::min<int32_t>(count - done, 16);
        d.rows.resize(size_t(batch));
        for (int32_t i = 0; i < batch; ++i)
            d.rows[size_t(i)] = reinterpret_cast<JSAMPROW>(buffer + intptr_t(done + i) * strideBytes);
        // libjpeg may return fewer rows than asked for, so the loop advances by got; 0 rows is
        // treated as damage, as the loop would otherwise never end.
        JDIMENSION got = jpeg_read_scanlines(&ci, d.rows.data(), JDIMENSION(batch));
        if (got == 0) return Fail(kErrBadData);
        done += int32_t(got);
    }
    currentLine += count;
    // libjpeg reports an error if finished before all rows are read, so this waits for the last
    // one.
    if (currentLine >= height && ci.output_scanline >= ci.output_height) {
        jpeg_finish_decompress(&ci);
        d.started = false;
    }
    return kNoErr;
}

long CImJpegReader::SkipLines(int32_t n)
{
    if (!readerValid || headerOnly || !dec_) return KelvoSetError_(kErrState);
    if (n <= 0) return kNoErr;
    if (currentLine > height) return KelvoSetError_(kErrState);
    n = std::min(n, height - currentLine);
    // Tested before started, so skipping at the end succeeds even though ReadLines has already
    // finished the decoder.
    if (n == 0) return kNoErr;
    if (!dec_->started) return KelvoSetError_(kErrState);
    // Skipped lines still have to be decoded; they go to a scratch row.
    std::vector<char> scratch(size_t(width) * 4);
    int32_t keep = linesPerRead;
    // One line per read fits the one-row scratch buffer. ReadLines advances currentLine itself,
    // and the caller's setting is restored on failure too.
    linesPerRead = 1;
    long rc = kNoErr;
    for (int32_t i = 0; i < n && rc == kNoErr; ++i) rc = ReadLines(scratch.data(), width * 4);
    linesPerRead = keep;
    return rc;
}
