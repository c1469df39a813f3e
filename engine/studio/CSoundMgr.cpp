/*
 * Plays wave files and CD tracks, fades them out and lists sounds as cells for the dialogs.
 * CreateSoundMgr opens the resource file, reads the folder names from it and makes the one manager
 * that GetSoundMgr returns; DestroySoundMgr takes both down again. Wave and CD lists share one
 * cell table, so making either list discards the other. The found-file table beside it belongs to
 * the wave list and is emptied whenever a new list is made.
 */
#include "engine/studio/CSoundMgr.h"

#include "engine/common/CCDController.h"
#include "engine/studio/CFileSearch.h"
#include "engine/common/CMixer.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CSoundFxData.h"
#include "engine/common/SoundFades.h"
#include "engine/studio/CTabCell.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "os/CFolderWalk.h"
#include "os/CWavePlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

CSoundMgr *soundMgr = nullptr;
CResourceEnv *soundEnv = nullptr;

constexpr const char *kResourceFolder = "ornaos\\data\\";
constexpr const char *kResourceFile = "soundmgr.dat";
constexpr const char *kFolderSet = "win sound folders";
constexpr long kMaxCandidate = 512;
// Slot 6 is the media folder's, so the string set gives at most slots 0 .. 5.
constexpr int32_t kNamedFolders = 6;

