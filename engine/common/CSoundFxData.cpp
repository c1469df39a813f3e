/*
 * Converts a sound description to and from one fixed-size record on a byte stack. Write checks
 * both names, fills a zeroed local buffer and pushes it whole; Read pops the same buffer, unpacks
 * it field by field and passes the category through TranslateCategory. Both file specs go through
 * the PutSpec and GetSpec pair, so the two must agree on the layout.
 */
#include "engine/common/CSoundFxData.h"

#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"

#include <cstring>
#include <string_view>

namespace {

constexpr size_t kFileOffset = 24;
constexpr size_t kArchivedOffset = 544;

// Writes no NUL itself: the caller must hand over a zeroed record and a nameLength of at most
// kMaxName. The volume widens with its sign, so -1 is stored as FFFFFFFF.
void PutSpec(uint8_t *at, const CFilePath &spec, size_t nameLength)
{
    WriteBE32(at, uint32_t(int32_t(spec.volume)));
    WriteBE32(at + 4, uint32_t(spec.directory));
    std::memcpy(at + 8, spec.Text(), nameLength);
}

// A damaged record may hold no NUL at all: the name stops at the NUL or at the field's last character.
void GetSpec(const uint8_t *at, CFilePath *spec)
{
    const char *name = reinterpret_cast<const char *>(at + 8);
    const size_t length = strnlen(name, CSoundFxData::kMaxName);
    // Only the low 16 bits of the volume word count, which brings FFFFFFFF back as -1.
    spec->Set(std::string_view(name, length), int16_t(ReadBE32(at) & 0xFFFFu), int32_t(ReadBE32(at + 4)));
}

} // namespace

CSoundFxData::CSoundFxData(int32_t category_, const char *path, int16_t volume, int32_t directory)
    : category(category_)
{
    file.Set(path ? path : "", volume, directory);
    archivedFile.Set("", 0, 0);
    valid = 1;
}

int32_t CSoundFxData::TranslateCategory(uint32_t flags, int32_t category)
{
    // Without kCurrentFormat, 5 and 6 become 8 while a CD's 7 stays. With it, 5 and 6 pass
    // unchanged unless kArchived is set.
    if (!(flags & kCurrentFormat) &&
        (category == kCategoryNone || category == kCategorySoundFolder5 || category == kCategoryMedia))
        category = kCategoryMedia;
    if ((flags & kArchived) && category != kCategoryMedia) category = kCategoryMedia;
    // Below 0 stays: whoever looks a category's folder up must refuse it.
    if (category > kCategoryMedia) category = kCategoryMedia;
    return category;
}

long CSoundFxData::Write(CStack &stack) const
{
    const size_t fileLength = std::strlen(file.Text());
    const size_t archivedLength = std::strlen(archivedFile.Text());
    // Checked before the copies, since a longer file name would run into the archived spec at 544.
    if (fileLength > kMaxName || archivedLength > kMaxName) return err_ = kErrBadData;

    uint8_t record[kRecordSize] = {};
    WriteBE32(record + 0, flags);
    WriteBE32(record + 4, uint32_t(category));
    WriteBE32(record + 8, uint32_t(cdTrack));
    WriteBE32(record + 12, uint32_t(cdLevel));
    WriteBE32(record + 16, uint32_t(waveLevel));
    WriteBE32(record + 20, uint32_t(masterLevel));
    PutSpec(record + kFileOffset, file, fileLength);
    PutSpec(record + kArchivedOffset, archivedFile, archivedLength);
    return err_ = stack.Push(record, sizeof record);
}

long CSoundFxData::Read(CStack &stack)
{
    uint8_t record[kRecordSize];
    long err = stack.Pop(record, sizeof record);
    if (err != kNoErr) return err;

    flags = ReadBE32(record + 0);
    category = int32_t(ReadBE32(record + 4));
    cdTrack = int32_t(ReadBE32(record + 8));
    cdLevel = int32_t(ReadBE32(record + 12));
    waveLevel = int32_t(ReadBE32(record + 16));
    masterLevel = int32_t(ReadBE32(record + 20));
    GetSpec(record + kFileOffset, &file);
    GetSpec(record + kArchivedOffset, &archivedFile);
    category = TranslateCategory(flags, category);
    return kNoErr;
}
