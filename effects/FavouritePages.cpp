// Favourite pages: stored from the text effects dialog (written beside their place and renamed into it,
// so a failed store leaves no file and no marked dot), merged into the edited page, or applied straight
// to the slides of the animate room.
#include "effects/FavouritePages.h"

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CollectSeams.h"
#include "collect/FileKinds.h"
#include "collect/SequenceUndo.h"
#include "effects/CFiveFavs.h"
#include "effects/CTextFxDlg.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CTxElem.h"
#include "engine/common/FitPicture.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CUndoData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace {

constexpr long kReadPermission = 1, kWritePermission = 3;
constexpr int32_t kPageWidth = 640, kPageHeight = 480;

void Notify(long stringNumber)
{
    const std::string text = AppStringCopy(stringNumber);
    CAppl::Notify(text.c_str());
}

// Reads the page file into a fresh 640 x 480 page, its fonts resolved and its glyphs read as a page that
// is written again needs them; null when it cannot be read.
std::unique_ptr<CLayoutPage> ReadPage(const CFileSp &spec, long permission)
{
    auto page = std::unique_ptr<CLayoutPage>(new (std::nothrow) CLayoutPage(0u, kPageWidth, kPageHeight));
    if (!page || !page->IsValid()) return nullptr;
    if (page->LoadFromFile(spec, permission, "", 0.5f, 1, 1)) return nullptr;
    return page;
}

void RedrawSlide(CSeqElement *slide)
{
    if (CFilmstrip *big = GetFilmstrip()) {
        big->RedrawSlide(slide);
        big->changed = 1;
    }
    if (CNanoFilmstrip *strip = NanoFilmstrip()) {
        strip->RedrawSlide(slide);
        strip->changed = 1;
    }
    SetSequenceChangedFlag();
}

void AppendEmptySlot()
{
    if (CFilmstrip *big = GetFilmstrip()) big->InsertSlide(nullptr, -1);
    else if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->InsertSlide(nullptr, -1);
}

} // namespace

// ---- where the favourites are

std::string FavouritePages::Folder()
{
    std::string base;
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data == '/') base = data;
    else if (const char *home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
    else base = "/tmp";
    return base + "/vornstudio";
}

long FavouritePages::Spec(long n, CFileSp &spec)
{
    if (n < 0 || n >= CFiveFavs::kDots) return kErrState;
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "fav%ld.shp", n);
    return spec.Set(Folder() + "/" + leaf);
}

bool FavouritePages::Stored(long n)
{
    CFileSp spec;
    return Spec(n, spec) == kNoErr && CFile::Exists(spec) == kNoErr;
}

void FavouritePages::ShowStored(CFiveFavs *row)
{
    if (!row || !row->IsValid()) return;
    for (long i = 0; i < CFiveFavs::kDots; ++i) {
        const bool stored = Stored(i);
        if (i == row->current && stored) continue;
        if (i == row->current) row->current = -1;
        row->ShowDot(i, stored ? CFiveFavs::kPlain : CFiveFavs::kEmpty);
    }
}

// ---- the dialog's dots

long CTextFxDlg::SaveFavouritePage(long n)
{
    if (!page) return kNoErr;
    CFileSp target;
    if (FavouritePages::Spec(n, target)) return kNoErr;
    std::error_code ec;
    std::filesystem::create_directories(FavouritePages::Folder(), ec);
    const std::string finalPath = target.Text(), tempPath = finalPath + ".new";
    CFileSp temp(tempPath);
    CFile::Delete(temp, CFile::kMissingIsFine);

    auto failed = [&] {
        CFile::Delete(temp, CFile::kMissingIsFine);
        Notify(FavouritePages::kStrNotStored);
        return kNoErr;
    };
    {
        CImArchive created(temp, 1, "VORN", "Oshp");
        if (!created.IsValid()) return failed();
    }
    auto favourite = std::unique_ptr<CLayoutPage>(
        new (std::nothrow) CLayoutPage(page->BackgroundColor(), page->width, page->height));
    if (!favourite || !favourite->IsValid()) return failed();
    favourite->pageFile = temp;
    favourite->hasFile = 1;
    if (page->newBackground) {
        if (favourite->SetBackgroundImage(page->newBackground)) return failed();
    } else if (page->linkedPicture) {
        favourite->linkedPicture = page->linkedPicture;
        favourite->matrix = page->matrix;
    } else if (page->hasFile && page->backgroundId > 0) {
        if (favourite->CopyBackgroundFrom(*page)) return failed();
    }
    favourite->SetBackgroundColor(page->BackgroundColor());
    // Every text the page shows; deleted text waiting for its step to end is no longer part of it. A text
    // that cannot be copied abandons the store: a favourite never lacks one.
    for (CElement *e : std::vector<CElement *>(pageLayer ? pageLayer->Children() : std::vector<CElement *>())) {
        CTxElem *record = RecordOf(e);
        if (!record || !e->Visible()) continue;
        CTxElem *copy = nullptr;
        if (CopyTextElement(copy, record)) return failed();
        if (favourite->AppendElement(copy)) {
            delete copy;
            return failed();
        }
    }
    if (favourite->Save()) return failed();
    favourite.reset();
    size_t none = 0;
    if (CFile::Fault(CFile::EOp::kRename, finalPath, none) || std::rename(tempPath.c_str(), finalPath.c_str()))
        return failed();
    if (textDots) textDots->SetCurrent(n);
    return kNoErr;
}

