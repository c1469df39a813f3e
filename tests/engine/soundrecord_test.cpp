/*
 * Pins down the stored form of a sound effect record and the rules applied when it is read back.
 * CSoundFxData writes itself to a CStack, whose bytes are compared with a Record laid out by hand;
 * in the other direction RawRecord and ReadRaw feed in hand-made bytes, earlier formats and
 * damaged values included. FakeShow takes the place of the open show file, so the tests of
 * archived sounds decide what a lookup finds.
 */
#include "engine/common/CSoundFxData.h"
#include "engine/common/CStack.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Record = std::array<uint8_t, CSoundFxData::kRecordSize>;

// Stores the high byte first, so 0x149 becomes 00 00 01 49; the caller keeps at + 3 inside the
// record.
void PutBE(Record &r, size_t at, uint32_t v)
{
    r[at] = uint8_t(v >> 24);
    r[at + 1] = uint8_t(v >> 16);
    r[at + 2] = uint8_t(v >> 8);
    r[at + 3] = uint8_t(v);
}

// A record laid out by hand, as another writer would have stored it.
Record RawRecord(uint32_t flags, int32_t category, const std::string &name = "a.wav")
{
    Record r{};
    PutBE(r, 0, flags);
    PutBE(r, 4, uint32_t(category));
    PutBE(r, 12, 127);
    PutBE(r, 16, 127);
    PutBE(r, 20, 127);
    // At most the 512 bytes of the name field are copied. A 512-character name fills it with no
    // NUL, while a shorter one ends in the zeros of the cleared record.
    std::memcpy(&r[32], name.data(), std::min(name.size(), size_t(512)));
    return r;
}

CSoundFxData ReadRaw(const Record &r, long *err = nullptr)
{
    CStack stack;
    stack.Push(r.data(), r.size());
    CSoundFxData sound;
    long e = sound.Read(stack);
    if (err) *err = e;
    return sound;
}

// Stands for the open show file: finds only what it was told exists.
struct FakeShow {
    bool valid = true;
    std::string found;  // resolved path, empty for "found nowhere"
    bool IsValid() const { return valid; }
    // When nothing is found the reference is copied into spec along with -43. That lets the tests
    // tell a caller that clears the result, as GetFile does, from one that keeps it, as
    // ResolveArchivedFile does.
    long ResolveReference(CFileSp &spec, const CFileSp &reference) const
    {
        if (found.empty()) {
            spec = reference;
            return -43;
        }
        spec.Set(found);
        return 0;
    }
};

} // namespace

TEST(SoundRecord, GoldenLayoutAndByteForByteRoundTrip)
{
    CSoundFxData sound(3, "C:\\Sounds\\bell.wav", -1, 0x01020304);
    sound.flags |= CSoundFxData::kLoop | CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
    sound.cdTrack = 9;
    sound.cdLevel = 10;
    sound.waveLevel = 200;
    sound.masterLevel = 255;
    CFileSp archived;
    archived.Set("bell.wav", 2, 7);
    // Set directly and not through SetArchivedFile, which would mark the record as archived and
    // make category 3 read back as 8.
    sound.archivedFile = archived;

    CStack stack;
    ASSERT_EQ(sound.Write(stack), kNoErr);
    ASSERT_EQ(stack.Size(), 1064u);

    // Six numbers, volume and directory fill 32 bytes, then come 512 for the name; the archived
    // file repeats volume, directory and name from 544, and 552 + 512 gives 1064. Bytes not set
    // here are expected to be zero.
    Record expected{};
    // 0x149 is the 0x100 a new record already carries plus the three flags added above.
    PutBE(expected, 0, 0x149);
    PutBE(expected, 4, 3);
    PutBE(expected, 8, 9);
    PutBE(expected, 12, 10);
    PutBE(expected, 16, 200);
    PutBE(expected, 20, 255);
    PutBE(expected, 24, 0xFFFFFFFFu);  // volume -1, sign-extended
    PutBE(expected, 28, 0x01020304u);
    std::memcpy(&expected[32], "C:\\Sounds\\bell.wav", 18);
    PutBE(expected, 544, 2);
    PutBE(expected, 548, 7);
    std::memcpy(&expected[552], "bell.wav", 8);
    EXPECT_EQ(std::memcmp(stack.Image(), expected.data(), expected.size()), 0);

    CSoundFxData back;
    ASSERT_EQ(back.Read(stack), kNoErr);
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_EQ(back.flags, 0x149u);
    EXPECT_EQ(back.category, 3);
    EXPECT_EQ(back.cdTrack, 9);
    EXPECT_EQ(back.cdLevel, 10);
    EXPECT_EQ(back.waveLevel, 200);
    EXPECT_EQ(back.masterLevel, 255);
    EXPECT_EQ(back.file.volume, -1);
    EXPECT_EQ(back.file.directory, 0x01020304);
    EXPECT_STREQ(back.file.Text(), "C:\\Sounds\\bell.wav");
    EXPECT_EQ(back.archivedFile, archived);

    CStack again;
    ASSERT_EQ(back.Write(again), kNoErr);
    EXPECT_EQ(std::memcmp(again.Image(), expected.data(), expected.size()), 0);
}

