/*
 * Packs picture tables into one block and unpacks them again, and turns a picture into JPEG bytes
 * and back. Both unpackers share the template Unpack, which checks the sizes in the list before it
 * makes a picture and hands each finished one to the caller's table. The JPEG half runs libjpeg
 * under setjmp: InitError replaces the handlers, JpegErrorExit jumps back into Encode or Decode,
 * and these return false. The public functions turn that into a result code.
 */
#include "engine/common/ArchivePictures.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/JpegGuard.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr uint64_t kEntryBytes = 12;

// The offset of the first stream. For n = 3 the entries fill bytes 4 to 39, the reserved word
// bytes 40 to 43, and the streams start at 44.
uint64_t ListHeaderBytes(uint64_t n) { return kEntryBytes * n + 8; }

// Entries hold lengths but no offsets, so data moves forward by each length and the entries must
// be taken in order. Without append the old table is dropped before the entries are checked, so a
// later failure does not bring it back. A list of zero pictures still leaves the caller with a
// table.
template <typename T>
long Unpack(CDynTable<T *> *&table, const CMemBlock &list, uint8_t append)
{
    const uint64_t size = list.Size();
    if (size < 4) return kErrBadData;
    if (!append && table) DeletePictureTable(table);
    if (!table) {
        table = NewPictureTable<T>();
        if (!table) return kErrMemory;
    }
    const uint8_t *bytes = list.Data();
    const uint64_t n = ReadBE32(bytes);
    if (n == 0) return kNoErr;
    uint64_t data = ListHeaderBytes(n);   // 64-bit: a hostile n cannot wrap it
    // The whole list's size first, so that a list too large in all is refused before anything is made.
    uint64_t pixels = 0;
    for (uint64_t i = 0; i < n && 4 + kEntryBytes * (i + 1) <= size; ++i) {
        const uint64_t entry = 4 + kEntryBytes * i;
        // The sum cannot wrap: before each addition it is at most kMaxListPixels, 19660800, and a
        // product of two 32-bit sides stays more than 8 billion below 2^64.
        pixels += uint64_t(ReadBE32(bytes + entry)) * uint64_t(ReadBE32(bytes + entry + 4));
        if (pixels > kMaxListPixels) return kErrBadData;
    }
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t entry = 4 + kEntryBytes * i;
        if (entry + kEntryBytes > size) return kErrGeneric;
        const uint32_t w = ReadBE32(bytes + entry), h = ReadBE32(bytes + entry + 4);
        const uint64_t length = ReadBE32(bytes + entry + 8);
        if (w > uint32_t(kMaxListPictureSide) || h > uint32_t(kMaxListPictureSide)) return kErrBadData;
        // data is compared first, because size - data would wrap to a huge value if the stream
        // began past the end. With size 100 and data 60 a length of 40 passes and 41 does not.
        if (data > size || length > size - data) return kErrBadData;
        // A picture is made only when its stream could really fill it.
        if (uint64_t(w) * uint64_t(h) > CImage::ArleMostPixels(length)) return kErrBadData;
        auto picture = std::make_unique<T>(int32_t(w), int32_t(h));
        if (!picture->IsValid()) return kErrMemory;
        {
            CHolder hold(picture.get());
            if (!hold) return kErrMemory;
            if (long code = CImage::ARLEExpand(picture.get(), bytes + data, (unsigned long)length)) return code;
        }
        // The picture is released only after Append has succeeded; until then the unique_ptr frees
        // it on each way out.
        if (!table->Append(picture.get())) return kErrMemory;
        picture.release();
        data += length;
    }
    return kNoErr;
}

// mgr has to stay the first member: JpegErrorExit gets only the address of the manager and casts
// it back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so control leaves through the jump buffer, which
// Encode and Decode set before they create the library object.
void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// Library messages are never shown.
void JpegSilent(j_common_ptr, int) {}
void JpegSilentOutput(j_common_ptr) {}

