// The player's JPEG reader: decodes a JPEG file, or JPEG bytes held in memory, row by row with libjpeg.
//
// Every method that calls libjpeg sets its own jump point, so an error raised while rows are read, skipped
// or finished comes back to a live frame: the decoder is then torn down and the call gives 2.
#pragma once

#include "kelvo/gfx/JpegGuard.h"
#include "player/CImFile.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace player {

class CImJpegFile : public CImFile {
public:
    static constexpr size_t kSourceBuffer = 4096;

    // Reads the file (opened for reading); valid only when it opened.
    CImJpegFile(const CFileSp &spec, long rowsPerRead);
    // Reads bytes the caller keeps alive for the reader's life.
    CImJpegFile(const uint8_t *bytes, size_t size, long rowsPerRead);
    ~CImJpegFile() override;

    // Before ReadHeader: the picture will be fitted into wantW x wantH, so it is decoded at the smallest DCT
    // scaling that still covers the fit (0 x 0, the default, decodes at full size).
    void SetWantedSize(int32_t wantW, int32_t wantH) { wantW_ = wantW, wantH_ = wantH; }

    // 15 unless valid with its source ready; 2 for a libjpeg error, unsupported components or a picture
    // over the limits of kelvo/gfx/PictureLimits.h; 24 when the program asked the decode to stop; 9 when
    // the row buffer cannot be had.
    long ReadHeader(uint8_t headerOnly) override;
    long SkipLines(long rows) override;
    // 15 before the header, after the last row, without a buffer or with a stride below Width() x 4.
    long ReadLines(uint8_t *buffer, long rowStride) override;

    int Components() const { return components_; }

    // The source manager's view of the reader.
    struct FileSource {
        jpeg_source_mgr pub;
        CImJpegFile *reader;
        JOCTET *buffer;
        boolean startOfFile;
    };
    struct ErrorManager {
        jpeg_error_mgr pub;
        jmp_buf jump;
        uint8_t error;
    };

private:
    long FailDecoder();
    void ReleaseDecoder();
    void InstallSource();

    int32_t rowBytes_ = 0;
    uint8_t *rowBuffer_ = nullptr;
    ErrorManager err_{};
    jpeg_decompress_struct cinfo_{};
    JpegGuard guard_{};
    int32_t wantW_ = 0, wantH_ = 0;
    uint8_t components_ = 0;
    uint8_t active_ = 0;
    uint8_t created_ = 0;
    const uint8_t *memory_ = nullptr;
    size_t memorySize_ = 0;
};

}  // namespace player