TEST(SoundRecord, NewRecordDefaultsReadBack)
{
    CSoundFxData sound(5, nullptr, 0, 0);
    EXPECT_TRUE(sound.IsValid());
    CStack stack;
    ASSERT_EQ(sound.Write(stack), kNoErr);
    CSoundFxData back(0, "other.wav");
    ASSERT_EQ(back.Read(stack), kNoErr);
    EXPECT_EQ(back.flags, 0x100u);
    EXPECT_EQ(back.category, 5);
    EXPECT_EQ(back.cdTrack, 0);
    EXPECT_EQ(back.cdLevel, 127);
    EXPECT_EQ(back.waveLevel, 127);
    EXPECT_EQ(back.masterLevel, 127);
    EXPECT_TRUE(back.file.IsEmpty());
    EXPECT_TRUE(back.archivedFile.IsEmpty());
}

TEST(SoundRecord, CategoryTranslationOnRead)
{
    struct Case {
        uint32_t flags;
        int32_t stored;
        int32_t read;
    } cases[] = {
        // Earlier format (no 0x100): 5, 6 and 8 all mean the media folder.
        {0x40, 5, 8}, {0x40, 6, 8}, {0x40, 8, 8}, {0x40, 7, 7}, {0x40, 2, 2},
        // Current format keeps them.
        {0x140, 5, 5}, {0x140, 6, 6}, {0x140, 0, 0},
        // Archived sounds always come from the media folder.
        {0x160, 3, 8}, {0x160, 7, 8},
        // Above 8 is cut to 8; below 0 stays.
        {0x140, 12, 8}, {0x140, -1, -1}, {0x120, -1, 8},
    };
    for (const Case &c : cases) {
        CSoundFxData sound = ReadRaw(RawRecord(c.flags, c.stored));
        EXPECT_EQ(sound.category, c.read) << "flags " << c.flags << " category " << c.stored;
        // The category is translated but the flags stay, so reading does not turn an
        // earlier-format record into a current one.
        EXPECT_EQ(sound.flags, c.flags);
    }
    // Writing keeps an earlier-format record as it is, and reading it again gives the same.
    CSoundFxData once = ReadRaw(RawRecord(0x40, 6));
    // Category 6 became 8 on the first read. It is written as 8, still without 0x100, and since 8
    // stays 8 in either format, a second read changes nothing.
    CStack stack;
    ASSERT_EQ(once.Write(stack), kNoErr);
    CSoundFxData twice;
    ASSERT_EQ(twice.Read(stack), kNoErr);
    EXPECT_EQ(twice.flags, 0x40u);
    EXPECT_EQ(twice.category, 8);
}

TEST(SoundRecord, NamesAreBoundedBothWays)
{
    // No NUL anywhere in the field: cut at 511 characters.
    CSoundFxData cut = ReadRaw(RawRecord(0x100, 5, std::string(512, 'a')));
    EXPECT_EQ(std::string(cut.file.Text()), std::string(511, 'a'));

    // 511 characters and the NUL fit, and round-trip, for both names; a path of a show kept deep in
    // folders is far longer than the 259 characters of old.
    const std::string longest(511, 'b');
    for (bool archived : {false, true}) {
        CSoundFxData sound(8, longest.c_str());
        CFileSp spec;
        ASSERT_EQ(spec.Set(longest), 0);
        if (archived) sound.SetArchivedFile(spec);
        CStack stack;
        ASSERT_EQ(sound.Write(stack), kNoErr);
        const size_t field = archived ? 552 : 32;
        EXPECT_EQ(stack.Image()[field + 510], 'b');
        EXPECT_EQ(stack.Image()[field + 511], 0);
        CSoundFxData back;
        ASSERT_EQ(back.Read(stack), kNoErr);
        EXPECT_EQ(std::string((archived ? back.archivedFile : back.file).Text()), longest);
    }

    // A longer name would come back cut into another path: refused, nothing pushed.
    for (bool archived : {false, true}) {
        CSoundFxData tooLong(8);
        CFileSp spec;
        spec.Set(std::string(512, 'c'));
        if (archived)
            tooLong.SetArchivedFile(spec);
        else
            tooLong.SetFile(spec);
        // 512 characters leave no room for the NUL. The refusal has to come before the first push,
        // since part of a record left on the stack would be misread by the next reader.
        CStack empty;
        EXPECT_EQ(tooLong.Write(empty), kErrBadData);
        EXPECT_EQ(err_, kErrBadData);
        EXPECT_EQ(empty.Size(), 0u);
    }
}

