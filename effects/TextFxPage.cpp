// The life of the page the text effects dialog edits: opening it over the current slide, reading a page
// file into it or merging another one's text, its background, and the commit to a ".shp" page file the
// slide is relinked to, with its undo; the dialog's small set-up pieces.
#include "effects/CTextFxDlg.h"

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CollectSeams.h"
#include "collect/FileKinds.h"
#include "collect/SequenceUndo.h"
#include "effects/TextFxParts.h"
#include "effects/TextFxRoomLinks.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CImFlip.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CTxElem.h"
#include "engine/common/FitPicture.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTeCanvas.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/MainCanvasAccess.h"

#include <memory>
#include <new>
#include <vector>

using namespace TextFxParts;

namespace {

constexpr long kLayerPriority = 0x2001;
constexpr long kReadPermission = 1, kWritePermission = 3;
constexpr int32_t kThumbWidth = 80, kThumbHeight = 60;

void Notify(long stringNumber)
{
    const std::string text = AppStringCopy(stringNumber);
    CAppl::Notify(text.c_str());
}

// Asks for a show page file; 24 when the user cancels.
long AskForPage(CFileSp &spec)
{
    CFileDialogRequest request;
    request.kind = CFileDialogRequest::Kind::Open;
    request.filters = {CFileFilter{"Show Page (*.SHP)", {"*.shp"}}};
    request.defaultExtension = "shp";
    const CFileDialogResult answer = CFileDialog::Run(request);
    if (answer.code) return answer.code;
    spec.Set(answer.path);
    return kNoErr;
}

bool InSlideTable(const CSeqElement *slide)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || !slide) return false;
    for (long i = 0; i < strip->SlotCount(); ++i)
        if (strip->SlideAt(i) == slide) return true;
    return false;
}

void RedrawSlideEverywhere(const CSeqElement *slide)
{
    if (CFilmstrip *big = GetFilmstrip()) {
        big->RedrawSlide(slide);
        big->changed = 1;
    }
    if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->RedrawSlide(slide);
    SetSequenceChangedFlag();
}

// The media-folder file of the slide's archived link, as the open show resolves it.
bool MediaFileOf(const CImLink *archived, CFileSp &spec)
{
    CSavedFile *show = GetSavedFile();
    if (!archived || !show) return false;
    return show->ResolveReference(spec, archived->FileSpec()) == kNoErr;
}

void RestoreLinks(CSeqElement *slide)
{
    slide->link = slide->undoLink;
    slide->archivedLink = slide->undoArchivedLink;
    slide->usesArchived = slide->undoUsesArchived;
}


} // namespace

// ---- opening

long CTextFxDlg::Open()
{
    if (!pageLayer || !root || !central) return kNoErr;
    if (root->Visible()) return kNoErr;
    TextFxRoom::SetDialogMode(16);
    CPointerBusy busy;
    TextFxRoom::SetDotsOverride(textDots, TextFavouriteDotHook);
    ShowCentralFrames(0);
    for (CElement *e : Elements(pageLayer)) {
        if (CTxElem *record = RecordOf(e)) record->element = nullptr;
        pageLayer->DestroyDescendent(e, 1, 0);
    }
    TextFx().edited = nullptr;
    CImage *picture = central->Image();
    const CiRect at = central->Location();
    if (!picture || picture->Width() != at.Width() || picture->Height() != at.Height()) {
        auto *made = new (std::nothrow) CImage(at.Width(), at.Height());
        if (made && made->IsValid()) central->SetImage(made, 0, 1, 1, 1, 0);
        else delete made;
    }

    CNanoFilmstrip *strip = NanoFilmstrip();
    CSeqElement *slide = strip ? strip->CurrentSlide() : nullptr;
    CImLink *link = slide ? slide->ImageLink() : nullptr;
    long result = kNoErr;
    if (!slide || !central->Image()) result = kErrState;
    else if (!link) result = OpenNewPage(slide);
    else if (IsShowPageLink(link)) result = OpenOnPage(slide);
    else if (IsMovieLink(link)) result = 2;
    else result = OpenOnImage(slide);
    if (result) {
        delete page;
        page = nullptr;
        for (CElement *e : Elements(pageLayer)) pageLayer->DestroyDescendent(e, 1, 0);
        TextFxRoom::SetDialogMode(0);
        TextFxRoom::SetDotsOverride(textDots, nullptr);
        ShowCentralFrames(1);
        if (central->Parent()) central->Parent()->Invalidated(1);
        return result;
    }
    pageLayer->Show(0);
    ShowWithTransition(root, "Dissolve", 0.2f);
    if (CIntlSupport::language == 1) CIntlSupport::SetImeShowStatus(1);
    if (editor) {
        editor->TeSet("");
        editor->Show(1);
        editor->TeResume();
    }
    keysToDialog = 0;
    TextFxRoom::UnmarkDots(textDots);
    return kNoErr;
}

