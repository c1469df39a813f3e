/*
 * Moves a show between the filmstrip and its stream, and keeps track of the file the show belongs
 * to. InsertShowFile checks a whole file image and passes it to LoadSequence, where ReadSequence
 * pops settings and slides into a separate list and ApplySequence then puts them into the strip's
 * table. An index of -1 means the show itself is being loaded, settings included; 0 or more adds
 * slides to the current show and marks it changed. The remaining functions set or reset the show
 * file, name temporary pages and find missing sounds.
 */
#include "shell/SequenceFile.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CPixwell_Utilities_File.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CAskTablet.h"
#include "shell/CGetPutFile.h"
#include "shell/DocumentCommands.h"
#include "shell/FileSpecHelpers.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace SequenceFile {

CShowSettings SettingsOf(const CNanoFilmstrip &strip)
{
    CShowSettings s;
    s.standAlone = strip.standAlone;
    s.delay = strip.delay;
    s.clickToAdvance = strip.clickToAdvance;
    s.loop = strip.loop;
    s.pageCounter = strip.pageCounter;
    return s;
}

// The flags keep only their low byte. The page counter is not copied, because ReadSequence has
// already raised the strip's own.
void TakeSettings(CNanoFilmstrip &strip, const CShowSettings &s)
{
    strip.clickToAdvance = uint8_t(s.clickToAdvance & 0xFF);
    strip.loop = uint8_t(s.loop & 0xFF);
    strip.standAlone = uint8_t(s.standAlone & 0xFF);
    strip.standAloneSaved = strip.standAlone;
    strip.delay = s.delay;
    strip.settingsKnown = 1;
}

long SaveSequence(CNanoFilmstrip &strip, CStack &stack, uint8_t saveAs, const CFileSp &previous)
{
    if (!strip.Slides()) return kErrMemory;
    return PushShowStream(stack, *strip.Slides(), SettingsOf(strip), saveAs, &previous);
}

// A memory error is passed on as it is; every other failure becomes kErrBadData. headerRead tells
// the caller whether the settings were read when the slides fail, and slides popped before a
// failure stay in the list.
long ReadSequence(CNanoFilmstrip &strip, CStack &stack, long index, const CFileSp *spec, CShowSettings &settings,
                  CShowSlides &read, bool *headerRead)
{
    if (headerRead) *headerRead = false;
    long rc = PopShowHeader(stack, settings);
    if (rc != kNoErr) return rc == kErrMemory ? rc : kErrBadData;
    if (headerRead) *headerRead = true;
    // Page files made from now on must not take a number the show already uses.
    strip.pageCounter = std::max(strip.pageCounter, settings.pageCounter);
    rc = PopSlides(stack, read, index, spec);
    if (rc != kNoErr) return rc == kErrMemory ? rc : kErrBadData;
    return kNoErr;
}

long ApplySequence(CNanoFilmstrip &strip, const CShowSettings &settings, CShowSlides &read, long index)
{
    CSlideTable *table = strip.Slides();
    // Room is reserved before the first insertion, so a lack of memory cannot leave half the
    // slides in the table. The slides read are then deleted here, as nothing else has taken them.
    if (!table || !table->Reserve(read.Count())) {
        DeleteShowSlides(read);
        return kErrMemory;
    }
    // Clamped to the table: with 5 slides, index 9 appends at 5, and -1 becomes 0.
    size_t at = index < 0 ? 0 : std::min(size_t(index), table->Count());
    for (size_t i = 0; i < read.Count(); ++i) table->Insert(at + i, read[i]);
    // The slides now belong to the table, so the list must let go of them without deleting them.
    read.Clear();
    if (index == -1) {
        TakeSettings(strip, settings);
        strip.changed = 0;
        strip.untitled = 0;
    } else {
        strip.changed = 1;
    }
    long verified = VerifySlideFiles(*table);
    strip.RedrawNow();
    if (CFilmstrip *big = GetFilmstrip(); big && big->IsValid()) big->RedrawNow();
    return verified;
}

long LoadSequence(CNanoFilmstrip &strip, CStack &stack, long index, const CFileSp *spec)
{
    CShowSettings settings;
    CShowSlides read(CMemPool::Objects(), 0, 64, 1.0f);
    if (!read.IsValid()) return kErrMemory;
    long rc = ReadSequence(strip, stack, index, spec, settings, read);
    // Gives up only when no slide at all was read. A failed load of a whole show then falls back
    // to the untitled file, while a failed insertion leaves the show's file as it was.
    if (rc != kNoErr && read.Count() == 0) {
        if (index == -1) ResetShowFile(strip);
        return rc;
    }
    // The slides read before a damaged record stay, as every record read does.
    const long applied = ApplySequence(strip, settings, read, index);
    // The read error takes precedence, so damage is reported even though the slides before it were
    // added.
    return rc != kNoErr ? rc : applied;
}

