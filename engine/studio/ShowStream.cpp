/*
 * Turns a slide show into a stack of bytes and a checksummed file image, and back. The stack gives
 * back last what was pushed first, so saving pushes the slides from last to first and the header
 * on top, and loading takes the header off before the slides. Reading runs through
 * ReadShowFileImage, PushShowImage, PopShowHeader and PopSlides in that order; writing runs
 * through PushShowStream and MakeShowFileImage. Slide tables hold bare pointers, which their
 * holder frees with DeleteShowSlides.
 */
#include "engine/studio/ShowStream.h"

#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/common/EngineMessages.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CImLink.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace ShowStream {
namespace {

CServices g_services;
std::atomic<long> g_told{0};

} // namespace

void SetServices(const CServices &services) { g_services = services; }

long ToldCount() { return g_told.load(); }

void Tell(long appString)
{
    // Counted before the message is delivered, so ToldCount covers both ways of telling the user.
    g_told.fetch_add(1);
    std::string text = EngineMessages::AppText(appString);
    if (g_services.askTablet) {
        g_services.askTablet(text);
        return;
    }
    CAppl::SaySeamOnce("AskTablet");
    EngineMessages::Notify(text);
}

} // namespace ShowStream

namespace {

long PushNative(CStack &stack, uint32_t value)
{
    // The bytes are laid down in little-endian order whatever the machine's own order is;
    // PopNative reads them back the same way.
    uint8_t bytes[4];
    WriteLE32(bytes, value);
    return stack.Push(bytes, 4);
}

long PopNative(CStack &stack, uint32_t &value)
{
    uint8_t bytes[4];
    if (long rc = stack.Pop(bytes, 4)) return rc;
    value = ReadLE32(bytes);
    return kNoErr;
}

uint32_t ByteSwap(uint32_t w)
{
    // For example, 0x11223344 becomes 0x44332211.
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

} // namespace

uint32_t ShowChecksum(const uint8_t *image, size_t length)
{
    if (!image || length < 4) return 0;
    // The first four bytes hold the checksum itself and are left out, and only whole words after
    // them count: a length of 11 gives one word, bytes 4 to 7.
    const size_t n = (length - 4) / 4;
    uint32_t x = 0;
    for (size_t i = 1; i <= n; ++i) {
        uint32_t w = ReadLE32(image + 4 * i);
        // A word mixed with its own reversal reads the same in both byte orders: 0x00000001 gives
        // 0x01000001. The checksum therefore does not depend on the order in which the words are
        // read.
        x ^= w ^ ByteSwap(w);
    }
    return ByteSwap(x);
}

uint32_t ShowChecksum(const CMemBlock &block) { return ShowChecksum(block.Data(), block.Size()); }

bool ShowChecksumMatches(const uint8_t *image, size_t length)
{
    // The length is tested before the stored word is read, so an image too short to hold a
    // checksum never matches.
    return image && length >= 4 && ReadLE32(image) == ShowChecksum(image, length);
}

long ShowUsedSlides(const CShowSlides &slides)
{
    long n = 0;
    for (size_t i = 0; i < slides.Count(); ++i)
        if (slides[i] && slides[i]->ImageLink()) ++n;
    return n;
}

long ShowLastUsedIndex(const CShowSlides &slides)
{
    // The test comes before the decrement, so the unsigned index ends at 0 and does not wrap; an
    // empty table gives -1.
    for (size_t i = slides.Count(); i-- > 0;)
        if (slides[i] && slides[i]->ImageLink()) return long(i);
    return -1;
}

long PushShowHeader(CStack &stack, long count, const CShowSettings &settings)
{
    long rc;
    // PopShowHeader takes these fields off in exactly the reverse order, so a change here needs
    // the same change there. The count goes in first and lies deepest; PopShowHeader leaves it on
    // the stack for PopSlides. The chain stops at the first code that is not 0.
    if ((rc = stack.PushWord(uint32_t(count))) || (rc = stack.PushWord(settings.standAlone ? 1 : 0)) ||
        (rc = stack.PushFloat(settings.delay)) || (rc = stack.PushWord(settings.clickToAdvance ? 1 : 0)) ||
        (rc = stack.PushWord(settings.loop ? 1 : 0)) || (rc = PushNative(stack, uint32_t(settings.pageCounter))))
        return rc;
    const uint8_t zeros[12] = {};
    if ((rc = stack.Push(zeros, sizeof zeros))) return rc;
    // The version fills a field of fixed width, padded with zeros, so that the reader can take it
    // off without knowing its length.
    char version[ShowStream::kVersionBytes] = {};
    std::memcpy(version, ShowStream::kVersion, std::strlen(ShowStream::kVersion));
    return stack.Push(version, sizeof version);
}

long PushShowStream(CStack &stack, CShowSlides &slides, const CShowSettings &settings, uint8_t saveAs,
                    const CFileSp *previous)
{
    if (!stack.IsValid()) return kErrMemory;
    if (!GetSavedFile()) return kErrFileNotFound;
    const long n = ShowUsedSlides(slides);
    const long last = ShowLastUsedIndex(slides);
    CProgress progress(n, "");
    const std::string saving = EngineMessages::AppText(ShowStream::kStrSavingSlide);
    const std::string of = EngineMessages::AppText(ShowStream::kStrSlideWord);
    // The shown number is set so that slide 0, which is pushed last, gets n: with 5 used slides
    // and last index 4 it runs from 1 to 5.
    long number = n - last;
    // Slides after the last one with a picture are not saved. Those without a picture before it
    // are, to keep positions, and the header's count is therefore last + 1 and not n. With no used
    // slide the loop does not run and the count is 0.
    for (long i = last; i >= 0; --i, ++number) {
        char text[256];
        std::snprintf(text, sizeof text, "%s %ld %s %ld.", saving.c_str(), number, of.c_str(), n);
        progress.Advance(1, text);
        CSeqElement *slide = slides[size_t(i)];
        if (!slide) return kErrMemory;
        if (saveAs && slide->usesArchived)
            if (long rc = slide->ResolveArchivedFromShow(previous)) return rc;
        if (long rc = slide->Push(stack, settings.standAlone, saveAs)) return rc;
    }
    return PushShowHeader(stack, last + 1, settings);
}

long PopShowHeader(CStack &stack, CShowSettings &settings)
{
    if (!stack.IsValid()) return kErrMemory;
    char version[ShowStream::kVersionBytes + 1] = {};
    if (long rc = stack.Pop(version, ShowStream::kVersionBytes)) return rc;
    // A bounded text: a damaged field without its NUL ends at the extra byte.
    if (std::strcmp(version, ShowStream::kVersion) != 0) {
        ShowStream::Tell(ShowStream::kStrBadVersion);
        return kErrBadData;
    }
    uint8_t zeros[12];
    uint32_t counter = 0, loop = 0, click = 0, standAlone = 0;
    float delay = 0;
    long rc;
    if ((rc = stack.Pop(zeros, sizeof zeros)) || (rc = PopNative(stack, counter)) || (rc = stack.PopWord(loop)) ||
        (rc = stack.PopWord(click)) || (rc = stack.PopFloat(delay)) || (rc = stack.PopWord(standAlone)))
        return rc;
    // The settings are written only after each field has come off the stack, so a stream that ends
    // early leaves them as they were.
    settings.pageCounter = int32_t(counter);
    settings.loop = uint8_t(loop);
    settings.clickToAdvance = uint8_t(click);
    settings.delay = delay;
    settings.standAlone = uint8_t(standAlone);
    return kNoErr;
}

long PopSlides(CStack &stack, CShowSlides &slides, long index, const CFileSp *spec)
{
    uint32_t word = 0;
    if (long rc = stack.PopWord(word)) return rc;
    // The count is read as a signed number: 0xFFFFFFFF becomes -1 and is taken as a show without
    // slides.
    const long count = long(int32_t(word));
    if (count > ShowStream::kMaxSlides) {
        ShowStream::Tell(ShowStream::kStrTooManySlides);
        return kErrBadData;
    }
    if (count <= 0) return kNoErr;
    // An index of -1 puts the slides at the front, as 0 does, but leaves their archived references
    // unresolved.
    const bool resolve = index != -1;

    // The records are read aside and then join the table together: a damaged record ends the reading,
    // goes itself, and the whole slides before it still join.
    CShowSlides read(CMemPool::Objects(), 0, 64, 1.0f);
    if (!read.IsValid()) return kErrMemory;
    long err = kNoErr;
    {
        CProgress progress(count);
        // Slides of one picture read it once.
        CSeqElement::ThumbnailSharing share;
        for (long i = 0; i < count && err == kNoErr; ++i) {
            progress.Advance(1);
            CSeqElement *slide = new (std::nothrow) CSeqElement();
            if (!slide || !slide->IsValid() || !read.Append(slide)) {
                // The slide is not in the table in any of these cases, so it is freed here and
                // nowhere else.
                delete slide;
                err = kErrMemory;
                break;
            }
            err = slide->Pop(stack);
            if (err == kNoErr && resolve && slide->usesArchived) err = slide->ResolveArchivedFromShow(spec);
            if (err != kNoErr) {
                // This slide is already in the table, so it has to be deleted and its entry
                // removed before the rest can join.
                delete read[read.Count() - 1];
                read.Remove(read.Count() - 1);
            }
        }
    }
    // An index past the end appends: 10 in a table of 4 slides becomes 4.
    size_t at = index < 0 ? 0 : std::min(size_t(index), slides.Count());
    // Room is asked for before the first insertion, so a failure leaves the caller's table
    // unchanged and only the slides just read are deleted.
    if (!slides.Reserve(read.Count())) {
        DeleteShowSlides(read);
        return kErrMemory;
    }
    // The slides now belong to the caller's table, even when err reports a damaged record; the
    // caller has to free them in that case too.
    for (size_t i = 0; i < read.Count(); ++i) slides.Insert(at + i, read[i]);
    return err;
}

long ReadShowFileImage(const CFileSp &spec, CMemBlock &block)
{
    if (CFile::Exists(spec) != kNoErr) return kErrFileNotFound;
    CSavedFile file(spec, CFile::kRead);
    if (!file.IsOpen()) return kErrBadData;
    long rc = ReadWholeFile(file, block);
    file.Close();
    if (rc != kNoErr) return rc == kErrMemory ? kErrMemory : rc;
    // The checksum is tested before any record is read from the image.
    if (!ShowChecksumMatches(block.Data(), block.Size())) return kErrBadData;
    return kNoErr;
}

long PushShowImage(CStack &stack, const CMemBlock &image)
{
    if (!stack.IsValid()) return kErrMemory;
    if (image.Size() < 4) return kErrBadData;
    // The checksum word is not part of the stream, so the stack starts after it.
    return stack.Push(image.Data() + 4, image.Size() - 4);
}

long MakeShowFileImage(const CStack &stack, CMemBlock &image)
{
    if (!stack.IsValid() || image.Resize(4 + stack.Size(), false) != kNoErr) return kErrMemory;
    if (stack.Size()) std::memcpy(image.Data() + 4, stack.Image(), stack.Size());
    // The checksum leaves out the word it is stored in, so that word may still be unset here, but
    // the stream must already be in place.
    WriteLE32(image.Data(), ShowChecksum(image));
    return kNoErr;
}

long ReadShowPreview(const CFileSp &spec, CImLink *&first, CImLink *&second, CImLink *&third)
{
    CMemBlock image(CMemPool::Data());
    long rc = ReadShowFileImage(spec, image);
    if (rc != kNoErr) return rc == kErrFileNotFound || rc == kErrMemory ? rc : kErrBadData;
    CStack stack;
    if ((rc = PushShowImage(stack, image))) return rc;
    CShowSettings ignored;
    if (PopShowHeader(stack, ignored) != kNoErr) return kErrBadData;
    CShowSlides slides(CMemPool::Objects(), 0, 64, 1.0f);
    if (!slides.IsValid()) return kErrMemory;
    if ((rc = PopSlides(stack, slides, 0, &spec))) {
        // A failed read may still have put the slides before the damage into the table.
        DeleteShowSlides(slides);
        return rc;
    }
    const size_t count = slides.Count();
    if (count == 0) return kErrBadData;

    CImLinkMgr *manager = GetImLinkMgr();
    CImLink **targets[3] = {&first, &second, &third};
    long result = kErrNothing;
    for (size_t k = 0; k < 3; ++k) {
        CImLink *&target = *targets[k];
        // A show with fewer than three slides repeats them: two slides fill the targets with 0, 1,
        // 0.
        CImLink *picture = slides[k % count]->ImageLink();
        // A link in the manager's table must not be deleted here; the target is then only set to
        // null.
        const bool owned = target && manager && manager->OwnsLink(target);
        if (!picture) {
            if (!owned) delete target;
            target = nullptr;
            continue;
        }
        if (!target) target = new (std::nothrow) CImLink();
        if (!target) {
            result = kErrMemory;
            break;
        }
        // The target gets a copy of the link, since the slides are deleted before this returns.
        if (target != picture) *target = *picture;
        if (!target->IsValid() || !manager || manager->AddLinkIfNew(target) != kNoErr) {
            if (!manager || !manager->OwnsLink(target)) delete target;
            target = nullptr;
            result = kErrMemory;
            break;
        }
        // The first picture turns the result into success; slides without any picture leave it at
        // kErrNothing.
        if (result == kErrNothing) result = kNoErr;
    }
    DeleteShowSlides(slides);
    return result;
}

long VerifySlideFiles(CShowSlides &slides)
{
    // Only a cancel ends the round; after other codes the next slide is still tried.
    for (size_t i = 0; i < slides.Count(); ++i)
        if (slides[i] && slides[i]->RelocateFiles() == kErrCancelled) return kErrCancelled;
    return kNoErr;
}

void DeleteShowSlides(CShowSlides &slides)
{
    for (size_t i = 0; i < slides.Count(); ++i) delete slides[i];
    slides.Clear();
}