void InitError(JpegError &err)
{
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilent;
    err.mgr.output_message = JpegSilentOutput;
}

// Encodes into a malloc'd buffer that the caller frees; false on any library error.
bool Encode(const CImage &picture, unsigned char *&buffer, unsigned long &length)
{
    JpegError err;
    jpeg_compress_struct cinfo;
    // Zeroed so that the destroy call behind setjmp finds no memory manager to release if creation
    // itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    InitError(err);
    cinfo.err = &err.mgr;
    buffer = nullptr;
    length = 0;
    // Made before setjmp, so a jump back skips neither its construction nor its destructor.
    std::vector<uint8_t> row(size_t(picture.Width()) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        buffer = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(picture.Width());
    cinfo.image_height = JDIMENSION(picture.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kArchiveJpegQuality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int32_t y = int32_t(cinfo.next_scanline);
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.At(x, y);
            // The top byte of the pixel has no place in the JPEG: 0x80FF4020 gives the bytes FF,
            // 40, 20.
            row[size_t(x) * 3] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

long PackPictureList(CMemBlock &out, const CDynTable<CImage *> *table)
{
    if (!table || table->Count() == 0) return kNoErr;
    const size_t n = table->Count();
    const uint64_t header = ListHeaderBytes(n);
    if (header > CMemBlock::kMaxSize || n > UINT32_MAX) return kErrMemory;
    if (out.Size() < header)
        if (out.Resize(size_t(header), true)) return kErrMemory;
    WriteBE32(out.Data(), uint32_t(n));

    uint64_t most = 0;
    for (size_t i = 0; i < n; ++i)
        if (const CImage *p = (*table)[i]) most = std::max(most, uint64_t(p->Width()) * uint64_t(p->Height()));
    // Room for the longest stream of the largest picture, a little over four bytes a pixel: 1000
    // pixels give 65000 / 16 = 4062, plus 16 makes 4078. One work buffer then serves every
    // picture.
    const uint64_t bound = ((most * 65) >> 4) + 16;
    if (bound > CMemBlock::kMaxSize) return kErrMemory;
    CMemBlock work(CMemPool::Data(), size_t(bound));
    if (!work.IsValid() || work.Size() != bound) return kErrMemory;

    const CImage empty(0, 0);
    uint64_t data = header;
    for (size_t i = 0; i < n; ++i) {
        const CImage *picture = (*table)[i] ? (*table)[i] : &empty;
        unsigned long length = 0;
        if (long code = CImage::ARLECompress(picture, work.Data(), length)) return code;
        if (length > bound) return kErrMemory;   // the codec broke its bound; never copy past the buffer
        if (out.Size() < data + length) {
            // Grows by half or to what is needed, whichever is more: 1000 bytes with 1080 needed
            // become 1500, with 1680 needed they become 1680.
            const uint64_t grown = std::max<uint64_t>(uint64_t(double(out.Size()) * 1.5), data + length);
            if (grown > CMemBlock::kMaxSize || out.Resize(size_t(grown), true)) return kErrMemory;
        }
        std::memcpy(out.Data() + data, work.Data(), length);
        // Worked out after the growth above, since Resize may move the data.
        uint8_t *entry = out.Data() + 4 + kEntryBytes * i;
        WriteBE32(entry, uint32_t(picture->Width()));
        WriteBE32(entry + 4, uint32_t(picture->Height()));
        WriteBE32(entry + 8, uint32_t(length));
        data += length;
    }
    return kNoErr;
}

long UnpackPictureList(CDynTable<CImage *> *&table, const CMemBlock &list, uint8_t append)
{
    return Unpack(table, list, append);
}

long UnpackRefPictureList(CDynTable<CRefImage *> *&table, const CMemBlock &list, uint8_t append)
{
    return Unpack(table, list, append);
}

long PictureToJpegBytes(CMemBlock &out, const CImage &picture)
{
    if (picture.Width() <= 0 || picture.Height() <= 0 || picture.Width() > JPEG_MAX_DIMENSION ||
        picture.Height() > JPEG_MAX_DIMENSION)
        return kErrBadData;
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    if (!Encode(picture, buffer, length)) return kErrMemory;
    std::unique_ptr<unsigned char, decltype(&std::free)> guard(buffer, &std::free);
    if (out.Size() != length)
        if (out.Resize(length, false)) return kErrMemory;
    std::memcpy(out.Data(), buffer, length);
    return kNoErr;
}

long JpegBytesToPicture(CImage &picture, const CMemBlock &bytes, long alpha, int32_t requiredWidth,
                        int32_t requiredHeight)
{
    return JpegBytesToPicture(picture, bytes.Data(), bytes.Size(), alpha, requiredWidth, requiredHeight);
}

namespace {

// Everything that outlives a jump back from the library lives here, outside the frame that sets the jump.
struct DecodeState {
    CImage *picture = nullptr;
    long alpha = 255;
    int32_t requiredWidth = 0, requiredHeight = 0;
    std::vector<uint8_t> row;
    // The code reported when Decode returns false; it stays at bad data unless the picture could
    // not be resized.
    long failure = kErrBadData;
};

// Reads the header, tests the size and only then touches the picture, so a refused size leaves it
// as it was. A later library error can leave it resized and filled only in its upper rows.
bool Decode(DecodeState &st, const uint8_t *bytes, size_t count)
{
    JpegError err;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    InitError(err);
    cinfo.err = &err.mgr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    JpegGuard guard;
    InstallJpegGuard(&cinfo, guard);
    jpeg_mem_src(&cinfo, bytes, (unsigned long)count);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !JpegHeaderAcceptable(&cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = JDCT_ISLOW;
    // Fills in the output size and component count ahead of jpeg_start_decompress. It must follow
    // the choice of out_color_space, on which the component count depends.
    jpeg_calc_output_dimensions(&cinfo);
    const int32_t w = int32_t(cinfo.output_width), h = int32_t(cinfo.output_height);
    const bool sizeRefused = st.requiredWidth > 0 && (w != st.requiredWidth || h != st.requiredHeight);
    if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > CImage::kMaxPixels || cinfo.output_components != 3 ||
        sizeRefused) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    CImage &picture = *st.picture;
    if (picture.Width() != w || picture.Height() != h) {
        if (picture.Resize(w, h, 0, 0, 0) != kNoErr) {
            st.failure = kErrGeneric;
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    st.row.resize(size_t(w) * 3);
    jpeg_start_decompress(&cinfo);
    // Only the low byte of alpha is used: 255 gives 0xff000000 and 128 gives 0x80000000. With -1
    // each pixel keeps the top byte it already has.
    const uint32_t alphaBits = st.alpha == -1 ? 0 : uint32_t(uint8_t(st.alpha)) << 24;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int32_t y = int32_t(cinfo.output_scanline);
        JSAMPROW rows[1] = {st.row.data()};
        // Leaving early still ends in failure: jpeg_finish_decompress raises an error while rows
        // are missing, and that goes back through setjmp.
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        const uint8_t *r = st.row.data();
        for (int32_t x = 0; x < w; ++x, r += 3) {
            uint32_t &p = picture.At(x, y);
            const uint32_t keep = st.alpha == -1 ? (p & 0xff000000u) : alphaBits;
            p = keep | (uint32_t(r[0]) << 16) | (uint32_t(r[1]) << 8) | uint32_t(r[2]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

long JpegBytesToPicture(CImage &picture, const uint8_t *bytes, size_t count, long alpha, int32_t requiredWidth,
                        int32_t requiredHeight)
{
    if (!bytes || count < 4 || count > CMemBlock::kMaxSize) return kErrBadData;
    DecodeState st;
    st.picture = &picture;
    st.alpha = alpha;
    st.requiredWidth = requiredWidth;
    st.requiredHeight = requiredHeight;
    return Decode(st, bytes, count) ? kNoErr : st.failure;
}
