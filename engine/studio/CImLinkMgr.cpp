#include "engine/studio/CImLinkMgr.h"

#include "engine/common/CSavedFile.h"
#include "engine/studio/CShowMovieGrabber.h"
#include "engine/studio/CShowPageReader.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "os/CFolderWalk.h"
#include "pixwell/CPixwell_InternalRW.h"
#include "pixwell/CPixwell_Options.h"
#include "pixwell/CPixwell_Utilities_File.h"

#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>

namespace {

CImLinkMgr *linkMgr = nullptr;
CImLinkTable *linkTable = nullptr;

// The table by file, so that reading a show whose every slide has its own picture does not walk the table
// once a slide. The links it has seen are listed (CImLink::MarkListed): while no listed link's file has
// changed since it was made, it is right for every link it has seen; links appended since are added.
struct LinkIndex {
    std::unordered_map<std::string, CImLink *> byPath;   // the first valid link of each file, in table order
    const CImLinkTable *table = nullptr;
    size_t seen = 0;
    uint64_t changes = 0;
};
LinkIndex linkIndex;

void CatchUp(LinkIndex &index, CImLinkTable &table)
{
    if (index.table != &table || index.changes != CImLink::ListedChanges() || table.Count() < index.seen) {
        index.byPath.clear();
        index.table = &table;
        index.seen = 0;
    }
    for (; index.seen < table.Count(); ++index.seen) {
        CImLink *l = table[index.seen];
        if (!l) continue;
        l->MarkListed();
        if (l->IsValid()) index.byPath.emplace(l->FileSpec().Text(), l);
    }
    index.changes = CImLink::ListedChanges();
}

// The application's own pictures, beside the other data of the install tree.
constexpr const char *kImagesFolder = "|ornaos|images";

// Stands where the show page and movie readers go: a file of their type becomes a link, but its picture
// cannot be read yet.
class CPendingReader : public CImFile {
public:
    CPendingReader(const CFileSp &spec, long value, uint32_t type, const char *name)
        : CImFile(spec, value), name_(name)
    {
        fileType = type;
        readerValid = 1;
    }
    long ReadHeader(uint8_t) override
    {
        CAppl::SaySeamOnce(name_);
        return kErrBadData;
    }
    long ReadLines(char *, int32_t) override { return kErrState; }

private:
    std::string name_;
};

CImLinkTable *NewTable(size_t room, size_t step)
{
    auto *table = new (std::nothrow) CImLinkTable(CSdtCreation<CImLink *>(CAppl::SpoolEnv(), sizeof(CImLink *), room,
                                                                          step, 1.0f));
    if (table && !table->IsValid()) {
        delete table;
        table = nullptr;
    }
    return table;
}

// The links of a temporary table move into the global one; whatever cannot move is deleted. 0 or 9.
long MoveLinks(CImLinkTable &from)
{
    long rc = kNoErr;
    CHolder src(&from);
    CHolder dst(linkTable);
    for (size_t i = 0; i < from.Count(); ++i) {
        if (rc == kNoErr && (!src || !dst || !linkTable->Append(from[i]))) rc = KelvoSetError_(kErrMemory);
        if (rc != kNoErr) delete from[i];
    }
    from.RemoveRange(0, from.Count());
    return rc;
}

void DeleteLinks(CImLinkTable &table)
{
    for (size_t i = 0; i < table.Count(); ++i) delete table[i];
    table.RemoveRange(0, table.Count());
}

// The leaf of the link's file in a folder; false when the folder has no such file.
bool FindInFolder(const std::string &folderPosix, const CFileSp &reference, CFileSp &found)
{
    const std::string leaf = CPixwell_Utilities_File::SafeLeaf(reference);
    if (leaf.empty()) return false;
    CFileSp candidate;
    if (candidate.Set(CFolderWalk::Join(folderPosix, leaf)) != kNoErr) return false;
    if (CFile::Exists(candidate) != kNoErr) return false;
    found = candidate;
    return true;
}

// 0 and the folder when "images" resolves to a folder; its code, or -43.
long ImagesFolder(std::string &posix)
{
    CFileSp folder;
    if (long rc = CPlatform::ResolveApplRelative(kImagesFolder, folder)) return rc;
    if (long rc = folder.ResolveDirectory()) return rc;
    posix = folder.PosixPath();
    return kNoErr;
}

// The link names the found file from now on: a new link to it joins the table and is copied into the link.
long Relink(CImLink &link, const CFileSp &found)
{
    CImLink *fresh = nullptr;
    if (long rc = CImLink::Acquire(fresh, found)) return rc;
    if (!linkMgr || linkMgr->AddLink(fresh) != kNoErr) {
        delete fresh;
        return KelvoSetError_(kErrMemory);
    }
    link = *fresh;
    return kNoErr;
}

bool MayRelocate(uint8_t allowRelocation) { return allowRelocation && CAppl::IsMainThread(); }

} // namespace

