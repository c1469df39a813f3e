/*
 * Connects the shared page body to a show page file: opening, saving, background editing and
 * failure messages. Methods that use the file go through pageFile, which OpenArchive and
 * CreatePageFile set together with hasFile, and hold an archive only for the length of a call. A
 * background can be a stored item (backgroundId), a picture in memory (newBackground) or a link
 * (linkedPicture); WriteArchive turns the last two into a stored item. Failures come back as
 * codes, with a problem number noted for whoever may show it.
 */
#include "engine/studio/CLayoutPage.h"

#include "engine/common/CImArchive.h"
#include "engine/common/CImFlip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CTxElem.h"
#include "engine/common/EngineMessages.h"
#include "engine/common/FitPicture.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "pixwell/CImLink.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

CLayoutPageServices g_services;

constexpr long kReadPermission = 1, kWritePermission = 3;

long MakeTempSpec(CFileSp &spec)
{
    if (g_services.makeTempPageSpec) return g_services.makeTempPageSpec(spec);
    return CFile::MakeTemporarySpec(spec);
}

// Deletes the archive on every way out of a scope. It starts null, so a failed OpenArchive leaves
// nothing to delete.
struct ArchiveOwner {
    CImArchive *archive = nullptr;
    ~ArchiveOwner() { delete archive; }
};

} // namespace

void SetLayoutPageServices(const CLayoutPageServices &services) { g_services = services; }

void ForceShpExtension(CFileSp &spec)
{
    std::string leaf = spec.LeafName();
    const size_t dot = leaf.find('.');
    // Cuts at the first dot, so "page.old.tmp" becomes "page.shp", not "page.old.shp".
    if (dot != std::string::npos) leaf.erase(dot);
    spec.SetLeafName(leaf + ".shp");
}

CPage *MakeShowLayoutPage(CImLink *link, const char *transitionName, float speed, int32_t width, int32_t height)
{
    if (!link) return nullptr;
    auto *page = new (std::nothrow) CLayoutPage(0u, width, height);
    if (!page || !page->IsValid()) {
        delete page;
        return nullptr;
    }
    page->SetPageFile(link->FileSpec(), kReadPermission, transitionName, speed, 0, 1);
    // A show page says nothing itself: the playback's caller tells what the page noted.
    page->SetQuiet(true);
    return page;
}

CLayoutPage::CLayoutPage(const CImVector &colour, int32_t width_, int32_t height_)
    : CLayoutPageBody(colour, width_, height_)
{
    valid = TableMade();
}

CLayoutPage::CLayoutPage(uint32_t colour, int32_t width_, int32_t height_) : CLayoutPage(ShowPageColour(colour), width_, height_)
{
}

CLayoutPage::~CLayoutPage()
{
    delete newBackground;
    valid = 0;
}

void CLayoutPage::Tell(long stringNumber)
{
    // Only the display is dropped here: OpenArchive also calls NoteProblem, so a quiet page still
    // keeps the number.
    if (quiet_ || !CAppl::IsMainThread()) return;
    const std::string text = EngineMessages::AppText(stringNumber);
    if (g_services.tell) g_services.tell(text.c_str());
    else EngineMessages::Notify(text);
}

// ---- files

long CLayoutPage::SetPageFile(const CFileSp &spec, long permission, const char *transitionName, float speed,
                              uint8_t resolveFonts_, uint8_t readGlyphs_)
{
    // Nothing is opened here, so kNoErr does not mean that the file exists; a bad spec shows up
    // when the page is read.
    boundFile = spec;
    readPermission = permission;
    TakeTransition(transitionName, speed);
    resolveFonts = resolveFonts_;
    readGlyphs = readGlyphs_;
    return kNoErr;
}

long CLayoutPage::LoadFromFile(const CFileSp &spec, long permission, const char *transitionName, float speed,
                               uint8_t resolveFonts_, uint8_t readGlyphs_)
{
    TakeTransition(transitionName, speed);
    ArchiveOwner owner;
    // The scale is the page size over the reference size: a page twice as wide as kShowPageWidth
    // loads with a horizontal factor of 2.
    if (long code = OpenArchive(owner.archive, spec, permission)) return code;
    return ReadArchive(*owner.archive, resolveFonts_, readGlyphs_, float(width) / float(kShowPageWidth),
                       float(height) / float(kShowPageHeight));
}

long CLayoutPage::Prepare()
{
    // Cleared first, so that a problem from an earlier run is not taken for this one's. The
    // general message is noted only when nothing more exact, such as OpenArchive's, is there
    // already.
    problemMessage = 0;
    const long code = CLayoutPageBody::Prepare();
    if (code && !problemMessage) NoteProblem(kStrPageNotRead);
    return code;
}

long CLayoutPage::Render(CImage *output, float t, bool in)
{
    const long code = CLayoutPageBody::Render(output, t, in);
    if (code && !problemMessage) NoteProblem(kStrPageNotRead);
    return code;
}

