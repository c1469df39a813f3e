#include "shell/DocumentCommands.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CollectSeams.h"
#include "collect/PebbleGlobals.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/DialogPanel.h"
#include "effects/PagePanels.h"
#include "shell/CGetPutFile.h"
#include "shell/CSaveQuestion.h"
#include "shell/FileSpecHelpers.h"
#include "shell/PendingServices.h"
#include "shell/SequenceFile.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace DocumentCommands {
namespace {

CServices g_services;
CFileSp g_saveSpec;
CFileSp g_openSpec;
std::string g_nameBuffer;

} // namespace

void SetServices(const CServices &services) { g_services = services; }
const CServices &Services() { return g_services; }
CFileSp &SaveSpec() { return g_saveSpec; }
CFileSp &OpenSpec() { return g_openSpec; }

void InstallShowFileServices()
{
    ShowStream::CServices stream;
    stream.askTablet = [](const std::string &text) { AskTablet(text.c_str(), 0); };
    ShowStream::SetServices(stream);
    CCollectServices collect = CollectServices();
    collect.insertShowFile = SequenceFile::InsertShowFile;
    SetCollectServices(collect);
}

} // namespace DocumentCommands

namespace {

using namespace DocumentCommands;

constexpr const char *kShowCreator = "VORN";
constexpr const char *kShowType = "Oshw";
constexpr const char *kStandAloneCreator = "QELT";
constexpr const char *kStandAloneType = "Osas";
const char kOpenFilter[] = "Show Sequence (*.SHW *.SAS)\0*.shw;*.sas\0";
const char kShowFilter[] = "Show Sequence (*.SHW)\0*.shw\0";
const char kStandAloneFilter[] = "Stand-Alone Show(*.SAS)\0*.sas\0";

long Ask(const char *text)
{
    if (g_services.askTablet) return g_services.askTablet(text, 0);
    return AskTablet(text, 0);
}

void Tell(long appString) { Ask(AppStringCopy(appString).c_str()); }

long AskChoice(const CSaveQuestion &q)
{
    const char *t = q.Text().c_str(), *a = q.Act().c_str(), *d = q.DontAct().c_str(), *c = q.Cancel().c_str();
    long answer = g_services.askTabletChoice ? g_services.askTabletChoice(t, a, d, c) : AskTabletChoice(t, a, d, c);
    // A tablet that could not be shown must not count as "don't save".
    return answer == kNoErr || answer == kErrNo ? answer : kErrCancelled;
}

long OpenDialogMode() { return g_services.dialogMode ? g_services.dialogMode() : DialogMode(); }

void MarkPebblesInShow(uint8_t value, uint8_t selectedOnly)
{
    if (g_services.markPebblesInShow) {
        g_services.markPebblesInShow(value, selectedOnly);
        return;
    }
    if (CPebbleSysOps *ops = PebbleOps()) ops->MarkPebblesInShow(value, selectedOnly);
}

void RefreshPanelsAfterShowChange()
{
    if (g_services.refreshAnimatePanels) {
        g_services.refreshAnimatePanels(1);
        return;
    }
    RefreshAnimatePanels(1);
}

bool ShowFileOpen()
{
    CSavedFile *file = GetSavedFile();
    return file && file->IsOpen();
}

// The strip's file as it was before a command, to put back when the command fails.
struct CFileState {
    CFileSp spec;
    uint8_t untitled = 1;
    uint8_t changed = 0;
    std::vector<CFileSp> pending;

    explicit CFileState(const CNanoFilmstrip &strip)
        : spec(strip.showFile), untitled(strip.untitled), changed(strip.changed)
    {
        if (CSavedFile *file = GetSavedFile())
            for (size_t i = 0; i < file->PendingFiles().Count(); ++i) pending.push_back(file->PendingFiles()[i]);
    }

    long Restore(CNanoFilmstrip &strip) const
    {
        long rc = kNoErr;
        if (untitled)
            SequenceFile::ResetShowFile(strip);
        else
            rc = SequenceFile::SetShowFile(strip, spec, 0, nullptr, nullptr);
        if (CSavedFile *file = GetSavedFile())
            for (const CFileSp &p : pending) file->QueueForDeletion(p);
        strip.changed = changed;
        return rc;
    }
};

// What a save may change on the slides and on disk, so that a failed save can put it all back.
class CSaveRollback {
public:
    CSaveRollback(CNanoFilmstrip &strip, const CFileSp &target) : strip_(strip), target_(target)
    {
        existed_ = FileExists(target);
        media_ = CFileSp(CSavedFile::MediaFolderOf(target.Text())).PosixPath();
        std::error_code ec;
        mediaExisted_ = !media_.empty() && fs::is_directory(media_, ec);
        if (mediaExisted_)
            for (const auto &entry : fs::directory_iterator(media_, ec)) before_.insert(entry.path().filename().string());
        if (CSlideTable *table = strip.Slides())
            for (size_t i = 0; i < table->Count(); ++i)
                if (CSeqElement *s = (*table)[i])
                    slides_.push_back({s, s->link, s->archivedLink, s->usesArchived, s->sound});
    }

