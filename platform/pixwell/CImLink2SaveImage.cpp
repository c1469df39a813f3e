/*
 * Asks where to save a picture and writes it there as JPEG or PNG. SaveImageCommon checks the
 * picture before any dialog appears, then settles the format from the ending of the chosen name
 * or, failing that, from the filter. The caller's picture is never altered: where alpha must be
 * forced to opaque, that is done on a copy.
 */
#include "pixwell/CImLink.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"
#include "os/CFileDialog.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace {

enum class EFormat { kJpeg, kPng };

constexpr long kQuality85 = 3;

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of a UTF-8 name can be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The leaf's ending from its last '.', lower case and without the dot; "" when it has none.
std::string Ending(const std::string &path)
{
    // Only the leaf is searched, so the dot in "/my.pics/cat" is not taken for an ending. A
    // leading dot does not count either: ".png" has no ending, "Cat.PNG" has "png".
    const size_t slash = path.rfind('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = leaf.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : Lower(leaf.substr(dot + 1));
}

// The name offered: the picture's own name with the JPEG ending.
std::string OfferedName(const CImLink *link)
{
    std::string leaf = link ? link->ImageName() : std::string();
    // Without a link or a name the offer is "picture.jpg". Otherwise the last ending is replaced:
    // "cat.png" becomes "cat.jpg".
    if (leaf.empty()) leaf = "picture";
    const size_t dot = leaf.rfind('.');
    if (dot != std::string::npos && dot > 0) leaf.erase(dot);
    return leaf + ".jpg";
}

long SavePngOpaque(const CImage &image, const std::string &path)
{
    // The scan stops at the first pixel whose top byte, the alpha, is not 255; a fully opaque
    // picture is written without a copy.
    bool opaque = true;
    for (int32_t y = 0; y < image.Height() && opaque; ++y)
        for (int32_t x = 0; x < image.Width() && opaque; ++x) opaque = (image.At(x, y) >> 24) == 255;
    if (opaque) return SavePng(path, image.Pixels(), image.Width(), image.Height(), image.StrideBytes());
    // The picture is shown opaque everywhere in the program, so it is written that way.
    auto copy = std::make_unique<CImage>(image.Width(), image.Height());
    if (!copy->IsValid()) return KelvoSetError_(kErrMemory);
    copy->CopyIVs(image);
    copy->SetIVsA(255);
    return SavePng(path, copy->Pixels(), copy->Width(), copy->Height(), copy->StrideBytes());
}

} // namespace

long CImLink2::SaveImageCommon(const CImLink *link, const CImage *image, long, float, float, long, void *, void *,
                               long, long, long, void *)
{
    if (!image || !image->IsValid() || image->Width() <= 0 || image->Height() <= 0) return KelvoSetError_(kErrBadData);
    CFileDialogRequest request;
    request.kind = CFileDialogRequest::Kind::Save;
    request.title = "Save the picture";
    request.initialName = OfferedName(link);
    if (link && !link->FileSpec().IsEmpty()) request.initialFolder = CFileDialog::FolderOf(link->FileSpec().PosixPath());
    request.filters = {{"JPEG picture (*.jpg)", {"*.jpg", "*.jpeg"}}, {"PNG picture (*.png)", {"*.png"}}};
    request.overwritePrompt = true;
    CFileDialogResult chosen = CFileDialog::Run(request);
    // An empty path without an error code is treated as a cancel.
    if (chosen.code != kNoErr || chosen.path.empty())
        return KelvoSetError_(chosen.code == kNoErr ? kErrCancelled : chosen.code);

    std::string path = chosen.path;
    const std::string ending = Ending(path);
    EFormat format = EFormat::kJpeg;
    if (ending == "png") {
        format = EFormat::kPng;
    } else if (ending != "jpg" && ending != "jpeg") {
        // Index 1 is the second filter above, PNG; any other index means JPEG. The ending is
        // added, not swapped: "cat.bmp" under the PNG filter becomes "cat.bmp.png".
        format = chosen.filterIndex == 1 ? EFormat::kPng : EFormat::kJpeg;
        path += format == EFormat::kPng ? ".png" : ".jpg";
    }
    if (format == EFormat::kPng) return SavePngOpaque(*image, path);
    return CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(image, CFileSp(path), kQuality85);
}