long CLayoutPage::OpenArchive(CImArchive *&archive, const CFileSp &spec, long permission)
{
    archive = nullptr;
    // The spec may be pageFile itself, as it is from Save, so the resolved one is built apart and
    // stored in pageFile only once the archive is open.
    CFileSp resolved = spec;
    if (CSavedFile *show = GetSavedFile())
        if (long code = show->ResolveReference(resolved, spec)) return code;
    auto *opened = new (std::nothrow) CImArchive(resolved, permission);
    if (!opened) return kErrMemory;
    if (!opened->IsValid()) {
        delete opened;
        long message = kStrCannotOpen;
        if (permission == kWritePermission) {
            // Opened for reading only to pick the message: if this works, the file is there but
            // cannot be written, and kStrReadOnly is told instead of kStrCannotOpen.
            CImArchive readOnly(resolved, kReadPermission);
            if (readOnly.IsValid()) message = kStrReadOnly;
        }
        Tell(message);
        NoteProblem(message);
        return kErrGeneric;
    }
    if (quiet_) opened->SetQuiet(true);
    pageFile = resolved;
    hasFile = 1;
    archive = opened;
    return kNoErr;
}

long CLayoutPage::CreatePageFile()
{
    CFileSp spec;
    if (long code = MakeTempSpec(spec)) return code;
    // The extension changes before the spec is recorded, so the file listed for deletion is the
    // one created here. A leftover of that name goes before the new archive is made.
    ForceShpExtension(spec);
    if (g_services.recordTempFile) g_services.recordTempFile(spec);
    CFile::Delete(spec, CFile::kMissingIsFine);
    auto *archive = new (std::nothrow) CImArchive(spec, 1, "VORN", "Oshp");
    pageFile = spec;
    hasFile = 1;
    const bool ok = archive && archive->IsValid();
    delete archive;
    return ok ? kNoErr : kErrGeneric;
}

long CLayoutPage::Save()
{
    if (!hasFile) return kErrState;
    ArchiveOwner owner;
    if (long code = OpenArchive(owner.archive, pageFile, kWritePermission)) return code;
    return WriteArchive(*owner.archive);
}

long CLayoutPage::StoreBackground(CImArchive &archive, CImage &picture)
{
    // An existing item is replaced and keeps its id. An id of 0 or below means none, so a new item
    // is added and its id kept for the header.
    if (backgroundId > 0) return archive.ReplacePicture(picture, backgroundId, 1);
    long id = 0;
    if (long code = archive.AddPicture(picture, id)) return code;
    backgroundId = int32_t(id);
    return kNoErr;
}

long CLayoutPage::WriteArchive(CImArchive &archive)
{
    std::vector<long> oldItems;
    // Gathered before anything is added, since both clean-ups below depend on telling old items
    // from new.
    if (long code = CollectDataItems(archive, oldItems)) return code;

    // A picture in memory goes before the linked one, and only at exactly the reference size, the
    // one size ReadBackgroundImage accepts. Once stored it is dropped, so the next save does not
    // write it again.
    if (newBackground && newBackground->Width() == kShowPageWidth && newBackground->Height() == kShowPageHeight) {
        if (long code = StoreBackground(archive, *newBackground)) return code;
        delete newBackground;
        newBackground = nullptr;
    } else if (linkedPicture) {
        // A linked picture that cannot be read leaves the stored background alone; the text is still saved.
        CImage *fitted = nullptr;
        if (FitLinkedPicture(fitted) == kNoErr && fitted) {
            fitted->ResetActiveArea();
            const long code = StoreBackground(archive, *fitted);
            delete fitted;
            if (code) return code;
        }
    }

    std::vector<long> ids;
    // The items come first because they yield the ids that the list needs. Each later step runs
    // only if the one before it succeeded.
    long code = WriteShowPageItems(archive, elements_, width, height, ids);
    SShowPageHeader header;
    header.colour = backgroundColour.Word();
    header.backgroundId = backgroundId;
    if (!code) code = WriteShowPageHeader(archive, header);
    if (!code) code = WriteShowPageList(archive, ids);
    if (code) {
        // The old list still names the old items: take back what this write added.
        FreeDataItemsExcept(archive, oldItems);
        return code;
    }
    FreeDataItems(archive, oldItems);
    return kNoErr;
}

// ---- background

long CLayoutPage::SetBackgroundImage(const CImage *picture)
{
    if (!picture) return kErrGeneric;
    auto *copy = new (std::nothrow) CImage(picture->Width(), picture->Height());
    if (!copy || !copy->IsValid()) {
        delete copy;
        return kErrMemory;
    }
    std::memcpy(copy->Pixels(), picture->Pixels(), size_t(picture->Width()) * size_t(picture->Height()) * 4);
    // The old picture goes only after the copy is complete, so a failed allocation keeps it, and
    // passing newBackground itself works.
    delete newBackground;
    newBackground = copy;
    return kNoErr;
}