    // The files this save added to the media folder, and the folder itself, flushed to the disk before the
    // show file that names them replaces the old one.
    long FlushAdded() const
    {
        std::error_code ec;
        if (media_.empty() || !fs::is_directory(media_, ec)) return kNoErr;
        for (const auto &entry : fs::directory_iterator(media_, ec))
            if (!before_.count(entry.path().filename().string()))
                if (long rc = CFile::SyncToDisk(entry.path().string())) return rc;
        if (long rc = CFile::SyncToDisk(media_)) return rc;
        return mediaExisted_ ? kNoErr : CFile::SyncToDisk(fs::path(media_).parent_path().string());
    }

    void Undo()
    {
        for (const auto &s : slides_) {
            s.slide->link = s.link;
            s.slide->archivedLink = s.archived;
            s.slide->usesArchived = s.usesArchived;
            s.slide->sound = s.sound;
        }
        std::error_code ec;
        if (!media_.empty() && fs::is_directory(media_, ec)) {
            std::vector<fs::path> added;
            for (const auto &entry : fs::directory_iterator(media_, ec))
                if (!before_.count(entry.path().filename().string())) added.push_back(entry.path());
            for (const auto &p : added) fs::remove(p, ec);
            if (!mediaExisted_) fs::remove(media_, ec);   // only when empty again
        }
        if (!existed_) CFile::Delete(target_, CFile::kMissingIsFine);
    }

private:
    struct Slide {
        CSeqElement *slide;
        CImLink *link;
        CImLink *archived;
        uint8_t usesArchived;
        CSoundFxData sound;
    };
    CNanoFilmstrip &strip_;
    CFileSp target_;
    bool existed_ = false;
    std::string media_;
    bool mediaExisted_ = false;
    std::set<std::string> before_;
    std::vector<Slide> slides_;
};

std::string PosixOf(const CFileSp &spec) { return fs::path(spec.PosixPath()).lexically_normal().string(); }

// Deletes the files a previous edit queued, sparing every file the show now refers to (a queued page may
// be in use again after an undo).
void DeleteQueued(const std::vector<CFileSp> &queued, CNanoFilmstrip &strip)
{
    std::set<std::string> paths, mediaLeaves;
    auto use = [&](const CFileSp &spec, bool archived) {
        if (spec.IsEmpty()) return;
        paths.insert(PosixOf(spec));
        if (archived) mediaLeaves.insert(spec.LeafName());
    };
    if (CSlideTable *table = strip.Slides()) {
        for (size_t i = 0; i < table->Count(); ++i) {
            CSeqElement *s = (*table)[i];
            if (!s) continue;
            if (s->link) use(s->link->FileSpec(), false);
            if (s->archivedLink) use(s->archivedLink->FileSpec(), true);
            use(s->sound.file, false);
            use(s->sound.archivedFile, true);
        }
    }
    const std::string media = PosixOf(CFileSp(CSavedFile::MediaFolderOf(strip.showFile.Text())));
    for (const CFileSp &spec : queued) {
        const std::string path = PosixOf(spec);
        const bool inMedia = fs::path(path).parent_path() == fs::path(media);
        if (paths.count(path) || (inMedia && mediaLeaves.count(spec.LeafName()))) continue;
        CFile::Delete(spec, CFile::kMissingIsFine);
    }
}

// Asks for the file name until it names no twin of the other kind. 0 with the save spec set, 24 cancelled.
long ChooseSaveSpec(uint8_t standAlone)
{
    CGetPutFile dialog;
    if (!dialog.IsValid()) return kErrMemory;
    for (;;) {
        uint8_t cancelled = 0, exists = 0;
        CFileSp chosen = g_saveSpec;
        long rc = standAlone ? dialog.PutFile(chosen, cancelled, exists, kStandAloneType, "sas", kStandAloneFilter)
                             : dialog.PutFile(chosen, cancelled, exists, kShowType, "shw", kShowFilter);
        if (rc != kNoErr) return rc;
        if (cancelled) return kErrCancelled;
        g_saveSpec = chosen;
        // A file that already has the other kind's extension is its own "twin": that is no conflict.
        CFileSp twin = chosen;
        if (ReplaceExtension(twin, standAlone ? ".shw" : ".sas") == kNoErr && !SameFileSpec(twin, chosen) &&
            FileExists(twin)) {
            Ask(kConflictText);
            continue;
        }
        return kNoErr;
    }
}

} // namespace

