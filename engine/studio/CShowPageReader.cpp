/*
 * Draws a show page into a picture in memory while the header is read, then hands that picture out
 * as rows of 4 bytes a pixel. A successful ReadHeader with headerOnly 0 must come before lines are
 * read, and SkipLines and ReadLines move the same currentLine.
 */
#include "engine/studio/CShowPageReader.h"

#include "engine/studio/CLayoutPage.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImNavigator.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

CShowReader::~CShowReader()
{
    delete picture;
    picture = nullptr;
}

long CShowReader::SkipLines(int32_t n)
{
    if (headerOnly || !readerValid || !pictureReady || !Deliverable()) return kErrState;
    if (n <= 0) return kNoErr;
    if (currentLine > height) return kErrState;
    currentLine += std::min(n, height - currentLine);
    return kNoErr;
}

long CShowReader::ReadLines(char *buffer, int32_t strideBytes)
{
    if (!buffer) return kErrState;
    // A header-only read sets pictureReady too, so headerOnly has to be tested beside it.
    if (!picture || !pictureReady || headerOnly) return kErrState;
    CImNavigator rows(picture);
    if (!rows.IsValid()) return kErrMemory;
    // The picture is the reader's whole image; a size that disagrees would read outside it.
    if (rows.Width() != width || rows.Height() != height) return kErrState;
    int32_t count = linesPerRead;
    // The last read is cut short: with 100 lines a read and currentLine 400 of 480, 80 rows are
    // copied. At 480 the count is 0 and the call succeeds with the buffer untouched.
    if (currentLine + count >= height) count = height - currentLine;
    if (count != 0 && (count < 0 || count > height)) return kErrState;
    if (count > 0 && strideBytes < width * 4) return kErrBadData;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(buffer + intptr_t(i) * strideBytes, rows.Row(currentLine + i), size_t(width) * 4);
    currentLine += count;
    return kNoErr;
}

CShowPageReader::CShowPageReader(const CFileSp &spec_, long value_) : CShowReader(spec_, value_)
{
    fileType = FourCC("Oshp");
    readerValid = 1;
    valid = 1;
}

long CShowPageReader::ReadHeader(uint8_t headerOnly_)
{
    if (!readerValid) return kErrState;
    headerOnly = headerOnly_;
    if (linesPerRead == 0) linesPerRead = kShowPageHeight;
    width = kShowPageWidth;
    height = kShowPageHeight;
    if (headerOnly) {
        pictureReady = 1;
        return kNoErr;
    }
    auto page = std::unique_ptr<CLayoutPage>(new (std::nothrow) CLayoutPage(0u, kShowPageWidth, kShowPageHeight));
    if (!page || !page->IsValid()) return kErrMemory;
    page->SetQuiet(true);
    if (long code = page->LoadFromFile(spec, 1, "", 0.5f, 0, 1)) return code;
    auto made = std::unique_ptr<CImage>(new (std::nothrow) CImage(kShowPageWidth, kShowPageHeight));
    if (!made || !made->IsValid()) return kErrMemory;
    if (long code = page->DrawStatic(made.get())) return code;
    // The old picture goes only once the new one is drawn, so a failed reread keeps it.
    delete picture;
    picture = made.release();
    pictureReady = 1;
    return kNoErr;
}
