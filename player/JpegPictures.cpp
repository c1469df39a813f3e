/*
 * Turns JPEG data from a file or from memory into whole pictures. Both routes build a CImJpegFile
 * and pass it to one shared decoder, which reads the header, makes a picture of the reported size
 * and fills it band by band. The file route first redirects a missing file through the show file,
 * while the memory route copies the result into a picture the caller already has.
 */
#include "player/JpegPictures.h"

#include "engine/common/CSavedFile.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImNavigator.h"
#include "kelvo/gfx/CImage.h"
#include "player/CImJpegFile.h"
#include "player/PlayerGlobals.h"

#include <memory>
#include <new>
#include <string>

namespace player {
namespace {

// Given to both reader constructors and used as the step of the decode loop, so the two stay
// equal.
constexpr long kRowsPerRead = 32;

// Reads the header and every row of the reader into a new picture.
long DecodeAll(CImJpegFile &reader, CImage *&picture)
{
    picture = nullptr;
    if (!reader.IsValid())
        return kErrMemory;
    // The picture is sized from the reader below, so the header has to be read first.
    if (long rc = reader.ReadHeader(0)) return rc;
    std::unique_ptr<CImage> image(new (std::nothrow) CImage(int32_t(reader.Width()), int32_t(reader.Height())));
    if (!image || !image->IsValid())
        return kErrMemory;
    {
        CImNavigator nav(image.get(), nullptr, 1, 0, nullptr);
        if (!nav.IsValid())
            return kErrMemory;
        auto *first = reinterpret_cast<uint8_t *>(nav.FirstPixel());
        // A picture 100 rows high takes four passes, starting at rows 0, 32, 64 and 96.
        for (long row = 0; row < reader.Height(); row += kRowsPerRead)
            if (long rc = reader.ReadLines(first + ptrdiff_t(row) * nav.RowBytes(), nav.RowBytes())) return rc;
    }
    picture = image.release();
    return kNoErr;
}

}  // namespace

long LoadJpegImage(CImage *&picture, const CFileSp &spec, const CFileSp *show, int32_t boxW, int32_t boxH)
{
    picture = nullptr;
    CFileSp file = spec;
    if (CFile::Exists(spec) != kNoErr) {
        if (!show)
            return kErrFileNotFound;
        CSavedFile showFile(*show, CFile::kRead);
        if (long rc = showFile.ResolveReference(file, spec)) return rc;
    }
    std::unique_ptr<CImJpegFile> reader(new (std::nothrow) CImJpegFile(file, kRowsPerRead));
    if (!reader)
        return kErrMemory;
    reader->SetWantedSize(boxW, boxH);
    return DecodeAll(*reader, picture);
}

long LoadJpegImage(CImage *&picture, const CFileSp &spec)
{
    return LoadJpegImage(picture, spec, Globals().showFileSpec);
}

long JpegBytesToPicture(CImage &target, const CMemBlock &bytes, int alpha)
{
    // Decoded straight from memory: no temporary file another thread or user could race for.
    std::unique_ptr<CImJpegFile> reader(new (std::nothrow) CImJpegFile(bytes.Data(), bytes.Size(), kRowsPerRead));
    if (!reader)
        return kErrMemory;
    CImage *decoded = nullptr;
    if (long rc = DecodeAll(*reader, decoded)) return rc;
    std::unique_ptr<CImage> owned(decoded);
    if (target.Width() != decoded->Width() || target.Height() != decoded->Height())
        if (target.Resize(decoded->Width(), decoded->Height(), 0, 0, 0) != kNoErr)
            return kErrGeneric;
    // The colour copy comes before the alpha fill, so a requested alpha has the last word.
    target.CopyIVsRGB(*decoded);
    if (alpha != -1)
        target.SetIVsA(uint8_t(alpha));
    return kNoErr;
}

void SetJpegExtension(CFileSp &spec)
{
    std::string leaf = spec.LeafName();
    // The first dot counts, not the last: "a.b.png" becomes "a.jpg".
    size_t dot = leaf.find('.');
    if (dot != std::string::npos)
        leaf.resize(dot);
    spec.SetLeafName(leaf + ".jpg");
}

}  // namespace player
