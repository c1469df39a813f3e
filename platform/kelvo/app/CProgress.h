// Progress of long work: nested objects whose notifications reach the top-level subscribers (the slate).
//
// Notifications run synchronously inside the working code's own calls, on its thread: kind 0 when the
// outermost object begins, 2 on every advance at any level, 3 when a message changes, 7 when the
// outermost object ends. Value word 2 holds the kind and word 3 the sending object; each subscriber keeps
// one data record of its own across notifications.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>
#include <string>

// A subscriber's callback; a result of 24 asks the sender to cancel.
using CTLCFProc = long (*)(void *value, CCFEntryParms *parms, CCFEntryData *data);

class CProgress : public CBaseObject {
public:
    enum : intptr_t { kBegin = 0, kAdvance = 2, kMessage = 3, kEnd = 7 };

    // steps of work (at least 1 counts); the object begins at once.
    explicit CProgress(long steps = 1, const char *text = nullptr, uint8_t mayCancel = 0);
    ~CProgress() override;
    CProgress(const CProgress &) = delete;
    CProgress &operator=(const CProgress &) = delete;

    // n more steps done, with a new message when text is given. 24 when a subscriber cancelled work that
    // allows it (the object remembers it: later advances give 24 too).
    long Advance(long n = 1, const char *text = nullptr);
    void SetMessage(const char *text);
    const char *Message() const { return message_.c_str(); }
    // The fraction of this object's work done, counting the open step of nested objects.
    float Fraction() const;
    bool Cancelled() const { return cancelled_ != 0; }

    // Set while the work may be cancelled.
    uint8_t mayCancel = 0;

    // The fraction done of the object at that nesting level (0: the outermost); 0 without work.
    static float Get(long level = 0);
    static CProgress *Outermost();

    // Prepare and free the subscriber table; no thread is needed since notifications run in place.
    static long InitializeDefaultThread(long subscribers, long a, long b, float c);
    static void TerminateDefaultThread();
    // 15 when the value is already subscribed.
    static long SubscribeToTLCF(void *value, CTLCFProc proc);
    static long RemoveFromTLCF(void *value);

private:
    long Notify(intptr_t kind);

    long steps_ = 1;
    long done_ = 0;
    std::string message_;
    CProgress *outer_ = nullptr;
    CProgress *inner_ = nullptr;
    uint8_t began_ = 0;      // kind 0 went out, so kind 7 must follow
    uint8_t cancelled_ = 0;
};

// Switches the progress display off (1) and back on (0); nests, and the display is on at a count of 0.
void GlobalProgressDisable(int off);
bool GlobalProgressEnabled();