long CTextFxDlg::FavouriteDotClick(CElement *dot, CElement **taken, C2iVector point)
{
    if (taken) *taken = dot;
    ClearUndoStep(*UndoRecord());
    if (!dot || !textDots) return kNoErr;
    const CiRect local = dot->LocalLocation();
    if (!local.Contains(point.x, point.y))
        return kNoErr;
    const long n = long(dot->UserData(0));
    if (CPlatform::OptionDown()) {
        // The file stays until the next store into the dot replaces it.
        textDots->ShowDot(n, CFiveFavs::kEmpty);
        if (textDots->current == n) textDots->current = -1;
        return kNoErr;
    }
    if (textDots->current == n) return kNoErr;
    if (textDots->DotState(n) == CFiveFavs::kEmpty) return SaveFavouritePage(n);

    CFileSp spec;
    if (FavouritePages::Spec(n, spec)) return kNoErr;
    // A damaged favourite is told of, and leaves page and dots as they were.
    if (!ReadPage(spec, kReadPermission)) {
        Notify(FavouritePages::kStrNotMerged);
        return kNoErr;
    }
    CPointerBusy busy;
    if (TextFx().edited) CommitText();
    if (LoadPage(&spec, 1)) {
        Notify(FavouritePages::kStrNotMerged);
        return kNoErr;
    }
    textDots->SetCurrent(n);
    return kNoErr;
}

long TextFavouriteDotHook(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &)
{
    CTextFxDlg *d = TextFxDialog();
    return d ? d->FavouriteDotClick(dot, taken, point) : kNoErr;
}

// ---- straight onto slides

long BuildPageOverImage(const CFileSp &spec, CSeqElement *slide)
{
    std::unique_ptr<CLayoutPage> page = ReadPage(spec, kWritePermission);
    if (!page || !slide) return kErrGeneric;
    // The favourite's own background wins over the slide's picture.
    if (page->backgroundId <= 0) {
        CImage *loaded = nullptr;
        if (long code = LoadLinkImage(loaded, slide->ImageLink())) return code;
        std::unique_ptr<CImage> picture(loaded);
        auto fitted = std::unique_ptr<CImage>(new (std::nothrow) CImage(kPageWidth, kPageHeight));
        if (!fitted || !fitted->IsValid()) return kErrMemory;
        const CImVector black = ShowPageColour(0u);
        if (picture && picture->IsValid()) FitPicture(fitted.get(), picture.get(), true, &black, CImage::kFilterSmooth);
        if (long code = page->SetBackgroundImage(fitted.get())) return code;
        page->linkedPicture = slide->ImageLink();
    }
    if (page->Save()) Notify(FavouritePages::kStrPageOverPictureNotWritten);
    return kNoErr;
}

long ApplyFavouritePage(CSeqElement *slide, long n)
{
    if (!slide) return kErrState;
    CPointerBusy busy;
    CFileSp favourite;
    if (long code = FavouritePages::Spec(n, favourite)) return code;
    CImLink *link = slide->ImageLink();
    if (link && IsMovieLink(link)) {
        Notify(FavouritePages::kStrMovieSlide);
        return kNoErr;
    }
    // An unreadable favourite changes no slide.
    if (!ReadPage(favourite, kReadPermission)) {
        Notify(FavouritePages::kStrNotMerged);
        return kNoErr;
    }
    const bool emptySlot = link == nullptr;
    CImLink *newLink = link;
    if (link && IsShowPageLink(link)) {
        MergePageFile(favourite, slide);
    } else {
        CFileSp copy;
        if (long code = CFile::MakeTemporarySpec(copy)) return code;
        ForceShpExtension(copy);
        CollectSeams::RecordTempFile(copy);
        if (long code = CopyFile(copy, favourite)) return code;
        CImLinkMgr *links = GetImLinkMgr();
        if (!links) return kErrState;
        if (long code = links->AcquireOne(newLink, copy)) return code;
        slide->usesArchived = 0;
        if (!emptySlot) BuildPageOverImage(copy, slide);
    }
    slide->ResetImage();
    CImage *thumb = nullptr;
    if (LoadLinkThumbnail(thumb, newLink) != kNoErr) {
        delete thumb;
        thumb = nullptr;
    }
    std::unique_ptr<CImage> ownedThumb(thumb);
    slide->SetImageLink(newLink, thumb);
    RedrawSlide(slide);
    // Only now that the slot holds the favourite: the sequence keeps an empty slot at its end.
    if (emptySlot) AppendEmptySlot();
    return kNoErr;
}
