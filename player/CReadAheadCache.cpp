/*
 * Decodes pages before they are asked for, into a fixed set of slots. A loader thread and the
 * playback thread take turns by means of the baton, and what they share is reached through
 * baton_.Held(). A slot is empty with page -1, kLoading while a page is rendered into it, kReady
 * afterwards and kInUse from FindCachedPage until ReleaseSlot. InitCacheSlots comes before
 * StartReadAhead, and StopReadAhead before FreeCacheSlots, because the loader draws into the
 * slots' pictures.
 */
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

// The cache whose loader is running, so that code without a pointer to it can still yield; null
// when there is none.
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
    Shared &shared = baton_.Held();
    for (Slot &s : shared.slots) s = Slot();
    for (Slot &s : shared.slots) {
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
    for (Slot &s : baton_.Held().slots) {
        if (!s.picture) continue;
        delete s.holder;
        delete s.picture;
        s = Slot();
    }
    return kNoErr;
}

long CReadAheadCache::StartReadAhead(CShow *show)
{
    Shared &shared = baton_.Held();
    if (running_ || !show || show->PageCount() <= 0 || !shared.slots[0].picture) return kErrState;
    shared.show = show;
    shared.stopRequest = 0;
    shared.shown = -1;
    // Needs the show set above: without it the page count is 0 and the result would be page 0.
    shared.nextPage = Wrapped(shared, shared.nextPage);
    if (!baton_.StartWorker([this] { ReadAheadWorker(); })) return kErrMemory;
    running_ = true;
    current.store(this);
    return kNoErr;
}

long CReadAheadCache::StopReadAhead()
{
    if (!running_) return kNoErr;
    baton_.Held().stopRequest = 1;
    // Gives the loader turns until it has seen the request and ended.
    baton_.JoinWorker();
    baton_.Held().stopRequest = 0;
    running_ = false;
    // Cleared only while it still names this cache, so another cache started since stays
    // registered.
    CReadAheadCache *self = this;
    current.compare_exchange_strong(self, nullptr);
    return kNoErr;
}

CImage *CReadAheadCache::FindFreeCacheSlot(int &slot)
{
    Shared &shared = baton_.Held();
    for (int i = 0; i < kSlotCount; ++i)
        if (shared.slots[i].page < 0 && shared.slots[i].picture) {
            slot = i;
            return shared.slots[i].picture;
        }
    return nullptr;
}

int CReadAheadCache::SlotHolding(const Shared &s, int32_t page, int skip)
{
    for (int i = 0; i < kSlotCount; ++i)
        if (i != skip && s.slots[i].page == page) return i;
    return -1;
}

// Null means the page is not here yet, unless failed is set; then slot names a slot the caller has
// to release. A page found is marked kInUse, which keeps it from being cleared.
CImage *CReadAheadCache::FindCachedPage(int32_t page, int &slot, bool *failed)
{
    Shared &shared = baton_.Held();
    if (failed) *failed = false;
    int found = SlotHolding(shared, page, -1);
    if (found >= 0) {
        Slot &s = shared.slots[found];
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
    // A miss makes this page the loader's first wish and tries to make room for it. With no slot
    // free, the ready page farthest away goes: waiting for page 5 with 3, 4 and 9 ready, the
    // distances are 2, 1 and 4, so 9 is cleared.
    shared.nextPage = page;
    int free = -1;
    if (FindFreeCacheSlot(free)) return nullptr;
    int farthest = -1;
    long best = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        if (shared.slots[i].state != kReady || shared.slots[i].page < 0) continue;
        long distance = std::labs(long(shared.slots[i].page) - long(page));
        if (distance > best) {
            best = distance;
            farthest = i;
        }
    }
    if (farthest >= 0) {
        shared.slots[farthest].page = -1;
        shared.slots[farthest].failed = false;
        DebugTracef("Cleared %d.\n", farthest);
    }
    return nullptr;
}

void CReadAheadCache::ReleaseSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount) return;
    Slot &s = baton_.Held().slots[slot];
    s.page = -1;
    s.state = kReady;
    s.failed = false;
}

int32_t CReadAheadCache::Wrapped(const Shared &s, int32_t page)
{
    const long count = s.show ? s.show->PageCount() : 0;
    if (count <= 0) return 0;
    long p = page % count;
    if (p < 0) p += count;
    return int32_t(p);
}

void CReadAheadCache::ReadAheadWorker()
{
    // The body starts on the loader's first turn.
    while (!baton_.Held().stopRequest) {
        LoadOne();
        // A render may yield, so the request can arrive during LoadOne; testing it here ends the
        // loop without another turn.
        if (baton_.Held().stopRequest) break;
        baton_.Yield();
    }
}

// The page k steps from nextPage. From page 8 of 10 going forward, k = 3 gives 11, which is page 1
// in a looping show and -1 in one that does not loop.
int32_t CReadAheadCache::Ahead(const Shared &s, int k)
{
    const long count = s.show ? s.show->PageCount() : 0;
    const long page = long(s.nextPage) + long(k) * s.direction;
    if (count <= 0 || (!s.loop && (page < 0 || page >= count))) return -1;
    return Wrapped(s, int32_t(page));
}

bool CReadAheadCache::Needed(const Shared &s, int32_t page)
{
    for (int k = 0; k <= kSlotCount; ++k)
        if (Ahead(s, k) == page) return true;
    return false;
}

// Looks one page further than there are slots, since the page shown needs none.
int32_t CReadAheadCache::PageToLoad(const Shared &s)
{
    for (int k = 0; k <= kSlotCount; ++k) {
        const int32_t page = Ahead(s, k);
        if (page >= 0 && page != s.shown && SlotHolding(s, page, -1) < 0) return page;
    }
    return -1;
}

// Gives up only pages outside the range Needed covers; -1 leaves the loader idle rather than drop
// a page it would soon load again.
int CReadAheadCache::ClearUnneededSlot(Shared &s)
{
    int farthest = -1;
    long best = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot &slot = s.slots[i];
        if (slot.state != kReady || slot.page < 0 || !slot.picture || Needed(s, slot.page)) continue;
        const long distance = std::labs(long(slot.page) - long(s.nextPage));
        if (distance > best) {
            best = distance;
            farthest = i;
        }
    }
    if (farthest >= 0) {
        s.slots[farthest].page = -1;
        s.slots[farthest].failed = false;
        DebugTracef("Cleared %d.\n", farthest);
    }
    return farthest;
}

void CReadAheadCache::LoadOne()
{
    Shared &shared = baton_.Held();
    const int32_t page = PageToLoad(shared);
    if (page < 0) return;
    int slot = -1;
    CImage *picture = FindFreeCacheSlot(slot);
    if (!picture && (slot = ClearUnneededSlot(shared)) >= 0) picture = shared.slots[slot].picture;
    if (!picture) return;
    Slot &s = shared.slots[slot];
    // Set before the render, which may yield: the playback thread must find the page loading, not
    // ready with a half-drawn picture.
    s.state = kLoading;
    s.page = page;
    s.failed = false;
    DebugTracef("Loading image %d into %d.\n", page, slot);
    picture->ResetActiveArea();
    CPage *p = shared.show->Page(page);
    const long rc = p && p->IsValid() ? p->Render(picture, 0.0f, true) : long(kErrNothing);
    // A render may have yielded: the state is reached again through the turn.
    Shared &after = baton_.Held();
    picture->ResetActiveArea();
    // A failed page keeps its slot, so PageToLoad does not try it again until that slot is
    // released or cleared.
    after.slots[slot].failed = rc != kNoErr;
    after.slots[slot].state = kReady;
}

}  // namespace player
