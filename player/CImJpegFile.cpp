/*
 * Decodes a JPEG, from a file or from bytes in memory, into rows of four-byte pixels through
 * libjpeg. ReadHeader comes first and sets up and starts the decoder; ReadLines and SkipLines then
 * take rows in order and advance nextRow_. A fatal libjpeg error jumps back to the setjmp of the
 * running method, and in the reading methods FailDecoder then releases everything. After that the
 * reader cannot be started again, because active_ is set in the constructors alone.
 */
#include "player/CImJpegFile.h"

#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace player {
namespace {

constexpr uint32_t kJpegType = 0x4A504547;   // "JPEG"

void JpegErrorExit(j_common_ptr cinfo)
{
    // The cast needs pub to be the first member of ErrorManager, since libjpeg holds a pointer to
    // pub.
    auto *err = reinterpret_cast<CImJpegFile::ErrorManager *>(cinfo->err);
    err->error = 1;
    // libjpeg requires that this handler does not return. The jump must land in a method still
    // running, so methods that call the decoder set err_.jump themselves.
    std::longjmp(err->jump, 1);
}

// Library messages are never shown.
void SilentMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<CImJpegFile::FileSource *>(cinfo->src)->startOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<CImJpegFile::FileSource *>(cinfo->src);
    size_t count = CImJpegFile::kSourceBuffer;
    // A failed read is treated like the end of the file.
    if (src->reader->Read(src->buffer, count) != kNoErr)
        count = 0;
    if (count == 0) {
        // An empty file is a fatal error, and error_exit jumps away, so the end marker below is
        // not supplied for it.
        if (src->startOfFile) {
            cinfo->err->msg_code = JERR_INPUT_EMPTY;
            cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
        }
        // A picture cut short shows what was decoded; the rest is filled as the end of the image.
        cinfo->err->msg_code = JWRN_JPEG_EOF;
        cinfo->err->emit_message(reinterpret_cast<j_common_ptr>(cinfo), -1);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = count;
    src->startOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<CImJpegFile::FileSource *>(cinfo->src);
    if (count <= 0)
        return;
    // A skip may run past the buffer: 5000 bytes with 3000 left refills and then steps 2000 into
    // the new data. A refill that returns leaves at least the two marker bytes, so the loop moves
    // on.
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

}  // namespace

CImJpegFile::CImJpegFile(const CFileSp &spec, long rowsPerRead) : CImFile(spec, rowsPerRead)
{
    fileType_ = kJpegType;
    active_ = 1;
    if (Open(kRead) == kNoErr)
        valid = 1;
}

CImJpegFile::CImJpegFile(const uint8_t *bytes, size_t size, long rowsPerRead)
    : CImFile(CFileSp(), rowsPerRead), memory_(bytes), memorySize_(size)
{
    fileType_ = kJpegType;
    active_ = 1;
    valid = 1;   // empty or missing bytes are libjpeg's error, reported as bad data
}

CImJpegFile::~CImJpegFile()
{
    if (created_) {
        // Finishing or aborting can raise a libjpeg error too, and without this the jump would go
        // to a method that has already returned.
        if (setjmp(err_.jump) == 0) {
            if (active_) {
                // libjpeg accepts a finish only after the last row was read. A picture left
                // halfway is aborted.
                if (parsed_ && cinfo_.output_scanline >= cinfo_.output_height)
                    jpeg_finish_decompress(&cinfo_);
                else
                    jpeg_abort_decompress(&cinfo_);
            }
        }
        ReleaseDecoder();
    }
    if (IsOpen())
        Close();
    std::free(rowBuffer_);
    rowBuffer_ = nullptr;
}

void CImJpegFile::ReleaseDecoder()
{
    if (created_)
        jpeg_destroy_decompress(&cinfo_);
    created_ = 0;
    active_ = 0;
}

long CImJpegFile::FailDecoder()
{
    // The guard's flag tells a cancelled decode from bad data, and picks the code returned once
    // everything is released.
    const bool cancelled = guard_.cancelled;
    ReleaseDecoder();
    if (IsOpen())
        Close();
    std::free(rowBuffer_);
    rowBuffer_ = nullptr;
    parsed_ = 0;
    return cancelled ? kErrCancelled : kErrBadData;
}

void CImJpegFile::InstallSource()
{
    if (memory_) {
        // libjpeg reads the caller's bytes in place, so they must stay alive as long as decoding
        // goes on.
        jpeg_mem_src(&cinfo_, memory_, static_cast<unsigned long>(memorySize_));
        return;
    }
    // The source and its buffer come from the decoder's permanent pool, so jpeg_destroy_decompress
    // frees them.
    auto *src = static_cast<FileSource *>((*cinfo_.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_PERMANENT, sizeof(FileSource)));
    src->buffer = static_cast<JOCTET *>((*cinfo_.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_PERMANENT, kSourceBuffer));
    src->reader = this;
    src->startOfFile = TRUE;
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    // Starting with no bytes makes the decoder's first request call FillInputBuffer.
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    cinfo_.src = &src->pub;
}

long CImJpegFile::ReadHeader(uint8_t headerOnly)
{
    // A second call is refused, since created_ is set by the first or active_ was cleared by its
    // failure.
    if (!IsValid() || !active_ || created_ || (!memory_ && !IsOpen()))
        return kErrState;
    headerOnly_ = headerOnly;

    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = JpegErrorExit;
    err_.pub.output_message = SilentMessage;
    err_.error = 0;
    // Set before the decoder is created, because creation itself can fail. created_ is still 0
    // then, so nothing is destroyed.
    if (setjmp(err_.jump))
        return FailDecoder();

    if (CMemPool *data = CMemPool::Data())
        data->MakeMinimumFreeContiguous(2097152);
    jpeg_create_decompress(&cinfo_);
    created_ = 1;
    // jpeg_create_decompress clears most of the structure, so the guard and the source go in after
    // it.
    InstallJpegGuard(&cinfo_, guard_);
    InstallSource();
    // With FALSE a stream that holds tables but no picture returns another code instead of raising
    // an error, and is refused here.
    if (jpeg_read_header(&cinfo_, FALSE) != JPEG_HEADER_OK)
        return FailDecoder();
    // The declared size and the memory it needs are judged before the decoder allocates for it.
    if (!JpegHeaderAcceptable(&cinfo_))
        return FailDecoder();
    if (cinfo_.num_components != 1 && cinfo_.num_components != 3)
        return FailDecoder();
    cinfo_.dct_method = JDCT_ISLOW;
    if (wantW_ > 0 || wantH_ > 0) {
        // The fit of the picture into the wanted box, in 64 bits.
        const double w = double(cinfo_.image_width), h = double(cinfo_.image_height);
        // The smaller of the two ratios wins, and a wanted side of 0 sets no limit. A 4000 x 3000
        // picture for 800 x 800 has ratios 0.2 and about 0.27, so the request is 800 x 600.
        double scale = 0;
        if (wantW_ > 0) scale = double(wantW_) / w;
        if (wantH_ > 0 && (scale == 0 || double(wantH_) / h < scale)) scale = double(wantH_) / h;
        ChooseJpegScale(&cinfo_, int32_t(std::ceil(w * scale)), int32_t(std::ceil(h * scale)));
    }
    jpeg_start_decompress(&cinfo_);

    // The output size is known once decompression starts. It follows the chosen scale, so it can
    // differ from the size in the file.
    width_ = int32_t(cinfo_.output_width);
    height_ = int32_t(cinfo_.output_height);
    components_ = uint8_t(cinfo_.output_components);
    bitsPerPixel_ = float(components_) * 8.0f;
    if (components_ != 1 && components_ != 3)
        return FailDecoder();
    switch (cinfo_.density_unit) {
    case 1:
        hdpi_ = float(cinfo_.X_density);
        vdpi_ = float(cinfo_.Y_density);
        break;
    case 2:
        // Unit 2 is dots per centimetre: 100 becomes 254 per inch.
        hdpi_ = float(cinfo_.X_density) * 2.54f;
        vdpi_ = float(cinfo_.Y_density) * 2.54f;
        break;
    default:
        hdpi_ = vdpi_ = 72.0f;
        break;
    }

    rowBytes_ = int32_t(components_) * width_;
    rowBuffer_ = static_cast<uint8_t *>(std::malloc(size_t(rowBytes_)));
    if (!rowBuffer_) {
        ReleaseDecoder();
        return kErrMemory;
    }
    // A rowsPerRead of 0 means the whole picture in one ReadLines.
    if (rowsPerRead_ == 0)
        rowsPerRead_ = height_;
    parsed_ = 1;
    return kNoErr;
}

long CImJpegFile::ReadLines(uint8_t *buffer, long rowStride)
{
    if (headerOnly_)
        return kNoErr;
    if (!parsed_ || !active_)
        return kErrState;
    if (nextRow_ >= height_ || !buffer || rowStride < long(width_) * 4 || rowsPerRead_ <= 0)
        return kErrState;
    // The last strip may be shorter: 100 rows read 32 at a time come as 32, 32, 32 and 4.
    int32_t rows = std::min<int32_t>(rowsPerRead_, height_ - nextRow_);

    // The jump point is set anew because the one from ReadHeader ended when that method returned.
    if (setjmp(err_.jump))
        return FailDecoder();
    for (int32_t r = 0; r < rows; ++r) {
        JSAMPROW row = rowBuffer_;
        if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1)
            return FailDecoder();
        // The fourth byte of a pixel is left as it was, so the caller must set it if it matters.
        uint8_t *out = buffer + ptrdiff_t(r) * rowStride;
        const uint8_t *in = rowBuffer_;
        if (components_ == 1) {
            for (int32_t x = 0; x < width_; ++x, out += 4) out[0] = out[1] = out[2] = in[x];
        } else {
            for (int32_t x = 0; x < width_; ++x, out += 4, in += 3) {
                // libjpeg delivers red first, while the buffer takes blue first.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
    }
    nextRow_ += rows;
    return kNoErr;
}

long CImJpegFile::SkipLines(long rows)
{
    if (headerOnly_ || !IsValid() || !parsed_ || !active_ || rows <= 0 || nextRow_ >= height_)
        return kNoErr;
    int32_t n = int32_t(std::min<long>(rows, long(height_ - nextRow_)));

    if (setjmp(err_.jump))
        return FailDecoder();
    // Rows can be reached only in order, so skipped ones are decoded into rowBuffer_ and dropped.
    for (int32_t r = 0; r < n; ++r) {
        JSAMPROW row = rowBuffer_;
        if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1)
            return FailDecoder();
    }
    nextRow_ += n;
    return kNoErr;
}

}  // namespace player
