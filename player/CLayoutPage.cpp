#include "player/CLayoutPage.h"

#include "engine/common/CImArchive.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/FitPicture.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "player/CImLink.h"

#include <atomic>

namespace player {
namespace {

void SayTextSeam()
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) CAppl::Say("seam", "layout pages: text elements are not drawn yet");
}

}  // namespace

CLayoutPage::CLayoutPage(const CImLink *link, const CFileSp &show, int32_t width_, int32_t height_,
                         uint32_t background)
    : showSpec(show), width(width_), height(height_), backgroundColour(background)
{
    valid = link && link->IsValid() && width > 0 && height > 0;
    if (!valid) return;
    fileSpec = link->FileSpec();
    // Layout pages keep the slide's transition too; the show sets it after construction.
}

long CLayoutPage::Render(CImage *target, float progress, bool in)
{
    (void)progress;
    (void)in;
    if (!target || !target->IsValid()) return kErrMemory;
    target->ResetActiveArea();
    CSavedFile show(showSpec, CFile::kRead);
    CFileSp pageFile;
    if (long rc = show.ResolveReference(pageFile, fileSpec)) return rc;
    CImArchive archive(pageFile, long(CFile::kRead));
    archive.SetQuiet(true);
    if (!archive.IsValid()) return archive.OpenResult() ? archive.OpenResult() : kErrBadData;

    CMemBlock header;
    if (long rc = archive.ReadBlob(header, kHeaderSlot)) return rc;
    if (header.Size() < 16) return kErrBadData;
    const uint8_t *h = header.Data();
    const uint32_t colour = ReadBE32(h + 8);
    const int32_t pictureId = int32_t(ReadBE32(h + 12));

    target->SetIVs(CImVector(255, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)));
    if (pictureId > 0) {
        CImage background;
        if (archive.ReadPicture(background, pictureId) == kNoErr && background.Width() > 0 && background.Height() > 0) {
            background.ResetActiveArea();
            const CImVector fill(255, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
            FitPicture(target, &background, true, &fill, CImage::kFilterSmooth);
            target->ResetActiveArea();
        }
    }
    SayTextSeam();
    return kNoErr;
}

}  // namespace player