long InsertShowFile(CNanoFilmstrip &strip, const CFileSp &spec, long index)
{
    if (!FileExists(spec)) return kErrFileNotFound;
    CMemBlock image(CMemPool::Data());
    {
        CSavedFile file(spec, CFile::kRead);
        if (!file.IsOpen()) {
            ShowStream::Tell(ShowStream::kStrNotOpened);
            return kErrFileNotFound;
        }
        long rc = ReadWholeFile(file, image);
        file.Close();
        if (rc != kNoErr) {
            ShowStream::Tell(ShowStream::kStrBadFile);
            return kErrMemory;
        }
    }
    // Tested before anything is unpacked, so a file that fails leaves the strip unchanged.
    if (!ShowChecksumMatches(image.Data(), image.Size())) {
        ShowStream::Tell(ShowStream::kStrBadFile);
        return kErrBadData;
    }
    CStack stack;
    if (long rc = PushShowImage(stack, image)) return rc;
    // A negative index becomes 0, since -1 would make LoadSequence treat this as loading the show
    // and take over the file's settings.
    return LoadSequence(strip, stack, index < 0 ? 0 : index, &spec);
}

long SetShowFile(CNanoFilmstrip &strip, const CFileSp &spec, uint8_t create, const char *creator, const char *type)
{
    // The file of the previous show is closed before another is opened. The untitled mark goes
    // only once the opening has succeeded.
    CloseSavedFile();
    strip.showFile = spec;
    long rc = create ? OpenSavedFile(spec, creator, type) : OpenSavedFileSpec(spec);
    if (rc != kNoErr) return rc;
    CPixwell_Utilities_File::AddFolderToListOfFavoriteFolders(spec);
    strip.untitled = 0;
    return kNoErr;
}

void ResetShowFile(CNanoFilmstrip &strip)
{
    CloseSavedFile();
    CFileSp untitled;
    CPlatform::ResolveApplRelative(AppStringCopy(28, "Untitled.shw").c_str(), untitled);
    strip.showFile = untitled;
    // The dialogs start where the user works (the last folder, else home), never in the program's folder.
    CFileSp save, open;
    save.Set(CGetPutFile::StartFolder(true) + "/" + AppStringCopy(28, "Untitled.shw"));
    open.Set(CGetPutFile::StartFolder(false) + "/" + AppStringCopy(30, ""));
    DocumentCommands::SaveSpec() = save;
    DocumentCommands::OpenSpec() = open;
    strip.untitled = 1;
}

long MakeTempPageSpec(CNanoFilmstrip &strip, CFileSp &spec)
{
    if (long rc = CFile::MakeTemporarySpec(spec)) return rc;
    // Each call uses up a number: with the prefix "page" and a counter of 7 the leaf is page7.shp
    // and the next page gets 8. Only the leaf changes; the folder comes from the temporary spec.
    const int32_t number = strip.pageCounter++;
    char leaf[CFileSp::kPathBytes];
    std::snprintf(leaf, sizeof leaf, "%s%d.shp", AppStringCopy(kStrTempPagePrefix, "page").c_str(), int(number));
    return SetLeafName(spec, leaf);
}

long LocateSoundFile(CNanoFilmstrip &strip, CFileSp &spec, uint8_t ask)
{
    if (CDynTable<CFileSp> *folders = strip.rememberedFolders) {
        for (size_t i = 0; i < folders->Count(); ++i) {
            // Puts the missing file's own name into each remembered folder, in order; the first
            // one that exists wins.
            CFileSp candidate = (*folders)[i];
            if (ReplaceLeafName(candidate, spec) == kNoErr && FileExists(candidate)) {
                spec = candidate;
                return kNoErr;
            }
        }
    }
    // Without permission to ask, the search ends here and the spec is unchanged.
    if (!ask) return kErrFileNotFound;
    // The dialog never changes the working folder, so there is nothing to go back to on any path.
    char text[CFileSp::kPathBytes + 128];
    std::snprintf(text, sizeof text, "The file \"%s\" cannot be found.  Please locate it in the next dialog.",
                  LeafName(spec).c_str());
    TellOnAskTablet(text);
    CGetPutFile dialog;
    if (!dialog.IsValid()) return kErrMemory;
    char typeName[9] = {};
    CGetPutFile::MakeTypeName(typeName, "WAVE", "wav");
    const char *names[] = {typeName};
    CFileSp chosen = spec;
    uint8_t cancelled = 0;
    // Pairs of label and pattern, each ended by a zero; the literal's own final zero supplies the
    // second one that closes the list.
    static const char kFilter[] = "Sound Files (*.WAV)\0*.wav\0";
    if (long rc = dialog.GetFile(chosen, cancelled, 1, names, kFilter)) return rc;
    if (cancelled) return kErrCancelled;
    if (!FileExists(chosen)) return kErrFileNotFound;
    CFileSp folder;
    FolderOfSpec(folder, chosen);
    // Remembered so that further sounds missing from the same place are found without another
    // question.
    if (strip.rememberedFolders) strip.rememberedFolders->Append(folder);
    spec = chosen;
    return kNoErr;
}

} // namespace SequenceFile
