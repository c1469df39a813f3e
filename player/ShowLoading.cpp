#include "player/ShowLoading.h"

#include "engine/common/CSavedFile.h"
#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CImLink.h"
#include "player/CSeqElement.h"
#include "player/PlayerGlobals.h"
#include "player/PlayerStrings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

namespace player {
namespace {

uint32_t Swap(uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
}

// A slide's picture must be the copy a stand-alone save stored in the media folder. Whether that copy is
// there and readable is found when its page is drawn.
bool PicturesStored(const SlideTable &table)
{
    for (size_t i = 0; i < table.Count(); ++i) {
        const CSeqElement *slide = table[i];
        if (slide->PictureLink() && !slide->UsesArchived())
            return false;
    }
    return true;
}

bool HasPicture(const SlideTable &table)
{
    for (size_t i = 0; i < table.Count(); ++i)
        if (table[i]->ImageLink())
            return true;
    return false;
}

long ReadFully(CFile &file, uint8_t *to, size_t n)
{
    for (size_t done = 0; done < n;) {
        size_t got = n - done;
        if (long rc = file.Read(to + done, got)) return rc;
        if (got == 0) return kErrRead;
        done += got;
    }
    return kNoErr;
}

// The file's bytes from offset 4 to its end, handed to a stack from the end down.
class FileBelow : public CStackBelow {
public:
    FileBelow(CFile &file, uint64_t size) : file_(file), left_(size - 4) {}
    size_t Left() const override { return size_t(left_); }
    long Take(void *destination, size_t n) override
    {
        if (n > left_) return kErrBadData;
        left_ -= n;
        if (long rc = file_.SetPosition(int64_t(4 + left_))) return rc;
        return ReadFully(file_, static_cast<uint8_t *>(destination), n);
    }

private:
    CFile &file_;
    uint64_t left_;
};

// The stored word and ShowChecksum of the file's bytes, read in pieces: the sum is an exclusive or of the
// words, which any grouping of them gives alike.
long FileChecksum(CFile &file, uint64_t size, uint32_t &stored, uint32_t &sum)
{
    uint8_t head[4];
    if (long rc = file.SetPosition(0)) return rc;
    if (long rc = ReadFully(file, head, 4)) return rc;
    stored = ReadLE32(head);
    std::vector<uint8_t> piece(CStack::kBelowPiece);
    uint32_t x = 0;
    for (uint64_t words = (size - 4) / 4; words > 0;) {
        const size_t n = size_t(std::min<uint64_t>(words, piece.size() / 4));
        if (long rc = ReadFully(file, piece.data(), n * 4)) return rc;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t w = ReadLE32(&piece[4 * i]);
            x ^= w ^ Swap(w);
        }
        words -= n;
    }
    sum = Swap(x);
    return kNoErr;
}

}  // namespace

uint32_t ShowChecksum(const uint8_t *image, size_t length)
{
    if (!image || length < 4)
        return 0;
    size_t n = (length - 4) / 4;
    uint32_t x = 0;
    for (size_t i = 1; i <= n; ++i) {
        uint32_t w = ReadLE32(image + 4 * i);
        x ^= w ^ Swap(w);
    }
    return Swap(x);
}

void DeleteSlides(SlideTable &table)
{
    for (size_t i = 0; i < table.Count(); ++i) {
        table[i]->ReleaseLinks();
        delete table[i];
    }
    table.Clear();
}