long AskSaveChanges()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || !strip->changed || strip->CountUsedSlides() == 0) return kNoErr;
    if (!AppStringSource() || !AppString(21)) return kErrMemory;
    CSaveQuestion question(ShowFileOpen() ? LeafName(strip->showFile).c_str() : nullptr);
    long answer = AskChoice(question);
    if (answer == kErrNo) return kNoErr;
    if (answer != kNoErr) return kErrCancelled;
    if (SaveShow(0) != kNoErr) return kErrCancelled;
    strip->changed = 0;
    return kNoErr;
}

long NewShow(uint8_t untitled)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kErrMemory;
    if (long rc = AskSaveChanges()) return rc;
    // Only once the question let the command go on: a cancelled New keeps the marks.
    MarkPebblesInShow(0, 0);
    strip->ClearSequence();
    strip->standAlone = 0;
    strip->RedrawNow();
    CFilmstrip *big = GetFilmstrip();
    if (big) {
        big->ResetSlots();
        big->RedrawNow();
    }
    if (untitled) SequenceFile::ResetShowFile(*strip);
    strip->changed = 1;
    strip->GoToFirst();
    RefreshPanelsAfterShowChange();
    if (big) big->UpdateCounters();
    return kNoErr;
}

long OpenShow(const CFileSp *given, CNanoFilmstrip *strip)
{
    if (!strip) strip = NanoFilmstrip();
    if (!strip) return kErrMemory;
    CFileSp spec;
    bool chosenInDialog = false;
    if (given) {
        g_openSpec = *given;
        spec = *given;
    } else {
        CGetPutFile dialog;
        if (!dialog.IsValid()) return kErrMemory;
        char show[9] = {}, standAlone[9] = {};
        CGetPutFile::MakeTypeName(show, kShowType, "shw");
        CGetPutFile::MakeTypeName(standAlone, kStandAloneType, "sas");
        const char *names[] = {show, standAlone};
        uint8_t cancelled = 0;
        CFileSp chosen = g_openSpec;
        if (long rc = dialog.GetFile(chosen, cancelled, 2, names, kOpenFilter)) return rc;
        if (cancelled) return kErrCancelled;
        g_openSpec = chosen;
        spec = chosen;
        chosenInDialog = true;
    }
    CPointerBusy busy;
    if (!FileExists(spec)) {
        if (chosenInDialog) Tell(kStrFileMissing);
        return kErrFileNotFound;
    }
    if (long rc = AskSaveChanges()) return rc;
    MarkPebblesInShow(0, 0);

    const CFileState previous(*strip);
    strip->changed = 0;
    long rc = SequenceFile::SetShowFile(*strip, spec, 0, nullptr, nullptr);
    g_saveSpec = spec;
    if (rc != kNoErr || !ShowFileOpen()) {
        previous.Restore(*strip);
        return kErrFileNotFound;
    }
    CMemBlock image(CMemPool::Data());
    if (ReadWholeFile(*GetSavedFile(), image) != kNoErr) {
        Tell(kStrCannotRead);
        previous.Restore(*strip);
        return kErrMemory;
    }
    if (!ShowChecksumMatches(image.Data(), image.Size())) {
        Tell(kStrBadFile);
        previous.Restore(*strip);
        return kErrBadData;
    }
    // The whole stream is read before the show in the strip is touched, so a file that gives no slide
    // changes nothing.
    CStack stack;
    CShowSettings settings;
    CShowSlides read(CMemPool::Objects(), 0, 64, 1.0f);
    if (!read.IsValid() || (rc = PushShowImage(stack, image)) != kNoErr) {
        previous.Restore(*strip);
        return kErrMemory;
    }
    const long toldBefore = ShowStream::ToldCount();
    bool headerRead = false;
    const long damage = SequenceFile::ReadSequence(*strip, stack, -1, nullptr, settings, read, &headerRead);
    if (damage != kNoErr && (!headerRead || read.Count() == 0)) {
        // A version or a count the reader refused has been told; a record that cannot be read has not.
        if (damage != kErrMemory && ShowStream::ToldCount() == toldBefore) Tell(kStrDamagedSlide);
        DeleteShowSlides(read);
        previous.Restore(*strip);
        return damage;
    }
    strip->changed = 0;
    if ((rc = NewShow(0)) != kNoErr) {
        DeleteShowSlides(read);
        previous.Restore(*strip);
        return rc;
    }
    strip->changed = 0;
    rc = SequenceFile::ApplySequence(*strip, settings, read, -1);
    if (rc == kErrMemory || damage != kNoErr) {
        // The strip holds what could be read (or nothing): a show of its own, bound to no file, so a save
        // asks for a name and never writes it over the damaged file unasked.
        SequenceFile::ResetShowFile(*strip);
        strip->changed = 1;
        if (damage != kNoErr) Tell(kStrBadFile);
        if (rc == kErrMemory) return rc;
    }
    // A slide whose picture the user gave up is empty now: the show differs from its file.
    if (rc == kErrCancelled) strip->changed = 1;
    strip->BuildThumbs();
    if (CFilmstrip *big = GetFilmstrip()) big->UpdateCounters();
    RefreshPanelsAfterShowChange();
    return damage;
}