CImLinkMgr::CImLinkMgr()
{
    long a = CPixwell_InternalRW::InitializeReader_Custom(FourCC("Oshp"), FourCC(".shp"), "Halvorn Layout page format",
                                                          MakeShowPageReader);
    long b = CPixwell_InternalRW::InitializeReader_Custom(FourCC("AVI "), FourCC(".AVI"), "AVI Movie format",
                                                          MakeShowMovieReader);
    valid = a == kNoErr && b == kNoErr;
}

CImLinkMgr::~CImLinkMgr() { valid = 0; }

CImFile *CImLinkMgr::MakeShowPageReader(const CFileSp &spec, long value)
{
    return new (std::nothrow) CShowPageReader(spec, value);
}

CImFile *CImLinkMgr::MakeShowMovieReader(const CFileSp &spec, long value)
{
    return new (std::nothrow) CShowMovieGrabber(spec, value);
}

bool CImLinkMgr::FindLinkByFile(CImLink *&link, const CFileSp &spec)
{
    link = nullptr;
    CHolder hold(linkTable);
    if (!hold) return false;
    CatchUp(linkIndex, *linkTable);
    auto found = linkIndex.byPath.find(spec.Text());
    if (found == linkIndex.byPath.end()) return false;
    if (found->second->IsValid() && std::strcmp(found->second->FileSpec().Text(), spec.Text()) == 0) {
        link = found->second;
        return true;
    }
    // The link the index names is no longer valid: a later one of the same file may be.
    for (size_t i = 0; i < linkTable->Count(); ++i) {
        CImLink *l = (*linkTable)[i];
        if (l && l->IsValid() && std::strcmp(l->FileSpec().Text(), spec.Text()) == 0) {
            link = l;
            return true;
        }
    }
    return false;
}

long CImLinkMgr::AddLink(CImLink *link)
{
    CHolder hold(linkTable);
    if (!hold) return KelvoSetError_(kErrMemory);
    // A full table grows by its step of 64.
    if (!linkTable->Append(link)) return KelvoSetError_(kErrMemory);
    return kNoErr;
}

bool CImLinkMgr::OwnsLink(const CImLink *link)
{
    CHolder hold(linkTable);
    if (!hold || !link) return false;
    for (size_t i = 0; i < linkTable->Count(); ++i)
        if ((*linkTable)[i] == link) return true;
    return false;
}

long CImLinkMgr::AddLinkIfNew(CImLink *link)
{
    if (!link) return KelvoSetError_(kErrBadData);
    return OwnsLink(link) ? kNoErr : AddLink(link);
}

long CImLinkMgr::AcquireFromFileSpec(const CFileSp &spec)
{
    CHolder hold(linkTable);
    if (!hold) return KelvoSetError_(kErrMemory);
    std::unique_ptr<CImLinkTable> temp(NewTable(4, 4));
    if (!temp) return KelvoSetError_(kErrMemory);
    if (long rc = CImLink::Acquire(temp.get(), 0, 0, &spec)) {
        DeleteLinks(*temp);
        return rc;
    }
    return MoveLinks(*temp);
}

long CImLinkMgr::AcquireSeveralByDialog()
{
    {
        COsModality modal(1, 1, 1, 1);
        std::unique_ptr<CImLinkTable> temp(NewTable(4, 4));
        if (!temp) return KelvoSetError_(kErrMemory);
        if (CImLink::Acquire(temp.get(), 0, 1, nullptr) == kNoErr) MoveLinks(*temp);
        else DeleteLinks(*temp);
    }
    CAppl::Heartbeat(1, 1, 0);
    return kNoErr;
}

long CImLinkMgr::AcquireOneByDialog(CImLink *&record)
{
    COsModality modal(1, 1, 1, 1);
    CHolder hold(linkTable);
    if (!hold) return KelvoSetError_(kErrMemory);
    CImLink *link = nullptr;
    if (long rc = CImLink::Acquire(link, nullptr, 0, nullptr, 0)) {
        delete link;
        return rc;
    }
    if (AddLink(link) != kNoErr) {
        delete link;
        return KelvoSetError_(kErrMemory);
    }
    record = link;
    return kNoErr;
}

long CImLinkMgr::AcquireOne(CImLink *&out, const CFileSp &spec)
{
    CHolder hold(linkTable);
    if (!hold) return KelvoSetError_(kErrMemory);
    CImLink *link = nullptr;
    if (long rc = CImLink::Acquire(link, spec)) {
        delete link;
        return rc;
    }
    if (AddLink(link) != kNoErr) {
        delete link;
        return KelvoSetError_(kErrMemory);
    }
    out = link;
    return kNoErr;
}

CImLinkMgr *GetImLinkMgr() { return linkMgr; }
CSavedFile *ImLinkSavedFile() { return GetSavedFile(); }
CImLinkTable *GetImLinkTable() { return linkTable; }


