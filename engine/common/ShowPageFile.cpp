/*
 * Stores and reloads a page's header, element items and element list through an archive. Writing
 * takes two steps in a fixed order: storing the items yields their ids, and the list then records
 * those ids; reading starts from the list and fetches each item it names. The data-item functions
 * let a caller note the ids present before a save, then free the old items once it has succeeded,
 * or the added ones if it has failed.
 */
#include "engine/common/ShowPageFile.h"

#include "engine/common/CAnimString.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CStack.h"
#include "engine/common/CTxElem.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CCmFile.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t kHeaderWordsBytes = 16;

// A scaled side, truncated toward zero, or 0 when it leaves the range a page may have.
int32_t ScaledSide(int32_t stored, float scale, int32_t reference)
{
    const double v = double(stored) * double(scale);
    // The negated test also turns away NaN, and both limits are checked before the cast, so the
    // conversion cannot overflow. With a stored side and reference of 640, scale 0.5 gives 320,
    // scale 8 gives 5120, the largest allowed, and anything above that gives 0.
    if (!(v >= 1.0) || v > double(reference) * kMaxShowPageScale) return 0;
    return int32_t(v);
}

} // namespace

long WriteShowPageHeader(CImArchive &archive, const SShowPageHeader &header)
{
    CMemBlock blob(CMemPool::Data(), kShowPageHeaderBytes);
    if (!blob.IsValid() || blob.Size() != kShowPageHeaderBytes) return kErrMemory;
    // The four words below fill only the first 16 bytes; the rest go out as the zeros set here.
    std::fill(blob.Data(), blob.Data() + kShowPageHeaderBytes, uint8_t(0));
    WriteBE32(blob.Data(), uint32_t(kShowPageWidth));
    WriteBE32(blob.Data() + 4, uint32_t(kShowPageHeight));
    WriteBE32(blob.Data() + 8, header.colour);
    WriteBE32(blob.Data() + 12, uint32_t(header.backgroundId));
    return archive.WriteBlob(blob, kShowPageHeaderSlot);
}

long ReadShowPageHeader(CImArchive &archive, SShowPageHeader &header, float sx, float sy)
{
    CMemBlock blob(CMemPool::Data());
    if (!blob.IsValid()) return kErrMemory;
    if (long code = archive.ReadBlob(blob, kShowPageHeaderSlot)) return code;
    // A blob between 16 and 80 bytes long is accepted, since only the four words are read.
    if (blob.Size() < kHeaderWordsBytes) return kErrBadData;
    const int32_t width = int32_t(ReadBE32(blob.Data()));
    const int32_t height = int32_t(ReadBE32(blob.Data() + 4));
    if (width <= 0 || height <= 0 || width > kShowPageWidth || height > kShowPageHeight) return kErrBadData;
    const int32_t w = ScaledSide(width, sx, kShowPageWidth), h = ScaledSide(height, sy, kShowPageHeight);
    if (!w || !h) return kErrBadData;
    // The caller's header is first touched here, so a failed read leaves it as it was.
    header.width = w;
    header.height = h;
    header.colour = ReadBE32(blob.Data() + 8);
    header.backgroundId = int32_t(ReadBE32(blob.Data() + 12));
    return kNoErr;
}

long WriteShowPageItems(CImArchive &archive, const CElemTable &elements, int32_t pageWidth, int32_t pageHeight,
                        std::vector<long> &ids)
{
    ids.clear();
    for (size_t i = 0; i < elements.Count(); ++i) {
        auto *element = dynamic_cast<CTxElem *>(elements[i]);
        if (!element) continue;   // text is the only kind a page file holds
        long id = 0;
        // On failure ids holds just the items finished so far. Anything the failing element
        // managed to store is not named there; FreeDataItemsExcept can find it by comparing the
        // whole archive with an earlier collection.
        if (long code = element->WriteItem(id, archive, pageWidth, pageHeight)) return code;
        ids.push_back(id);
    }
    return kNoErr;
}

long WriteShowPageList(CImArchive &archive, const std::vector<long> &ids)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    for (long id : ids)
        if (long code = stack.PushWord(uint32_t(id))) return code;
    // The count is pushed last so that it is popped first: ids 7, 8, 9 go on as 7, 8, 9, 3, and
    // the reader takes 3, then 9, 8, 7.
    if (long code = stack.PushWord(uint32_t(ids.size()))) return code;
    return archive.WriteStack(stack, kShowPageListSlot);
}

long ReadShowPageElements(CImArchive &archive, CElemTable &elements, uint8_t resolveFonts, uint8_t readGlyphs,
                          float sx, float sy)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    if (long code = archive.ReadStack(stack, kShowPageListSlot)) return code;
    uint32_t count = 0;
    if (long code = stack.PopWord(count)) return code;
    if (count > kMaxShowPageElements) return kErrBadData;

    // The ids come off the stack last first; reading them back to front keeps the page's order.
    std::vector<long> ids;
    long listCode = kNoErr;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        // A short list ends this loop but not the load: the elements whose ids were popped are
        // still read, and the code is returned afterwards.
        if ((listCode = stack.PopWord(id))) break;
        // The step through int32_t keeps the sign where long is wider: a stored 0xFFFFFFFF becomes
        // -1.
        ids.push_back(long(int32_t(id)));
    }
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto *element = new (std::nothrow) CTxElem();
        if (!element || !element->IsValid()) {
            delete element;
            return kErrMemory;
        }
        const long code = element->ReadItem(archive, *it, resolveFonts, readGlyphs, sx, sy);
        // Append stands last in the test, so the delete below only meets elements the table has
        // not taken. A failed Append drops the element without a code.
        if (code || !element->text || element->text->CharCount() == 0 || !elements.Append(element)) {
            delete element;
            continue;
        }
    }
    return listCode;
}

long CollectDataItems(CImArchive &archive, std::vector<long> &ids)
{
    ids.clear();
    CCmFile *file = archive.EntryFile();
    if (!file) return kErrState;
    CCmFile::SInfo info;
    if (long code = file->GetInfo(info)) return code;
    CMemBlock header(CMemPool::Data(), CImArchive::kItemHeaderBytes);
    if (!header.IsValid()) return kErrMemory;
    for (unsigned long entry = CImArchive::kReservedSlots; entry < info.entryCount; ++entry) {
        // Entries too small for an item header, or whose header cannot be read, are skipped and
        // not reported.
        if (!file->EntryIsUsed(entry) || file->EntrySize(entry) < CImArchive::kItemHeaderBytes) continue;
        if (file->ReadEntryPartial(entry, header, 0, CImArchive::kItemHeaderBytes)) continue;
        // Item ids count from 1 after the reserved slots, so the first entry past them has id 1.
        if (ReadBE32(header.Data() + 4) == CImArchive::kKindData)
            ids.push_back(long(entry - (CImArchive::kReservedSlots - 1)));
    }
    return kNoErr;
}

long FreeDataItems(CImArchive &archive, const std::vector<long> &ids)
{
    long first = kNoErr;
    for (long id : ids) {
        const long code = archive.FreeItem(id, 1);
        if (code && !first) first = code;
    }
    return first;
}

long FreeDataItemsExcept(CImArchive &archive, const std::vector<long> &kept)
{
    std::vector<long> now;
    if (long code = CollectDataItems(archive, now)) return code;
    // The ids to free are gathered in full first, so the archive does not change while it is being
    // searched.
    std::vector<long> added;
    for (long id : now)
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) added.push_back(id);
    return FreeDataItems(archive, added);
}
