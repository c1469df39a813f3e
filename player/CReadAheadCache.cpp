#include "player/CReadAheadCache.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/gfx/CImage.h"
#include "player/CPage.h"
#include "player/CShow.h"
#include "player/DebugTrace.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace player {
namespace {

std::atomic<CReadAheadCache *> current{nullptr};

}  // namespace

CReadAheadCache::CReadAheadCache() = default;

CReadAheadCache::~CReadAheadCache()
{
    StopReadAhead();
    FreeCacheSlots();
}

CReadAheadCache *CReadAheadCache::Current() { return current.load(); }

void YieldPlaybackLock()
{
    if (CReadAheadCache *cache = CReadAheadCache::Current()) cache->YieldPlaybackLock();
}

long CReadAheadCache::InitCacheSlots(int32_t width, int32_t height)
{
    FreeCacheSlots();
    for (Slot &s : slots_) s = Slot();
    for (Slot &s : slots_) {
        CImCreation creation(CAppl::SpoolEnv(), width, height);
        auto *picture = new (std::nothrow) CImage(creation);
        if (!picture || !picture->IsValid() || width <= 0 || height <= 0) {
            delete picture;
            FreeCacheSlots();
            return kErrMemory;
        }
        s.picture = picture;
        s.holder = new (std::nothrow) CHolder(picture);
        s.state = kReady;
    }
    return kNoErr;
}

long CReadAheadCache::FreeCacheSlots()
{
    for (Slot &s : slots_) {
        if (!s.picture) continue;
        delete s.holder;
        delete s.picture;
        s = Slot();
    }
    return kNoErr;
}

long CReadAheadCache::StartReadAhead(CShow *show)
{
    if (running_ || !show || show->PageCount() <= 0 || !slots_[0].picture) return kErrState;
    show_ = show;
    stopRequest_ = 0;
    nextPage_ = Wrapped(nextPage_);
    if (!baton_.Start([this] { ReadAheadWorker(); })) return kErrMemory;
    running_ = true;
    current.store(this);
    return kNoErr;
}

long CReadAheadCache::StopReadAhead()
{
    if (!running_) return kNoErr;
    stopRequest_ = 1;
    while (stopRequest_ && baton_.LoaderAlive()) baton_.Yield();
    baton_.Join();
    stopRequest_ = 0;
    running_ = false;
    CReadAheadCache *self = this;
    current.compare_exchange_strong(self, nullptr);
    return kNoErr;
}

void CReadAheadCache::YieldPlaybackLock()
{
    if (running_ || baton_.OnLoader()) baton_.Yield();
}

CImage *CReadAheadCache::FindFreeCacheSlot(int &slot)
{
    for (int i = 0; i < kSlotCount; ++i)
        if (slots_[i].page < 0 && slots_[i].picture) {
            slot = i;
            return slots_[i].picture;
        }
    return nullptr;
}

int CReadAheadCache::SlotHolding(int32_t page, int skip) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (i != skip && slots_[i].page == page) return i;
    return -1;
}

CImage *CReadAheadCache::FindCachedPage(int32_t page, int &slot, bool *failed)
{
    if (failed) *failed = false;
    int found = SlotHolding(page, -1);
    if (found >= 0) {
        Slot &s = slots_[found];
        if (s.state == kLoading) return nullptr;
        s.state = kInUse;
        slot = found;
        if (s.failed) {
            if (failed) *failed = true;
            return nullptr;
        }
        DebugTracef("Found image %d in %d.\n", page, found);
        return s.picture;
    }
    nextPage_ = page;
    int free = -1;
    if (FindFreeCacheSlot(free)) return nullptr;
    int farthest = -1;
    long best = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        if (slots_[i].state != kReady || slots_[i].page < 0) continue;
        long distance = std::labs(long(slots_[i].page) - long(page));
        if (distance > best) {
            best = distance;
            farthest = i;
        }
    }
    if (farthest >= 0) {
        slots_[farthest].page = -1;
        slots_[farthest].failed = false;
        DebugTracef("Cleared %d.\n", farthest);
    }
    return nullptr;
}

void CReadAheadCache::ReleaseSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount) return;
    slots_[slot].page = -1;
    slots_[slot].state = kReady;
    slots_[slot].failed = false;
}

int32_t CReadAheadCache::Wrapped(int32_t page) const
{
    const long count = show_ ? show_->PageCount() : 0;
    if (count <= 0) return 0;
    long p = page % count;
    if (p < 0) p += count;
    return int32_t(p);
}

void CReadAheadCache::ReadAheadWorker()
{
    // The baton gave this thread its first turn before the body started.
    while (!stopRequest_) {
        baton_.Yield();
        if (stopRequest_) break;
        int slot = -1;
        CImage *picture = FindFreeCacheSlot(slot);
        if (!picture) continue;
        const int32_t page = Wrapped(nextPage_);
        Slot &s = slots_[slot];
        s.state = kLoading;
        s.page = page;
        s.failed = false;
        if (SlotHolding(page, slot) >= 0) {
            // Already cached (or shown): nothing to load.
            s.page = -1;
            s.state = kReady;
        } else {
            DebugTracef("Loading image %d into %d.\n", page, slot);
            picture->ResetActiveArea();
            CPage *p = show_->Page(page);
            long rc = p && p->IsValid() ? p->Render(picture, 0.0f, true) : long(kErrNothing);
            picture->ResetActiveArea();
            s.failed = rc != kNoErr;
            s.state = kReady;
            if (stopRequest_) break;
        }
        nextPage_ = Wrapped(nextPage_ + direction_);
    }
    stopRequest_ = 0;
}

}  // namespace player