TEST(SoundRecord, AShortStackChangesNothing)
{
    CStack stack;
    Record r = RawRecord(0x140, 2);
    // Only 1000 of the 1064 bytes are there. The fields below hold values other than the defaults,
    // so a read that cleared or half filled the record would show.
    stack.Push(r.data(), 1000);
    CSoundFxData sound(4, "keep.wav");
    sound.cdLevel = 3;
    EXPECT_NE(sound.Read(stack), kNoErr);
    EXPECT_EQ(sound.category, 4);
    EXPECT_EQ(sound.cdLevel, 3);
    EXPECT_STREQ(sound.file.Text(), "keep.wav");
}

TEST(SoundRecord, ArchivedFileIsFoundThroughTheOpenShow)
{
    CFileSp plain, archived;
    plain.Set("/music/a.wav");
    archived.Set("/shows/tripMedia/a.wav");
    CSoundFxData sound(8);
    sound.SetFile(plain);
    EXPECT_EQ(sound.flags & CSoundFxData::kArchived, 0u);

    FakeShow show{true, "/elsewhere/a.wav"};
    CFileSp out;
    // A record not marked as archived ignores the show, even though this one would find something.
    sound.GetFile(&out, &show);
    EXPECT_EQ(out, plain);

    sound.SetArchivedFile(archived);
    EXPECT_NE(sound.flags & CSoundFxData::kArchived, 0u);
    sound.GetFile(&out, &show);
    EXPECT_STREQ(out.Text(), "/elsewhere/a.wav");
    // The cast gives the null pointer a show type. With no show the archived spec is returned as
    // stored.
    sound.GetFile(&out, static_cast<FakeShow *>(nullptr));
    EXPECT_EQ(out, archived);
    FakeShow nowhere{true, ""};
    sound.GetFile(&out, &nowhere);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(SoundRecord, ResolveArchivedFile)
{
    CFileSp archived;
    archived.Set("/shows/tripMedia/a.wav");
    FakeShow invalid{false, "/x.wav"};

    CSoundFxData plain(2, "/music/a.wav");
    EXPECT_EQ(plain.ResolveArchivedFile(&invalid), kNoErr);
    EXPECT_STREQ(plain.file.Text(), "/music/a.wav");

    CSoundFxData sound(8, "/music/a.wav");
    sound.SetArchivedFile(archived);
    // An invalid show is an error only for an archived record. The mark stays, so the same record
    // can be resolved later with a valid show, as happens next.
    EXPECT_EQ(sound.ResolveArchivedFile(&invalid), kErrFileNotFound);
    EXPECT_NE(sound.flags & CSoundFxData::kArchived, 0u);

    FakeShow found{true, "/shows/tripMedia/a.wav"};
    EXPECT_EQ(sound.ResolveArchivedFile(&found), kNoErr);
    EXPECT_STREQ(sound.file.Text(), "/shows/tripMedia/a.wav");
    EXPECT_EQ(sound.flags & CSoundFxData::kArchived, 0u);

    CSoundFxData lost(8, "/music/gone.wav");
    lost.SetArchivedFile(archived);
    FakeShow nowhere{true, ""};
    // Finding nothing is no error here: the file falls back to the archived reference and the mark
    // is cleared as if it had been found.
    EXPECT_EQ(lost.ResolveArchivedFile(&nowhere), kNoErr);
    EXPECT_EQ(lost.file, archived);
    EXPECT_EQ(lost.flags & CSoundFxData::kArchived, 0u);
}
