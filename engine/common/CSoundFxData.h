// The sound of a slide or page: a wave file or a CD track, how it plays, where it comes from, its levels.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFilePath.h"

#include <cstddef>
#include <cstdint>

class CStack;

class CSoundFxData : public CBaseObject {
public:
    enum : uint32_t {
        kLoop = 0x01,
        kContinue = 0x02,       // plays on after its page
        kCDTrack = 0x04,
        kWaveFile = 0x08,
        kFadePrevious = 0x10,
        kArchived = 0x20,       // the wave to use is archivedFile, in the open show's media folder
        kSoundSet = 0x40,       // the slide or page has a sound at all
        kCurrentFormat = 0x100,
    };
    enum : int32_t {
        kCategoryNone = 5,
        kCategorySoundFolder5 = 6,
        kCategoryCD = 7,
        kCategoryMedia = 8,
    };
    static constexpr int32_t kDefaultLevel = 127;

    // The stored record, pushed as one piece, big-endian words, zero wherever nothing is written:
    //   0 flags, 4 category, 8 cdTrack, 12 cdLevel, 16 waveLevel, 20 masterLevel,
    //   24 file volume (sign-extended), 28 file directory, 32 file name (512 bytes, NUL-terminated),
    //   544 archived volume, 548 archived directory, 552 archived name (512 bytes).
    static constexpr size_t kRecordSize = 1064;
    static constexpr size_t kNameField = 512;
    // Longest name a record holds (its field less the NUL); a reader never takes more, so a writer
    // refuses more.
    static constexpr size_t kMaxName = kNameField - 1;

    // Callers making an empty sound pass category 5 and a null path.
    CSoundFxData(int32_t category = kCategoryNone, const char *path = nullptr, int16_t volume = 0,
                 int32_t directory = 0);
    ~CSoundFxData() override = default;
    CSoundFxData(const CSoundFxData &) = default;
    CSoundFxData &operator=(const CSoundFxData &) = default;

    // Pushes the 1064-byte record; the code is also left in err_. 2 when a name is longer than a record
    // can give back, and nothing is pushed.
    long Write(CStack &stack) const;
    // Pops the record and translates the category; a failed pop changes nothing. Names are read up to
    // their NUL and never beyond kMaxName characters.
    long Read(CStack &stack);

    long SetFile(const CFileSp &spec)
    {
        file = spec;
        return kNoErr;
    }
    long SetArchivedFile(const CFileSp &spec)
    {
        archivedFile = spec;
        flags |= kArchived;
        return kNoErr;
    }

    // The wave file to play. show is the open show file or null; an archived sound is found through it,
    // and the file spec is empty when it is found nowhere.
    template <class ShowFile>
    void GetFile(CFileSp *out, ShowFile *show) const;

    // After a show was opened: an archived sound becomes a plain one naming the file found again (or its
    // archived spec when that fails). 0; -43 for a show file that is not valid.
    template <class ShowFile>
    long ResolveArchivedFile(ShowFile *show);

    // Held by their size: a show keeps one sound record for every slide and page.
    CFilePath file;
    CFilePath archivedFile;
    uint32_t flags = kCurrentFormat;
    int32_t category = kCategoryNone;
    int32_t cdTrack = 0;
    int32_t cdLevel = kDefaultLevel;
    int32_t waveLevel = kDefaultLevel;
    int32_t masterLevel = kDefaultLevel;

    // The category a read record ends up with.
    static int32_t TranslateCategory(uint32_t flags, int32_t category);
};

template <class ShowFile>
void CSoundFxData::GetFile(CFileSp *out, ShowFile *show) const
{
    if (!(flags & kArchived)) {
        *out = file;
    } else if (!show) {
        *out = archivedFile;
    } else {
        CFileSp found;
        if (show->ResolveReference(found, archivedFile) == kNoErr)
            *out = found;
        else
            *out = CFileSp();
    }
}

template <class ShowFile>
long CSoundFxData::ResolveArchivedFile(ShowFile *show)
{
    if (!(flags & kArchived)) return kNoErr;
    if (!show || !show->IsValid()) return kErrFileNotFound;
    CFileSp found;
    if (show->ResolveReference(found, archivedFile) == kNoErr)
        file = found;
    else
        file = archivedFile;
    flags &= ~uint32_t(kArchived);
    return kNoErr;
}