long InitImageLinks()
{
    CPixwell_Options::Set_Option_EnablePSFilterPlugins(0);
    CPixwell_Options::Set_Option_AlwaysSavePSImportedImagesToTempFile(1);
    CPixwell_Options::Set_Option_PrintGreetingCards(0);
    CPixwell_Options::Set_Option_EnablePrintToFile(0);
    CPixwell_Strings::Set_Pixwell_MacPathname_String("ornaos:os:pixwell");
    CPixwell_Strings::Set_ApplicationName_String("Telvar Vorn");
    CPixwell_Strings::Set_Application_Signature("VORN");

    linkMgr = new (std::nothrow) CImLinkMgr;
    if (!linkMgr || !linkMgr->IsValid()) {
        delete linkMgr;
        linkMgr = nullptr;
        return KelvoSetError_(kErrMemory);
    }
    linkTable = NewTable(CImLinkMgr::kTableRoom, CImLinkMgr::kTableStep);
    linkIndex = LinkIndex();
    if (!linkTable) return KelvoSetError_(kErrMemory);
    return kNoErr;
}

long TermImageLinks()
{
    if (linkTable) {
        if (!linkTable->Hold()) return KelvoSetError_(kErrMemory);
        // Every link once, invalid ones too, even were one ever added twice.
        std::set<CImLink *> links;
        for (size_t i = 0; i < linkTable->Count(); ++i) links.insert((*linkTable)[i]);
        for (CImLink *l : links) delete l;
        linkTable->RemoveRange(0, linkTable->Count());
        linkTable->Release();
        delete linkTable;
        linkTable = nullptr;
    }
    linkIndex = LinkIndex();
    delete linkMgr;
    linkMgr = nullptr;
    return kNoErr;
}

namespace {

// Finds the link's file as LoadLinkImage describes and reads it with load (on the link, or a copy of it
// that names the file found).
template <typename Load>
long LoadFoundLink(CImage *&picture, CImLink *link, uint8_t allowRelocation, Load load)
{
    picture = nullptr;
    if (!link) return KelvoSetError_(kErrFileNotFound);
    const CFileSp reference = link->FileSpec();
    if (!reference.IsEmpty() && CFile::Exists(reference) == kNoErr) return load(*link);

    const bool relocate = MayRelocate(allowRelocation);
    CFileSp found;
    bool have = false;
    if (CSavedFile *show = GetSavedFile()) have = show->ResolveReference(found, reference) == kNoErr;
    if (!have) {
        std::string images;
        if (long rc = ImagesFolder(images)) return KelvoSetError_(rc);
        have = FindInFolder(images, reference, found);
    }
    if (!have) return KelvoSetError_(kErrFileNotFound);
    if (relocate) {
        if (long rc = Relink(*link, found)) return rc;
        return load(*link);
    }
    CImLink elsewhere(*link);
    elsewhere.SetFileSpec(found);
    return load(elsewhere);
}

} // namespace

long LoadLinkImage(CImage *&picture, CImLink *link, uint8_t allowRelocation)
{
    return LoadLinkImage(picture, link, allowRelocation, 0, 0);
}

long LoadLinkImage(CImage *&picture, CImLink *link, uint8_t allowRelocation, int32_t wantW, int32_t wantH)
{
    return LoadFoundLink(picture, link, allowRelocation,
                         [&](const CImLink &from) { return from.LoadImage(picture, wantW, wantH); });
}

long LoadLinkImageReduced(CImage *&picture, CImLink *link, uint8_t allowRelocation, int32_t boxW, int32_t boxH)
{
    return LoadFoundLink(picture, link, allowRelocation,
                         [&](const CImLink &from) { return from.LoadImageReduced(picture, boxW, boxH); });
}

long LoadLinkThumbnail(CImage *&picture, CImLink *link, uint8_t allowRelocation)
{
    picture = nullptr;
    if (!link) return KelvoSetError_(kErrFileNotFound);
    const CFileSp reference = link->FileSpec();
    CImLink elsewhere(*link);
    CImLink *source = link;
    if (reference.IsEmpty() || CFile::Exists(reference) != kNoErr) {
        const bool relocate = MayRelocate(allowRelocation);
        CFileSp found;
        if (CSavedFile *show = GetSavedFile()) {
            if (long rc = show->ResolveReference(found, reference)) return rc;
            if (relocate) {
                if (long rc = Relink(*link, found)) return rc;
            } else {
                elsewhere.SetFileSpec(found);
                source = &elsewhere;
            }
        } else {
            std::string images;
            if (long rc = ImagesFolder(images)) return rc;
            if (!FindInFolder(images, reference, found)) return KelvoSetError_(kErrFileNotFound);
            // Without a show the link itself is pointed at the file; no new link is made.
            if (relocate) {
                link->SetFileSpec(found);
            } else {
                elsewhere.SetFileSpec(found);
                source = &elsewhere;
            }
        }
    }
    return source->Thumbnail(picture, CImLink::kThumbnailSide, 0, 1, 1, nullptr, nullptr, 1);
}