long CTextFxDlg::OpenOnPage(CSeqElement *slide)
{
    CImLink *link = slide ? slide->ImageLink() : nullptr;
    if (!link) return kErrState;
    const CFileSp spec = link->FileSpec();
    if (long code = OpenPageFile(&spec)) return code;
    if (!page->madeBackground)
        if (long code = page->EnsureBackground()) return code;
    CImage *picture = central->Image();
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    if (page->madeBackground) {
        if (tile) FitPictureTiled(picture, page->madeBackground, tile, CImage::kFilterSmooth);
        else FitPicture(picture, page->madeBackground, true, &page->backgroundColour, CImage::kFilterSmooth);
    } else {
        picture->SetIVs(page->backgroundColour);
    }
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    if (long code = RelayoutAll(1)) return code;
    central->Invalidated(1);
    return kNoErr;
}

long CTextFxDlg::OpenOnImage(CSeqElement *slide)
{
    CImage *picture = central->Image();
    const CImVector colour = ShowPageColour(kPageColour);
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    picture->SetIVs(colour);
    auto *made = new (std::nothrow) CLayoutPage(kPageColour, picture->Width(), picture->Height());
    if (!made || !made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    delete page;
    page = made;
    page->linkedPicture = slide->ImageLink();
    page->matrix = slide->matrix;
    CImage *loaded = nullptr;
    if (LoadLinkImage(loaded, slide->ImageLink()) == kNoErr && loaded && loaded->IsValid()) {
        std::unique_ptr<CImage> owned(loaded);
        CImFlip flip;
        if (loaded->Width() > 639 || loaded->Height() > 479) {
            flip.Render(picture, loaded, colour, page->matrix);
        } else {
            CImage *turned = nullptr;
            if (long code = flip.MakeOrientedImage(&turned, loaded, page->matrix)) return code;
            std::unique_ptr<CImage> ownedTurned(turned);
            ScaleAndCentre(picture, turned, &colour, float(picture->Width()) / 640.0f);
        }
    } else {
        delete loaded;
    }
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    central->Invalidated(1);
    return kNoErr;
}

long CTextFxDlg::OpenNewPage(CSeqElement *)
{
    CImage *picture = central->Image();
    auto *made = new (std::nothrow) CLayoutPage(kPageColour, picture->Width(), picture->Height());
    if (!made || !made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    delete page;
    page = made;
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    picture->SetIVs(page->backgroundColour);
    central->Invalidated(1);
    return kNoErr;
}

long CTextFxDlg::AttachRecords(CDynTable<CTxElem *> &records)
{
    for (size_t i = 0; i < records.Count(); ++i) {
        CTxElem *record = records[i];
        if (long code = CreateElementForText(record, record->rect.left, record->rect.top, 0, 0)) return code;
        CExSysCreation creation;
        if (long code = pageLayer->AddDescendent(record->element, kLayerPriority, 0, nullptr, &creation)) {
            delete record->element;
            record->element = nullptr;
            return code;
        }
        record->element->Show(0);
    }
    return kNoErr;
}

long CTextFxDlg::OpenPageFile(const CFileSp *spec)
{
    CFileSp chosen;
    if (!spec) {
        const long asked = AskForPage(chosen);
        if (asked == kErrCancelled) return kNoErr;
        if (asked) return asked;
        spec = &chosen;
    }
    const CiRect at = central->Location();
    auto loaded = std::unique_ptr<CLayoutPage>(new (std::nothrow) CLayoutPage(0u, at.Width(), at.Height()));
    if (!loaded || !loaded->IsValid()) return kErrMemory;
    if (long code = loaded->LoadFromFile(*spec, kWritePermission, "", 0.5f, 1, 1)) return code;
    for (CElement *e : Elements(pageLayer)) {
        if (CTxElem *record = RecordOf(e)) record->element = nullptr;
        pageLayer->DestroyDescendent(e, 1, 0);
    }
    TextFx().edited = nullptr;
    delete page;
    page = loaded.release();
    CDynTable<CTxElem *> records(CMemPool::Objects(), 8, 8, 1.0f);
    for (long i = 0; i < page->ElementCount(); ++i)
        if (auto *record = dynamic_cast<CTxElem *>(page->GetElement(i)))
            if (!records.Append(record)) return kErrMemory;
    return AttachRecords(records);
}

// ---- merging another page file

void CTextFxDlg::RestoreAfterFailedLoad(long loadedFrom)
{
    while (page->ElementCount() > loadedFrom) {
        auto *record = dynamic_cast<CTxElem *>(page->GetElement(page->ElementCount() - 1));
        if (!record) {
            page->DeleteElement(page->GetElement(page->ElementCount() - 1));
            continue;
        }
        DeleteTextElement(record);
    }
    for (long i = 0; i < page->ElementCount(); ++i) {
        CElem *record = page->GetElement(i);
        record->mark = 0;
        if (auto *text = dynamic_cast<CTxElem *>(record); text && text->element) text->element->Show(1);
    }
}

long CTextFxDlg::LoadPage(const CFileSp *spec, uint8_t withBackground)
{
    CUndoData &undo = *UndoRecord();
    ClearUndoStep(undo);
    if (!page || !central || !central->Image()) return kNoErr;
    CFileSp chosen;
    if (!spec) {
        const long asked = AskForPage(chosen);
        if (asked == kErrCancelled) return kNoErr;
        if (asked) return asked;
        spec = &chosen;
    }
    const CiRect at = central->Location();
    auto loaded = std::unique_ptr<CLayoutPage>(new (std::nothrow) CLayoutPage(0u, at.Width(), at.Height()));
    if (!loaded || !loaded->IsValid()) return kErrMemory;
    // A file that cannot be read changes nothing.
    if (loaded->LoadFromFile(*spec, kReadPermission, "", 0.5f, 1, 1)) return kNoErr;

    const long before = page->ElementCount();
    CDynTable<CTxElem *> moved(CMemPool::Objects(), 8, 8, 1.0f);
    if (!moved.IsValid()) return kErrMemory;
    if (loaded->ElementCount() > 0) {
        page->SetElementMarks();
        for (CElement *e : Elements(pageLayer)) e->Hide(1);
        TextFx().edited = nullptr;
    }
    long code = kNoErr;
    for (long i = 0; i < loaded->ElementCount() && !code; ++i) {
        auto *record = dynamic_cast<CTxElem *>(loaded->GetElement(i));
        if (!record) continue;
        if (!moved.Append(record)) code = kErrMemory;
        else code = page->AppendElement(record);
        if (code) moved.RemoveRange(moved.Count() - 1, 1);
    }
    // The edited page owns what moved; the loaded page keeps (and deletes) the rest.
    for (size_t i = 0; i < moved.Count(); ++i) loaded->RemoveElement(moved[i]);
    if (!code) code = AttachRecords(moved);
    if (code) {
        RestoreAfterFailedLoad(before);
        return code;
    }

    if (withBackground && loaded->backgroundId > 0) {
        CImage *read = nullptr;
        if (loaded->ReadBackgroundImage(read) == kNoErr && read) {
            std::unique_ptr<CImage> archived(read);
            auto made = std::make_unique<CImage>(page->width, page->height);
            if (!made->IsValid()) return kErrMemory;
            made->Resample(*read, CImage::kFilterSmooth);
            page->RemoveBackground(1);
            page->madeBackground = made.release();
            page->madeByPage = 1;
            delete page->newBackground;
            page->newBackground = archived.release();
            CImage *picture = central->Image();
            picture->ResetActiveArea();
            picture->SetOrigin(0, 0);
            picture->Resample(*page->newBackground, CImage::kFilterSmooth);
            page->linkedPicture = nullptr;
        }
    }
    if ((code = RelayoutAll(1))) return code;
    central->Invalidated(1);
    if ((code = RefreshEditedText())) return code;
    SetUndoStep(undo, kUndoPageLoad, UndoPageLoad, DiscardPageLoad);
    undo.canUndo = 1;
    undo.canRedo = 0;
    return kNoErr;
}

void UndoPageLoad(CUndoData *record)
{
    CTextFxDlg *d = TextFxDialog();
    if (!d || !d->page || !record) return;
    d->page->ToggleElementMarks();
    for (CElement *e : Elements(d->pageLayer)) {
        if (e->Visible()) e->Hide(1);
        else e->Show(1);
    }
    FlipUndoFlags(record);
}

void DiscardPageLoad(CUndoData *)
{
    if (CTextFxDlg *d = TextFxDialog()) d->DeleteHiddenElements();
}

// ---- background

long CTextFxDlg::SetBackgroundImage(CImLink *link)
{
    if (!page || !central || !central->Image()) return kNoErr;
    if (long code = page->RemoveBackground(1)) return code;
    page->linkedPicture = link;
    CImage *loaded = nullptr;
    if (LoadLinkImage(loaded, link) == kNoErr && loaded && loaded->IsValid()) {
        std::unique_ptr<CImage> owned(loaded);
        CImage *picture = central->Image();
        const CiRect keep = picture->ActiveArea();
        picture->ResetActiveArea();
        FitPicture(picture, loaded, true, &page->backgroundColour, CImage::kFilterSmooth);
        picture->SetActiveArea(keep);
    } else {
        delete loaded;
    }
    central->Invalidated(1);
    return kNoErr;
}

long CTextFxDlg::SetBackgroundColor(uint32_t colour)
{
    if (!page || !central || !central->Image()) return kNoErr;
    page->RemoveBackground(1);
    page->SetBackgroundColor(colour);
    CImage *picture = central->Image();
    picture->ResetActiveArea();
    picture->SetOrigin(0, 0);
    picture->SetIVs(page->backgroundColour);
    central->Invalidated(1);
    return kNoErr;
}

// ---- committing

long CTextFxDlg::RenderPageImage(CImage *&out)
{
    out = nullptr;
    CImage *from = overlay ? overlay->Image() : nullptr;
    auto made = std::unique_ptr<CImage>(new (std::nothrow) CImage(kThumbWidth, kThumbHeight));
    if (!made || !made->IsValid() || !from) return kErrMemory;
    if (made->Resample(*from, CImage::kFilterSmooth)) return kErrMemory;
    out = made.release();
    return kNoErr;
}

// Steps 4 to 7 of a commit: the undo words, the backup and the page file written. On failure the slide has
// its old links again.
long CTextFxDlg::CommitToFile(CSeqElement *slide, uint8_t &backedUp, uint8_t &inPlace, CImLink *&pageLink)
{
    backedUp = 0;
    inPlace = 0;
    pageLink = nullptr;
    slide->undoLink = slide->link;
    slide->undoArchivedLink = slide->archivedLink;
    slide->undoUsesArchived = slide->usesArchived;
    CImLink *effective = slide->ImageLink();
    if (effective && IsShowPageLink(effective)) {
        // Without a backup the commit could not be undone: nothing is written then.
        if (long code = CFile::MakeTemporarySpec(pageBackup)) return code;
        CollectSeams::RecordTempFile(pageBackup);
        if (long code = CopyFile(pageBackup, page->pageFile)) return code;
        backedUp = 1;
        pageLink = effective;
        inPlace = 1;
        if (slide->usesArchived) {
            const CFileSp media = page->pageFile;
            CImLink *made = nullptr;
            if (page->CreatePageFile() == kNoErr && CopyFile(page->pageFile, media) == kNoErr) {
                if (long code = GetImLinkMgr() ? GetImLinkMgr()->AcquireOne(made, page->pageFile) : kErrState) {
                    RestoreLinks(slide);
                    return code;
                }
                slide->SetImageLink(made, nullptr);
                if (CSavedFile *show = GetSavedFile()) show->QueueForDeletion(media);
                slide->usesArchived = 0;
                slide->SetArchivedImageLink(nullptr);
                pageLink = made;
                inPlace = 0;
            } else {
                // The slide stays on its media file, which the commit then writes.
                page->pageFile = media;
                page->hasFile = 1;
            }
        }
    } else {
        if (long code = page->CreatePageFile()) return code;
        if (long code = GetImLinkMgr() ? GetImLinkMgr()->AcquireOne(pageLink, page->pageFile) : kErrState)
            return code;
        slide->usesArchived = 0;
    }
    if (long code = page->Save()) {
        Notify(kStrPageNotWritten);
        // The slide goes back to what it showed, and a media page it left is not deleted by the next save.
        CFileSp media;
        if (slide->undoUsesArchived && MediaFileOf(slide->undoArchivedLink, media))
            if (CSavedFile *show = GetSavedFile()) show->UnqueueDeletion(media);
        RestoreLinks(slide);
        return code;
    }
    return kNoErr;
}

long CTextFxDlg::CommitPage(CSeqElement *slide)
{
    CUndoData &undo = *UndoRecord();
    ClearUndoStep(undo);
    if (!slide || !page || !central || !overlay || !pageLayer) return kErrState;
    const bool emptySlot = slide->ImageLink() == nullptr;
    for (CElement *e : Elements(pageLayer)) SelectElement(e, 0);
    if (long code = RelayoutAll(1)) return code;

    uint8_t backedUp = 0, inPlace = 0;
    CImLink *pageLink = nullptr;
    if (long code = CommitToFile(slide, backedUp, inPlace, pageLink)) return code;

    slide->ResetImage();
    slide->matrix = C22Matrix();

    // The page with its text lands in the overlay's picture.
    CElement *mainRoot = central->Root();
    mainRoot->SetDrawingFlag(1);
    overlay->SetImRendReverse(1);
    overlay->Show(1);
    overlay->Hide(1);
    overlay->SetImRendReverse(0);
    mainRoot->SetDrawingFlag(0);
    if (CImage *rendered = overlay->Image()) {
        rendered->ResetActiveArea();
        rendered->SetIVsA(255);
    }
    CImage *thumb = nullptr;
    RenderPageImage(thumb);
    std::unique_ptr<CImage> ownedThumb(thumb);
    slide->SetImageLink(pageLink, thumb);

    RedrawSlideEverywhere(slide);
    if (CImage *rendered = overlay->Image()) {
        CImage *picture = central->Image();
        picture->ResetActiveArea();
        picture->SetOrigin(0, 0);
        rendered->SetOrigin(0, 0);
        picture->CopyIVs(*rendered);
    }
    central->Invalidated(1);

    SetUndoStep(undo, kUndoPageCommit, UndoPageCommit, DiscardPageCommit);
    undo.canUndo = 1;
    undo.canRedo = 0;
    undo.data[0] = reinterpret_cast<intptr_t>(slide);
    undo.data[1] = backedUp;
    undo.data[2] = inPlace;

    // Only now that the commit stands: the sequence keeps an empty slot at its end.
    if (emptySlot) {
        if (CFilmstrip *big = GetFilmstrip()) big->InsertSlide(nullptr, -1);
        else if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->InsertSlide(nullptr, -1);
    }
    return kNoErr;
}

void CTextFxDlg::CloseAfterPage()
{
    if (pageLayer) {
        for (CElement *e : Elements(pageLayer)) {
            if (CTxElem *record = RecordOf(e)) record->element = nullptr;
            pageLayer->DestroyDescendent(e, 1, 0);
        }
    }
    TextFx().edited = nullptr;
    delete page;
    page = nullptr;
}

long CTextFxDlg::Done()
{
    CPointerBusy busy;
    RunStyleMenu(kMenuNone, nullptr);
    if (TextFx().edited) CommitText();
    CNanoFilmstrip *strip = NanoFilmstrip();
    CSeqElement *slide = strip ? strip->CurrentSlide() : nullptr;
    if (long code = CommitPage(slide)) return code;
    slide->selectionState = CSeqElement::kSelected;
    if (pageLayer) pageLayer->Hide(0);
    CloseDialog();
    CloseAfterPage();
    TextFxRoom::UnmarkDots(textDots);
    if (CFilmstrip *big = GetFilmstrip()) big->RedrawNow();
    return kNoErr;
}

long CTextFxDlg::Cancel()
{
    CUndoData &undo = *UndoRecord();
    ClearUndoStep(undo);
    RunStyleMenu(kMenuNone, nullptr);
    if (TextFx().edited) CommitText();
    if (pageLayer) pageLayer->Hide(0);
    CloseAfterPage();
    CNanoFilmstrip *strip = NanoFilmstrip();
    // A slide whose picture cannot be drawn again must not keep the dialog open without its page.
    const long code = TextFxRoom::RenderPanel(central, strip ? strip->CurrentSlide() : nullptr);
    CloseDialog();
    TextFxRoom::UnmarkDots(textDots);
    ClearUndoStep(undo);
    return code;
}

long CTextFxDlg::UndoPageEdit(CUndoData *record)
{
    auto *slide = record ? reinterpret_cast<CSeqElement *>(record->data[0]) : nullptr;
    // A slide no longer in the table is not written.
    if (!InSlideTable(slide)) {
        if (record) ClearUndoStep(*record);
        return kNoErr;
    }
    RestoreLinks(slide);
    CFileSp media;
    if (slide->usesArchived && MediaFileOf(slide->archivedLink, media))
        if (CSavedFile *show = GetSavedFile()) show->UnqueueDeletion(media);
    // Only a commit that wrote over the slide's own page file has a page to put back.
    if (record->data[1] && record->data[2] && CFile::Exists(pageBackup) == kNoErr) {
        if (MergePageFile(pageBackup, slide)) {
            Notify(kStrPageNotRestored);
            return kNoErr;
        }
    }
    slide->LoadImage();
    RedrawSlideEverywhere(slide);
    TextFxRoom::RefreshPanels(1);
    ClearUndoStep(*record);
    return kNoErr;
}

void UndoPageCommit(CUndoData *record)
{
    if (CTextFxDlg *d = TextFxDialog()) d->UndoPageEdit(record);
}

void DiscardPageCommit(CUndoData *record)
{
    CTextFxDlg *d = TextFxDialog();
    if (!d || !record || !record->data[1]) return;
    if (CFile::Exists(d->pageBackup) == kNoErr) CFile::Delete(d->pageBackup, CFile::kMissingIsFine);
}

// ---- the controls around the page

long CTextFxDlg::ShowCentralFrames(uint8_t show)
{
    CElement *panel = TextFx().animateRoom ? TextFx().animateRoom->FindByPathName("central panel") : nullptr;
    CElement *edges[4] = {};
    const char *names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        edges[i] = panel ? panel->FindByPathName(names[i]) : nullptr;
        if (!edges[i]) return kErrNotFound;
    }
    for (CElement *e : edges) {
        if (show) e->Show(0);
        else e->Hide(0);
    }
    return kNoErr;
}

void CTextFxDlg::HideControls(uint8_t invalidate)
{
    // The central panel lies above the dialog while it is open: the palette would lie under it.
    CElement *panel = central ? central->Parent() : nullptr;
    for (CElement *e : {static_cast<CElement *>(central), panel, rightPanel, bottomPanel, projector, dice, leftSilver,
                        topSilver, bottomSilver, rightSilver, baseOk, cancel, done})
        if (e) e->Hide(0);
    if (editor) editor->Hide(0);
    if (root && root->Parent())
        if (CElement *corner = root->Parent()->FindByPathName("up left container")) corner->Hide(0);
    if (invalidate && root) root->Invalidated(0);
}

void CTextFxDlg::ShowControls(uint8_t invalidate)
{
    CElement *panel = central ? central->Parent() : nullptr;
    for (CElement *e : {static_cast<CElement *>(central), panel, rightPanel, bottomPanel, projector, dice, leftSilver,
                        topSilver, bottomSilver, rightSilver, cancel, done})
        if (e) e->Show(0);
    if (root && root->Parent())
        if (CElement *corner = root->Parent()->FindByPathName("up left container")) corner->Show(0);
    if (editor) {
        editor->Show(1);
        editor->TeRefresh();
    }
    if (invalidate && root) root->Invalidated(0);
    CAppl::Heartbeat(1, 1, 0);
}

// ---- set-up pieces

namespace {

// Enter typed into the running editor: the editor has given the keys up (reason 26); the dialog then does
// what its own Enter does, once the editor's key handling is over.
long DeferredEnter(CCFEntryParms *)
{
    CTextFxDlg *d = TextFxDialog();
    if (d && d->page && d->root && d->root->Visible() && d->keysToDialog) d->CommitAndStartFresh();
    return kNoErr;
}

long TextEditorNotify(CTeCanvas *editor, long note, void *data)
{
    TextEditorStateHook(editor, note, data);
    return TextEditorChangeHook(editor, note, data);
}

} // namespace

long TextEditorStateHook(CTeCanvas *, long note, void *data)
{
    CTextFxDlg *d = TextFxDialog();
    if (!d) return kNoErr;
    if (note == CTeCanvas::kNoteRunning) d->keysToDialog = 0;
    if (note == CTeCanvas::kNoteSuspended) {
        d->keysToDialog = 1;
        // The editor's canvas lies in front: the dialog holds the keys while the editor rests.
        if (d->root && d->root->Shown()) d->root->TakeKeys();
        if (reinterpret_cast<intptr_t>(data) == kErrNo && d->page && d->root && d->root->Visible())
            CAppl::PostToASQ(DeferredEnter, nullptr);
    }
    return kNoErr;
}

long TextEditorChangeHook(CTeCanvas *, long note, void *)
{
    if (note == CTeCanvas::kNoteChanged && TextFxDialog()) TextFx().startTyping = 1;
    return kNoErr;
}

long CTextFxDlg::CreateTextEditor()
{
    CResourceEnv *env = nullptr;
    if (long code = projector->LastSetupResEnv(env)) return code;
    const CiRect at = central->LocalToKelvoDesktop(central->LocalLocation());
    const CiRect place(at.top + 216, at.left + 5, at.top + 216 + 32, at.left + 5 + at.Width() - 8);
    auto *made = new (std::nothrow) CTeCanvas(place);
    if (!made || !made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    editor = made;
    if (long code = editor->TeBegin(env, 0, "text editor", &place)) return code;
    editor->TeSet("");
    editor->SetNotifyHandler(TextEditorNotify, this);
    // It shows while the dialog is open.
    editor->TeSuspend(0, kErrNo, 0);
    editor->Hide(1);
    keysToDialog = 0;
    return kNoErr;
}

long CTextFxDlg::MakeScratchImage()
{
    auto *made = new (std::nothrow) CImage(4, 4);
    if (!made || !made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    delete scratch;
    scratch = made;
    return kNoErr;
}

long CTextFxDlg::FloatPicker()
{
    CElement *into = nullptr;
    if (long code = FindFloater(into)) return code;
    if (!picker) return kErrNotFound;
    if (picker->Parent() == into) return kNoErr;
    if (CElement *parent = picker->Parent())
        if (long code = parent->DestroyDescendent(picker, 0, 0)) return code;
    return into->AddDescendent(picker, 8192);
}