long CLayoutPage::RemoveBackground(uint8_t keepEntries)
{
    DeleteMadeBackground();
    linkedPicture = nullptr;
    if (hasFile) {
        ArchiveOwner owner;
        if (long code = OpenArchive(owner.archive, pageFile, kWritePermission)) return code;
        // Keeping the entry matters when another page uses the same id, as after
        // CopyBackgroundFrom within one file: freeing it would take the picture from both.
        if (backgroundId > 0 && !keepEntries) owner.archive->FreeItem(backgroundId, 0);
    }
    backgroundId = -1;
    return kNoErr;
}

long CLayoutPage::CopyBackgroundFrom(CLayoutPage &other)
{
    if (!hasFile || !other.hasFile) return kErrGeneric;
    // Pages in one file share the item, so only the id is copied and no archive is opened.
    if (pageFile == other.pageFile) {
        DeleteMadeBackground();
        linkedPicture = nullptr;
        backgroundId = other.backgroundId;
        return kNoErr;
    }
    ArchiveOwner source, target;
    if (other.OpenArchive(source.archive, other.pageFile, kReadPermission) ||
        OpenArchive(target.archive, pageFile, kWritePermission))
        return kErrGeneric;
    // Into a free entry first, so that a failed copy leaves this page's background where it was.
    long newId = 0;
    if (long code = target.archive->CopyItemFrom(*source.archive, other.backgroundId, newId)) return code;
    DeleteMadeBackground();
    linkedPicture = nullptr;
    if (backgroundId > 0) target.archive->FreeItem(backgroundId, 0);
    // The new id reaches the page header with the next WriteArchive.
    backgroundId = int32_t(newId);
    return kNoErr;
}

long CLayoutPage::ReadBackgroundImage(CImage *&picture)
{
    picture = nullptr;
    // No file counts as success with a null picture, so callers must check the picture as well as
    // the code.
    if (!hasFile) return kNoErr;
    ArchiveOwner owner;
    if (long code = OpenArchive(owner.archive, pageFile, kReadPermission)) return code;
    auto read = std::make_unique<CImage>();
    // The background item is always a whole reference page; any other size is damage.
    if (long code = owner.archive->ReadPicture(*read, backgroundId, kShowPageWidth, kShowPageHeight)) return code;
    picture = read.release();
    return kNoErr;
}

long CLayoutPage::DrawLinkedPicture(CImage &into, float smallFactor)
{
    into.ResetActiveArea();
    // The colour goes in before loading, so a link that cannot be loaded still leaves
    // MakeUnstoredBackground a plain coloured page.
    into.SetIVs(backgroundColour);
    CImage *loaded = nullptr;
    if (long code = LoadLinkImage(loaded, linkedPicture)) return code;
    std::unique_ptr<CImage> picture(loaded);
    // One side reaching the reference size is enough for the direct path, which ignores
    // smallFactor. Only a picture smaller in both directions is oriented first and then scaled by
    // the factor.
    if (picture->Width() >= kShowPageWidth || picture->Height() >= kShowPageHeight) {
        CImFlip flip;
        return flip.Render(&into, picture.get(), backgroundColour, matrix);
    }
    CImFlip flip;
    CImage *oriented = nullptr;
    if (long code = flip.MakeOrientedImage(&oriented, picture.get(), matrix)) return code;
    std::unique_ptr<CImage> turned(oriented);
    return ScaleAndCentre(&into, turned.get(), &backgroundColour, smallFactor);
}

long CLayoutPage::MakeUnstoredBackground()
{
    if (!linkedPicture || !linkedPicture->IsValid()) return kNoErr;
    madeByPage = 1;
    auto *picture = new (std::nothrow) CImage(width, height);
    if (!picture || !picture->IsValid()) {
        delete picture;
        return kErrMemory;
    }
    // The factor is the width over 640: a page 640 wide gives 1, one 1280 wide gives 2.
    const long code = DrawLinkedPicture(*picture, 0.0015625f * float(width));
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    madeBackground = picture;
    // A picture that cannot be loaded leaves the colour; only a failed orientation is an error.
    return code == kErrMemory ? code : kNoErr;
}

long CLayoutPage::FitLinkedPicture(CImage *&picture)
{
    picture = nullptr;
    auto made = std::make_unique<CImage>(kShowPageWidth, kShowPageHeight);
    if (!made->IsValid()) return kErrMemory;
    // Unlike MakeUnstoredBackground, this passes every drawing failure on and hands out no
    // picture, so WriteArchive does not replace the stored background with bare colour.
    if (long code = DrawLinkedPicture(*made, 1.0f)) return code;
    picture = made.release();
    return kNoErr;
}

void CLayoutPage::BlitToDestination(void *destination, const CImage &picture, const CiRect &from, const CiRect &to)
{
    BlitToScreen(destination, picture, from, to);
}
