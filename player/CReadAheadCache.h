// The read-ahead page cache: a loader thread renders the pages that come next into three slots while
// the main thread shows the current one.
//
// The two threads take turns through one baton, which holds everything they share: only the thread
// holding the turn reaches it. The main thread holds it from StartReadAhead on and lets the loader run
// only inside YieldPlaybackLock. The loader renders at most one page per turn and never calls into the
// player.
//
// What the loader reads: the next page to load is where the show is (the page on screen, or the page a
// change is waiting for); the loader fills the slots with that page and the pages after it in the
// direction of travel, never with the page on screen, and clears a ready slot only for one of those.
#pragma once

#include "os/CTurnBaton.h"

#include <cstdint>
#include <memory>

class CHolder;
class CImage;

namespace player {

class CShow;

class CReadAheadCache {
public:
    static constexpr int kSlotCount = 3;
    enum : int32_t { kLoading = -1, kReady = 0, kInUse = 1 };

    struct Slot {
        int32_t page = -1;       // -1: free
        int32_t state = kReady;
        bool failed = false;     // the page could not be rendered; the main thread passes it over
        CImage *picture = nullptr;
        CHolder *holder = nullptr;
    };

    CReadAheadCache();
    // Stops a loader still running and frees the slots.
    ~CReadAheadCache();
    CReadAheadCache(const CReadAheadCache &) = delete;
    CReadAheadCache &operator=(const CReadAheadCache &) = delete;

    // The three slot pictures; 0, or 9 (nothing is kept).
    long InitCacheSlots(int32_t width, int32_t height);
    // Starts the loader on the show's pages from the next page to load; the calling thread keeps the
    // turn. 0; 9 when the thread cannot be made; 15 without slots, without pages, or when one runs.
    long StartReadAhead(CShow *show);
    // Asks the loader to stop, gives it turns until it has seen the request (it ends a render first) and
    // joins it. 0, also when none runs.
    long StopReadAhead();
    // Both threads: the other one gets one turn. Nothing while no loader runs, and on any other thread.
    void YieldPlaybackLock() { baton_.Yield(); }
    long FreeCacheSlots();

    // The picture of the first free slot, or null.
    CImage *FindFreeCacheSlot(int &slot);
    // The picture holding the page, now in use by the caller; null while it loads, for a miss (the page
    // becomes the next to load; with no free slot the ready slot farthest from it is cleared), and for a
    // page that failed to render (failed is set, the slot is in use and must be released).
    CImage *FindCachedPage(int32_t page, int &slot, bool *failed = nullptr);
    // A slot the main thread is done with becomes free.
    void ReleaseSlot(int slot);

    // The calls below are for the thread holding the turn; the main thread holds it between yields.
    bool Running() const { return running_; }
    // False once the loader thread has ended, whatever the reason.
    bool LoaderAlive() const { return baton_.WorkerRunning(); }
    int32_t NextPageToLoad() const { return baton_.Held().nextPage; }
    void SetNextPageToLoad(int32_t page) { baton_.Held().nextPage = page; }
    // The page on screen, which the loader never renders; -1 for none.
    int32_t ShownPage() const { return baton_.Held().shown; }
    void SetShownPage(int32_t page) { baton_.Held().shown = page; }
    // +1 forward, -1 backward: where the loader reads on from the next page.
    void SetDirection(int32_t direction) { baton_.Held().direction = direction < 0 ? -1 : 1; }
    // A show that loops reads on over its end into its start; one that does not stops at its ends.
    void SetLoop(bool loop) { baton_.Held().loop = loop; }
    const Slot &SlotAt(int i) const { return baton_.Held().slots[i]; }

    // The cache whose loader runs, or null; YieldPlaybackLock below goes through it.
    static CReadAheadCache *Current();

private:
    // What the main thread and the loader share.
    struct Shared {
        Slot slots[kSlotCount];
        CShow *show = nullptr;
        int32_t nextPage = 0;
        int32_t direction = 1;
        int32_t shown = -1;
        bool loop = true;
        uint8_t stopRequest = 0;
    };

    void ReadAheadWorker();
    // One turn's work: at most one page rendered.
    void LoadOne();
    // The first of the next page and the kSlotCount pages after it that is neither on screen nor held in a
    // slot; -1 when there is none.
    static int32_t PageToLoad(const Shared &s);
    // A ready slot holding none of those pages, the one farthest from the next page, cleared; -1 when
    // every slot is needed.
    static int ClearUnneededSlot(Shared &s);
    static bool Needed(const Shared &s, int32_t page);
    // The k-th page on from the next page in the direction of travel; -1 past an end of a show that does
    // not loop.
    static int32_t Ahead(const Shared &s, int k);
    static int32_t Wrapped(const Shared &s, int32_t page);
    // The slot other than skip that holds the page, or -1; no side effects.
    static int SlotHolding(const Shared &s, int32_t page, int skip);

    CTurnBaton<Shared> baton_;
    bool running_ = false;   // main thread only
};

// The playback's yield: the loader of the running cache gets one turn; nothing while none runs.
void YieldPlaybackLock();

}  // namespace player
