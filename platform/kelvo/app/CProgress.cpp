/*
 * Keeps a per-thread chain of nested work objects and reports their progress to a table of
 * subscribers. Construction links an object inside the innermost one, destruction unlinks it, and
 * Advance and SetMessage call the subscribers in place. Fraction runs inward along the chain, so
 * an outer object's value includes open nested work. A counter shared by all threads mutes
 * notifications, while the steps are still counted.
 */
#include "kelvo/app/CProgress.h"

#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

struct Subscriber {
    void *value;
    CTLCFProc proc;
    CCFEntryData data;
};

std::vector<Subscriber> &Subscribers()
{
    static std::vector<Subscriber> subs;
    return subs;
}

// The innermost live object of this thread; the chain runs outward through outer_.
thread_local CProgress *gInnermost = nullptr;
std::atomic<int> gDisableCount{0};

}  // namespace

// At least one step keeps Fraction from dividing by zero. The object joins the chain before kBegin
// goes out, so a callback that asks Outermost() already finds it.
CProgress::CProgress(long steps, const char *text, uint8_t cancel)
    : mayCancel(cancel), steps_(std::max(1L, steps)), message_(text ? text : "")
{
    outer_ = gInnermost;
    if (outer_) outer_->inner_ = this;
    gInnermost = this;
    valid = 1;
    if (!outer_ && GlobalProgressEnabled()) {
        began_ = 1;
        Notify(kBegin);
    }
}

CProgress::~CProgress()
{
    valid = 0;
    // Objects normally end innermost first; one ended out of order is taken out of the chain.
    if (inner_) inner_->outer_ = outer_;
    // With A, B and C nested, ending B first joins A and C directly, and gInnermost stays at C.
    if (outer_) outer_->inner_ = inner_;
    if (gInnermost == this) gInnermost = outer_;
    inner_ = nullptr;
    CProgress *outer = outer_;
    outer_ = nullptr;
    // The end goes out whenever the beginning did, even with the display switched off meanwhile, so a
    // slate never stays up.
    if (!outer && began_) Notify(kEnd);
}

float CProgress::Fraction() const
{
    // With 1 of 4 steps done and the nested object half way, the result is (1 + 0.5) / 4 = 0.375.
    // Once all steps are done the nested part no longer counts.
    float open = inner_ ? inner_->Fraction() : 0.0f;
    float f = (float(std::min(done_, steps_)) + (done_ < steps_ ? open : 0.0f)) / float(steps_);
    return std::clamp(f, 0.0f, 1.0f);
}

long CProgress::Advance(long n, const char *text)
{
    if (n > 0) done_ = std::min(steps_, done_ + n);
    // With text, subscribers get kind 3 and then kind 2. SetMessage drops their result, so a 24
    // cancels only as the answer to the advance.
    if (text) SetMessage(text);
    if (cancelled_) return kErrCancelled;
    long r = GlobalProgressEnabled() ? Notify(kAdvance) : kNoErr;
    if (r == kErrCancelled && mayCancel) {
        cancelled_ = 1;
        return kErrCancelled;
    }
    return kNoErr;
}

void CProgress::SetMessage(const char *text)
{
    message_ = text ? text : "";
    if (GlobalProgressEnabled()) Notify(kMessage);
}

long CProgress::Notify(intptr_t kind)
{
    long result = kNoErr;
    // A copy, so a callback may subscribe or unsubscribe.
    std::vector<void *> values;
    for (const Subscriber &s : Subscribers()) values.push_back(s.value);
    for (void *value : values) {
        // Looked up afresh by value, since an earlier callback may have removed the entry or moved
        // the vector's storage.
        auto &subs = Subscribers();
        auto it = std::find_if(subs.begin(), subs.end(), [&](const Subscriber &s) { return s.value == value; });
        if (it == subs.end()) continue;
        CCFEntryParms parms;
        parms.Word(2) = kind;
        parms.Word(3) = reinterpret_cast<intptr_t>(this);
        CTLCFProc proc = it->proc;
        CCFEntryData data = it->data;
        long r = proc(value, &parms, &data);
        auto again = std::find_if(subs.begin(), subs.end(), [&](const Subscriber &s) { return s.value == value; });
        if (again != subs.end()) again->data = data;
        if (r == kErrCancelled) result = r;
    }
    return result;
}

float CProgress::Get(long level)
{
    CProgress *p = Outermost();
    for (long i = 0; p && i < level; ++i) p = p->inner_;
    return p ? p->Fraction() : 0.0f;
}

CProgress *CProgress::Outermost()
{
    CProgress *p = gInnermost;
    while (p && p->outer_) p = p->outer_;
    return p;
}

long CProgress::InitializeDefaultThread(long subscribers, long, long, float)
{
    // Earlier subscriptions are dropped; the number only reserves room and sets no limit.
    Subscribers().clear();
    Subscribers().reserve(size_t(std::max(0L, subscribers)));
    return kNoErr;
}

void CProgress::TerminateDefaultThread() { Subscribers().clear(); }

long CProgress::SubscribeToTLCF(void *value, CTLCFProc proc)
{
    auto &subs = Subscribers();
    if (!proc) return kErrBadData;
    if (std::any_of(subs.begin(), subs.end(), [&](const Subscriber &s) { return s.value == value; }))
        return kErrState;
    subs.push_back(Subscriber{value, proc, CCFEntryData()});
    return kNoErr;
}

long CProgress::RemoveFromTLCF(void *value)
{
    auto &subs = Subscribers();
    auto it = std::find_if(subs.begin(), subs.end(), [&](const Subscriber &s) { return s.value == value; });
    if (it == subs.end()) return kErrState;
    subs.erase(it);
    return kNoErr;
}

void GlobalProgressDisable(int off)
{
    if (off) {
        ++gDisableCount;
        return;
    }
    // Never below 0: an unmatched switch-on does not hide a later switch-off.
    int c = gDisableCount.load();
    // A failed exchange reloads c, so the test against 0 uses the current count. After two
    // switch-offs, one switch-on leaves 1 and the display stays off.
    while (c > 0 && !gDisableCount.compare_exchange_weak(c, c - 1)) {}
}

bool GlobalProgressEnabled() { return gDisableCount.load() == 0; }
