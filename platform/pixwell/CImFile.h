// The image library's reader base: one reader object per picture file, read line by line.
//
// Protocol: the library makes a reader through a factory, sets linesPerRead, calls ReadHeader, then
// ReadLines (and SkipLines) until every line is delivered, and deletes the reader. A reader turns a
// linesPerRead of 0 into its height. A line is width * 4 bytes of 32-bit pixels 0xAARRGGBB.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/PictureLimits.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

// A four-character code, the first character in the most significant byte: FourCC("JPEG").
constexpr uint32_t FourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// Built-in readers refuse pictures above this many pixels before decoding anything.
inline constexpr uint64_t kReaderMaxPixels = kMaxPicturePixels;

class CImFile : public CBaseObject {
public:
    CImFile(const CFileSp &spec, long value);
    ~CImFile() override = default;

    virtual long GetOriginalImageBitdepth() const { return 32; }
    // Reads the size; with headerOnly 0 it also readies the lines. 0 or a code.
    virtual long ReadHeader(uint8_t headerOnly) = 0;
    // Passes over n lines. 0 or a code.
    virtual long SkipLines(int32_t n);
    // Writes the next linesPerRead lines (fewer at the end) into buffer, rows strideBytes apart.
    virtual long ReadLines(char *buffer, int32_t strideBytes) = 0;
    // True when the reader decodes at a reduced size by itself (see SetWantedSize).
    virtual bool ReaderMakesItsOwnScaledImage() const { return false; }
    // A size the caller will fit the picture into; a reader that can decode smaller may use it. Before ReadHeader.
    virtual void SetWantedSize(int32_t width, int32_t height) { (void)width, (void)height; }

    // The lines the next ReadLines delivers: linesPerRead cut at the height.
    int32_t LinesToRead() const;

    CFileSp spec;
    long value = 0;
    uint8_t readerValid = 0;
    uint8_t headerOnly = 0;
    int32_t linesPerRead = 0;
    int32_t width = 0, height = 0;
    int32_t currentLine = 0;
    uint32_t fileType = FourCC("????");
    uint8_t fileOpen = 0;
    // Set by a reader whose lines carry real alpha; the picture is then marked as using it.
    uint8_t hasAlpha = 0;

protected:
    // For readers that decode the whole picture in ReadHeader: the next lines of it, and the line count.
    long DeliverLines(const CImage &picture, char *buffer, int32_t strideBytes);
};