// The base name of a path as _splitpath gives it: no folder, nothing from the leaf's last dot on.
std::string BaseName(const char *path)
{
    // Only the last dot of the leaf counts: "rain.soft.wav" gives "rain.soft", and ".wav" gives an
    // empty name.
    std::string leaf = CFileSp::LeafOf(path);
    size_t dot = leaf.rfind('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

} // namespace

CSoundMgr::CSoundMgr() : folders_(nullptr, 0, 32, 1.0f)
{
    CSpoolSys *env = CAppl::SpoolEnv();
    foundFiles_ = new (std::nothrow) CSpoolDynTable<CFileSp>(env, 8, 8, 1.0f, nullptr, 0x3fffffff,
                                                              CSpoolDynTable<CFileSp>::StandardStorageP);
    cd_ = new (std::nothrow) CCDController;
    mixer_ = new (std::nothrow) CMixer;
    cells_ = new (std::nothrow) CSpoolDynTable<CTabCell *>(env, 16, 16, 1.0f, nullptr, 0x3fffffff, TabCellTableStorage);
    // The mixer's own validity is not asked here, which is why the destructor tests it before it
    // fades.
    if (cells_ && cells_->IsValid() && foundFiles_ && foundFiles_->IsValid() && cd_ && mixer_) valid = 1;
}

CSoundMgr::~CSoundMgr()
{
    if (valid && cd_ && cd_->IsOpen() && mixer_ && mixer_->IsValid()) {
        // A CD for which WasPlaying answers true is left as it is.
        if (!cd_->WasPlaying() && cd_->IsPlaying()) FadeOutCD(2.0f);
        FadeOutWave(2.0f);
    } else {
        // No exit fade, but our wave must not outlive the manager that started it.
        StopWave();
    }
    // The fades above work through cd_ and mixer_, so these may go only now. ClearCells has to run
    // before cells_ is deleted, because the table holds bare pointers to the cells.
    delete cd_;
    delete mixer_;
    delete foundFiles_;
    ClearCells();
    delete cells_;
    delete folderNames_;
}

long CSoundMgr::SetFolders(CIxText *names, long)
{
    // Passing the set already held just rebuilds the folder table; without this test the set would
    // be deleted and then read.
    if (names != folderNames_) {
        delete folderNames_;
        folderNames_ = names;
    }
    // This drops the media folder in slot 6 as well, so it has to be stored again after a rebuild.
    folders_.Clear();
    if (!folderNames_) return kErrMemory;
    CHolder hold(folderNames_);
    if (!hold) return kErrMemory;
    for (int32_t i = 0; i < folderNames_->Count() && i < kNamedFolders; ++i) {
        CFileSp spec;
        // An entry that does not resolve keeps its slot (empty), so slots stay matched to categories.
        CPlatform::ResolveApplRelative(folderNames_->Text(i), spec);
        if (!folders_.Append(spec)) return kErrMemory;
    }
    return kNoErr;
}

void CSoundMgr::ClearCells()
{
    if (!cells_) return;
    CHolder hold(cells_);
    if (!hold) return;
    // The cells belong to this table, and removing the entries alone would leak them.
    for (size_t i = 0; i < cells_->Count(); ++i) delete (*cells_)[i];
    cells_->RemoveRange(0, cells_->Count());
    cells_->Resize(sizeof(CTabCell *), 0, 0, 1);
}

void CSoundMgr::EmptyFoundFiles()
{
    if (!foundFiles_) return;
    CHolder hold(foundFiles_);
    if (!hold) return;
    foundFiles_->RemoveRange(0, foundFiles_->Count());
    foundFiles_->Resize(sizeof(CFileSp), 0, 0, 1);
}

long CSoundMgr::MakeWaveCells(long n)
{
    // Only slots that hold a folder: a missing slot 6 must not list another folder.
    if (n < 0 || n >= long(kFolderSlots) || size_t(n) >= folders_.Count() || folders_[size_t(n)].IsEmpty())
        return kErrMemory;
    if (!cells_ || !foundFiles_) return kErrMemory;
    // Both tables are emptied together, because each wave cell's index is a position in
    // foundFiles_ and would otherwise point into an older list.
    ClearCells();
    EmptyFoundFiles();
    CFileSearch search(foundFiles_, ".wav");
    if (!search.IsValid()) return kErrMemory;
    long rc = search.Search(folders_[size_t(n)], nullptr);
    if (rc != kNoErr) {
        // From here on the destructor skips its fades and only stops the wave.
        valid = 0;
        return rc;
    }
    CHolder holdFiles(foundFiles_), holdCells(cells_);
    if (!holdFiles || !holdCells) return kErrMemory;
    for (size_t i = 0; i < foundFiles_->Count(); ++i) {
        // The index kept in the cell is what GetFile needs to give back the cell's file.
        CTabCell *cell = new (std::nothrow) CTabCell(BaseName((*foundFiles_)[i].path).c_str(), int32_t(i));
        if (!cell || !cells_->Append(cell)) {
            // Only the cell that did not get into the table is deleted here; those appended before
            // it stay until the next ClearCells.
            delete cell;
            return kErrMemory;
        }
    }
    return kNoErr;
}

long CSoundMgr::MakeCDTrackCells()
{
    if (!cells_) return kErrMemory;
    ClearCells();
    EmptyFoundFiles();
    CHolder hold(cells_);
    if (!hold) return kErrMemory;
    // Tracks count from 1 and each cell gets index 0, so a track's number is its cell's position
    // plus 1. Without a CD controller the list stays empty and the call still succeeds.
    for (long i = 1; cd_ && i <= cd_->TrackCount(); ++i) {
        char text[CTabCell::kTextBytes];
        std::snprintf(text, sizeof text, "Track %02ld", i);
        CTabCell *cell = new (std::nothrow) CTabCell(text, 0, 0);
        if (!cell || !cells_->Append(cell)) {
            delete cell;
            return kErrMemory;
        }
    }
    return kNoErr;
}

long CSoundMgr::FileCount() const
{
    if (!foundFiles_) return 0;
    CHolder hold(foundFiles_);
    return hold ? long(foundFiles_->Count()) : 0;
}

long CSoundMgr::GetFile(long n, CFileSp *out) const
{
    if (!foundFiles_) return kErrMemory;
    CHolder hold(foundFiles_);
    if (!hold || n < 0 || size_t(n) >= foundFiles_->Count()) return kErrMemory;
    const CFileSp &found = (*foundFiles_)[size_t(n)];
    out->Set(found.path, found.volume, found.directory);
    return kNoErr;
}

long CSoundMgr::FindCell(const CFileSp &spec) const
{
    if (!cells_) return kErrMemory;
    CHolder hold(cells_);
    if (!hold) return kErrMemory;
    std::string base = BaseName(spec.path);
    for (size_t i = 0; i < cells_->Count(); ++i)
        if (std::strcmp((*cells_)[i]->name, base.c_str()) == 0) return long(i);
    return -1;
}

CFileSp CSoundMgr::CurrentFile(const CSoundFxData &sound)
{
    // A sound that is not archived uses its own file. An archived one is resolved through the open
    // show, or taken as stored when no show is open. A failed resolve gives an empty spec, which
    // Play passes on as an empty path.
    if (!(sound.flags & CSoundFxData::kArchived)) return sound.file;
    CSavedFile *show = GetSavedFile();
    if (!show) return sound.archivedFile;
    CFileSp found;
    if (show->ResolveReference(found, sound.archivedFile) != kNoErr) return CFileSp();
    return found;
}

long CSoundMgr::Play(const CSoundFxData &sound, uint8_t fadePrevious)
{
    // The fade needs both the sound's flag and the caller's consent. It blocks for its second, so
    // the old sound has stopped before the new one starts.
    if ((sound.flags & CSoundFxData::kFadePrevious) && fadePrevious) FadeOutAll(1.0f);
    // The CD is tested first, so a sound with both the CD and the wave flag plays its track and
    // never reaches the wave part.
    if (sound.flags & CSoundFxData::kCDTrack) {
        if (!cd_ || !cd_->IsAudioTrack(sound.cdTrack)) return kErrNothing;
        if (sound.flags & CSoundFxData::kContinue)
            cd_->PlayFrom(sound.cdTrack);
        else
            cd_->PlayTrack(sound.cdTrack);
        return kNoErr;
    }
    if (sound.flags & CSoundFxData::kWaveFile) {
        CFileSp spec = CurrentFile(sound);
        CWavePlayer::Options options;
        options.loop = (sound.flags & CSoundFxData::kLoop) != 0;
        // A continuing wave is not cut short: the new one then fails while it plays.
        options.noStop = waveContinuing_ != 0;
        bool played = CWavePlayer::Instance().Play(spec.IsEmpty() ? std::string() : spec.PosixPath(), options) == kNoErr;
        // The state changes only when the new wave has started; a refused wave leaves the
        // continuing one protected against the next Play too.
        if (played) waveContinuing_ = (sound.flags & CSoundFxData::kContinue) ? 1 : 0;
    }
    return kNoErr;
}

long CSoundMgr::PlayForMovie(const CSoundFxData &, void *) { return kNoErr; }

long CSoundMgr::FadeSteps(float seconds) { return SoundFades::Steps(seconds); }

void CSoundMgr::StopCD()
{
    if (cd_) cd_->Stop();
}

void CSoundMgr::StopWave() { CWavePlayer::Instance().Stop(); }

long CSoundMgr::FadeOutCD(float seconds)
{
    // The stop is handed in as a callback because it has to happen while the line is still
    // lowered. Stopping after the line is back at its old level would let the CD be heard again.
    SoundFades::FadeOne(mixer_, true, [this] { StopCD(); }, seconds);
    return kNoErr;
}

long CSoundMgr::FadeOutWave(float seconds)
{
    SoundFades::FadeOne(mixer_, false, [this] { StopWave(); }, seconds);
    return kNoErr;
}

long CSoundMgr::FadeOutAll(float seconds)
{
    SoundFades::FadeBoth(mixer_, [this] { StopCD(); }, [this] { StopWave(); }, seconds);
    return kNoErr;
}

// sound.file is replaced only at the very end, so each failing return leaves the sound as it was.
long CSoundMgr::RelocateFile(CSoundFxData &sound)
{
    // A category read from a record may be negative; only 0 .. 4 have a folder of their own.
    if (sound.category < 0 || sound.category > 4) return kErrNothing;
    CFileSp current = sound.file;
    if (sound.flags & CSoundFxData::kArchived) {
        current = sound.archivedFile;
        // What the show cannot resolve is still looked for by the archived name.
        if (CSavedFile *show = GetSavedFile()) {
            CFileSp found;
            if (show->ResolveReference(found, sound.archivedFile) == kNoErr) current = found;
        }
    }
    std::string leaf = CFileSp::LeafOf(current.path);
    if (!folderNames_) return kErrMemory;
    CHolder hold(folderNames_);
    if (!hold) return kErrMemory;
    std::string folder = folderNames_->Text(sound.category);
    // Folder and leaf may have 511 characters together, so the candidate with its backslash has at
    // most 512.
    if (folder.size() + leaf.size() >= size_t(kMaxCandidate)) return kErrMemory;
    if (leaf.empty()) return kErrFileNotFound;
    std::string candidate = folder + "\\" + leaf;
    CFileSp found;
    FileFacts facts;
    // The tests depend on their order: found is set by the first, and facts by the second before
    // its attributes are read. A folder with the sound's name counts as not found.
    if (CPlatform::ResolveApplRelative(candidate.c_str(), found) != kNoErr ||
        CFolderWalk::Facts(found.PosixPath(), facts) != kNoErr || (facts.attributes & kAttrFolder))
        return kErrFileNotFound;
    sound.file = found;
    return kNoErr;
}

long CreateSoundMgr()
{
    std::string path;
    std::string text = std::string(kResourceFolder) + kResourceFile;
    if (CPlatform::ResolveApplRelative(text.c_str(), path) == kNoErr)
        soundEnv = new (std::nothrow) CResourceEnv(path, 1, CResourceEnv::DefFormat, CResourceEnv::DefCreator,
                                                   CResourceEnv::DefType, nullptr, 0, 1,
                                                   reinterpret_cast<void *>(&CSpoolSys::MRCFProc), 1073741823);
    // Each failure below ends here, so no resource file stays open without a manager. A null names
    // is fine to delete.
    auto fail = [](CIxText *names) {
        delete names;
        delete soundEnv;
        soundEnv = nullptr;
        return long(kErrMemory);
    };
    if (!soundEnv || !soundEnv->IsValid()) return fail(nullptr);
    CIxText *names = new (std::nothrow) CIxText(soundEnv, kFolderSet, -1);
    if (!names || !names->IsValid()) return fail(names);
    CSoundMgr *manager = new (std::nothrow) CSoundMgr;
    if (!manager || !manager->IsValid()) {
        // The manager has not been given names yet, so deleting it leaves them for fail to free.
        delete manager;
        return fail(names);
    }
    soundMgr = manager;
    // From this call on the manager owns names and deletes them in its destructor.
    soundMgr->SetFolders(names, 0);
    return kNoErr;
}

long DestroySoundMgr()
{
    // The manager goes first because it owns the string set that was made from soundEnv.
    delete soundMgr;
    soundMgr = nullptr;
    delete soundEnv;
    soundEnv = nullptr;
    return kNoErr;
}

CSoundMgr *GetSoundMgr() { return soundMgr; }

CResourceEnv *GetSoundResourceEnv() { return soundEnv; }

long FileLeafName(const CFileSp &spec, char *out, size_t outSize)
{
    if (!out || outSize == 0) return kNoErr;
    std::string leaf = CFileSp::LeafOf(spec.path);
    // One byte is kept for the closing NUL: with outSize 8, "thunder.wav" becomes "thunder".
    size_t length = std::min(leaf.size(), outSize - 1);
    std::memcpy(out, leaf.data(), length);
    out[length] = 0;
    return kNoErr;
}