long PopShowHeader(CStack &stack, ShowFlags &flags)
{
    if (!stack.IsValid())
        return kErrMemory;
    // A stream too short for its header is a damaged file, told as one.
    auto damaged = [](long rc) {
        ShowPlayerString(kStrCorrupted);
        return rc;
    };
    char version[kVersionField];
    if (long rc = stack.Pop(version, sizeof version)) return damaged(rc);
    if (strnlen(version, sizeof version) == sizeof version || std::strcmp(version, kShowVersion) != 0) {
        ShowPlayerString(kStrBadVersion);
        return kErrBadData;
    }
    uint8_t zeros[12], counter[4];
    uint32_t loop = 0, click = 0, standAlone = 0;
    float delay = 0;
    if (long rc = stack.Pop(zeros, sizeof zeros)) return damaged(rc);
    if (long rc = stack.Pop(counter, sizeof counter)) return damaged(rc);
    if (long rc = stack.PopWord(loop)) return damaged(rc);
    if (long rc = stack.PopWord(click)) return damaged(rc);
    if (long rc = stack.PopFloat(delay)) return damaged(rc);
    if (long rc = stack.PopWord(standAlone)) return damaged(rc);
    flags.loop = uint8_t(loop & 0xFF);
    flags.clickToAdvance = uint8_t(click & 0xFF);
    return kNoErr;
}

long PopSlides(CStack &stack, SlideTable &table, bool *tooMany)
{
    if (tooMany) *tooMany = false;
    uint32_t word = 0;
    if (long rc = stack.PopWord(word)) return rc;
    int32_t count = int32_t(word);
    if (count > kMaxSlides) {
        ShowPlayerString(kStrCorrupted);
        if (tooMany) *tooMany = true;
        return kNoErr;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto *slide = new (std::nothrow) CSeqElement;
        if (!slide || !slide->IsValid() || !table.Append(slide)) {
            delete slide;
            return kErrMemory;
        }
        if (long rc = slide->Pop(stack)) return rc;
    }
    return kNoErr;
}

long ParseShowStream(CStack *stack, SlideTable &table, ShowFlags &flags)
{
    if (!stack || !stack->IsValid())
        return kErrMemory;
    ShowFlags read;
    if (long rc = PopShowHeader(*stack, read)) return rc;

    bool tooMany = false;
    if (long rc = PopSlides(*stack, table, &tooMany)) {
        // A slide record that cannot be read refuses the whole show, and says so.
        ShowPlayerString(rc == kErrMemory ? kStrNoMemory : kStrCorrupted);
        DeleteSlides(table);
        return rc;
    }
    if (!PicturesStored(table)) {
        ShowPlayerString(kStrNotStandAlone);
        DeleteSlides(table);
        return kErrBadData;
    }
    // Playing pages by index needs at least one page.
    if (!HasPicture(table)) {
        if (!tooMany)
            ShowPlayerString(kStrCorrupted);
        DeleteSlides(table);
        return kErrBadData;
    }
    flags = read;
    return kNoErr;
}

long LoadStandAloneShow(const CFileSp *spec, SlideTable &table, ShowFlags &flags)
{
    DeleteSlides(table);
    if (!spec)
        return kErrGeneric;
    // A folder is no show: said as for a damaged one rather than left to a read that says nothing.
    std::error_code ec;
    if (std::filesystem::is_directory(spec->PosixPath(), ec)) {
        ShowPlayerString(kStrCorrupted);
        return kErrBadData;
    }
    CSavedFile file(*spec, CFile::kRead);
    if (!file.IsOpen())
        if (long rc = file.Open(CFile::kRead)) return rc;
    uint64_t size = 0;
    if (long rc = file.GetSize(size)) return rc;
    if (size < 4) {
        ShowPlayerString(kStrCorrupted);
        return kErrBadData;
    }
    // The checksum first, over the whole file; then the stream, read from the file's end in pieces as it
    // is popped, so a long show is never held whole.
    uint32_t stored = 0, sum = 0;
    if (long rc = FileChecksum(file, size, stored, sum)) return rc;
    if (stored != sum) {
        ShowPlayerString(kStrCorrupted);
        return kErrBadData;
    }
    FileBelow below(file, size);
    CStack stack;
    if (!stack.IsValid())
        return kErrMemory;
    stack.SetBelow(&below);
    return ParseShowStream(&stack, table, flags);
}

long LoadStandAloneShow(const CFileSp *spec)
{
    if (!Globals().slideTable)
        return kErrMemory;
    return LoadStandAloneShow(spec, *Globals().slideTable, Globals().showFlags);
}

}  // namespace player