long SaveShow(uint8_t saveAs)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kErrMemory;
    MarkPebblesInShow(0, 0);
    const CFileSp previousSpec = strip->showFile;
    if (strip->untitled || saveAs) {
        if (long rc = ChooseSaveSpec(strip->standAlone)) return rc;
        if (SameFileSpec(g_saveSpec, strip->showFile)) saveAs = 0;
    } else {
        g_saveSpec = strip->showFile;
    }
    CPointerBusy busy;
    const bool standAlone = strip->standAlone != 0;
    const char *creator = standAlone ? kStandAloneCreator : kShowCreator;
    const char *type = standAlone ? kStandAloneType : kShowType;
    const CFileSp target = g_saveSpec;

    // The queue belongs to the file being replaced; other files keep theirs.
    const CFileState previous(*strip);
    std::vector<CFileSp> queued;
    if (GetSavedFile() && SameFileSpec(target, strip->showFile)) queued = previous.pending;
    CSaveRollback rollback(*strip, target);

    long rc = SequenceFile::SetShowFile(*strip, target, 1, creator, type);
    if (rc != kNoErr || !ShowFileOpen()) {
        Tell(kStrCannotWrite);
        rollback.Undo();
        long back = previous.Restore(*strip);
        return back != kNoErr ? back : kErrCancelled;
    }
    g_openSpec = target;

    CStack stack;
    rc = stack.IsValid() ? SequenceFile::SaveSequence(*strip, stack, saveAs, previousSpec) : kErrMemory;
    // A media copy that failed (a full disk, a write error) must not end the save without a word.
    if (rc != kNoErr && rc != kErrCancelled) Tell(kStrCannotWrite);
    if (rc == kNoErr) {
        CMemBlock image(CMemPool::Data());
        rc = MakeShowFileImage(stack, image);
        // The copies the new file names are on the disk before it replaces the old one.
        if (rc == kNoErr) rc = rollback.FlushAdded();
        if (rc == kNoErr) rc = RewriteFile(*GetSavedFile(), image, creator, type);
        if (rc != kNoErr) Tell(kStrCannotWrite);
    }
    if (rc != kNoErr) {
        // Nothing replaced the file on disk, so nothing it names is touched by undoing this save.
        CloseSavedFile();
        rollback.Undo();
        previous.Restore(*strip);
        strip->changed = 1;
        return rc;
    }
    // From here on the show is saved: the file on disk is the new one, whatever happens to reopening it.
    DeleteQueued(queued, *strip);
    strip->standAloneSaved = strip->standAlone;
    strip->changed = 0;
    SequenceFile::SetShowFile(*strip, target, 0, nullptr, nullptr);
    strip->showFile = target;
    strip->untitled = 0;
    return kNoErr;
}

const char *ShowFileName()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || !ShowFileOpen()) return AppString(kStrUntitledName);
    g_nameBuffer = LeafName(strip->showFile);
    return g_nameBuffer.c_str();
}

void RefreshFilmstrips()
{
    if (CFilmstrip *big = GetFilmstrip()) big->RedrawNow();
    if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->RedrawNow();
}

long NewCommand()
{
    if (OpenDialogMode() != 0) {
        KelvoBeep_();
        return kErrState;
    }
    return NewShow(1);
}

long OpenCommand()
{
    if (OpenDialogMode() != 0) {
        KelvoBeep_();
        return kErrState;
    }
    return OpenShow(nullptr);
}

long SaveCommand(uint8_t saveAs)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || strip->CountUsedSlides() == 0) {
        KelvoBeep_();
        return kErrNothing;
    }
    return SaveShow(saveAs);
}
