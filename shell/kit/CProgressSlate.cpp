/*
 * Shows a waiting message and a growing three-piece bar in answer to progress notifications.
 * OnProgress takes each notification, finds the slate below the subscribed element and passes
 * begin, advance and message changes on to a helper. The begin step leaves the bar pieces in the
 * slate's user data slots 1 to 3 and the message block in the data record; the later steps read
 * them back, so a begin has to come first. A hidden slate is shown only by an advance that arrives
 * more than 60 ticks after the begin.
 */
#include "shell/kit/CProgressSlate.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTxElement.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kMessageBlock = 64;
constexpr int64_t kShowAfterTicks = 60;
const char *const kDefaultMessage = "processing, please wait...";

// Word 2 of the data record: the drawn length. Word 3: the message block the slate handed to "pr message"
// (owned by the text element), so a later message change writes into it.
constexpr int kDrawnWord = 2;
constexpr int kBlockWord = 3;

// One timer serves the whole program, so a new begin also restarts the clock for work already
// under way.
CTimer &StartTimer()
{
    static CTimer timer;
    return timer;
}

// Turns milliseconds into sixtieths of a second: 1000 ms * 3 / 50 = 60. AdvanceWork asks for more
// than 60, so exactly one second is not yet enough.
int64_t TicksSinceStart() { return StartTimer().DeltaMilliSeconds() * 3 / 50; }

bool CancelKeyDown()
{
    CAppl *appl = CAppl::Appl();
    return appl ? appl->UserCancelDown() : CPlatform::IsKeyDown(kVkEscape);
}

// The block must have at least kMessageBlock bytes, which BeginWork checks before it keeps one.
// Text is cut to 63 characters plus the terminator, and null is written as an empty string.
void CopyCut(CMemBlock *block, const char *text)
{
    char *dest = reinterpret_cast<char *>(block->Data());
    std::strncpy(dest, text ? text : "", kMessageBlock - 1);
    dest[kMessageBlock - 1] = 0;
}

void BeginWork(CElement *slate, CCFEntryData *data)
{
    CTxElement *message = nullptr;
    if (FindProgressMessage(slate, message) != kNoErr) return;
    auto *left = dynamic_cast<CImElement *>(slate->FindByPathName("pr indicator|pr ind left"));
    auto *mid = dynamic_cast<CImElement *>(slate->FindByPathName("pr indicator|pr ind mid"));
    auto *right = dynamic_cast<CImElement *>(slate->FindByPathName("pr indicator|pr ind right"));
    if (!left || !mid || !right) return;
    slate->SetUserData(1, reinterpret_cast<intptr_t>(left));
    slate->SetUserData(2, reinterpret_cast<intptr_t>(mid));
    slate->SetUserData(3, reinterpret_cast<intptr_t>(right));
    // The middle piece shrinks to zero width at the left piece's right edge and the right piece
    // moves up against it. This matches the drawn length of 0 that OnProgress records after the
    // begin.
    const CiRect &l = left->Location();
    mid->SetLocation(CiRect(l.top, l.right, l.bottom, l.right), 0);
    right->SetLocation(C2iVector{l.right, l.top}, 0);

    auto *block = new CMemBlock(CMemPool::Objects(), kMessageBlock);
    if (!block->Data() || block->Size() < kMessageBlock) {
        delete block;
        return;
    }
    const char *text = kDefaultMessage;
    CResourceEnv *env = nullptr;
    // Declared outside the if because text may point into this object until CopyCut has copied it.
    std::unique_ptr<CIxText> strings;
    if (slate->Parent() && slate->Parent()->LastSetupResEnv(env) == kNoErr && env) {
        strings = std::make_unique<CIxText>(env, "pr strings", -1);
        if (strings->IsValid() && strings->Count() > 0) text = strings->Text(0);
    }
    CopyCut(block, text);
    // The element takes the block and frees the one it held, so repeated work leaks nothing.
    message->SetTxString(block, 1, 1, 1, 1);
    data->Word(kBlockWord) = reinterpret_cast<intptr_t>(block);
    message->TxChanged(1, 1, 1);
    message->Invalidated(1);
}

long AdvanceWork(CElement *slate, CProgress *sender, CCFEntryData *data)
{
    if (!slate->Visible() && TicksSinceStart() > kShowAfterTicks) slate->Show(1);
    auto *mid = reinterpret_cast<CImElement *>(slate->UserData(2));
    auto *right = reinterpret_cast<CImElement *>(slate->UserData(3));
    // The slots hold bare pointers, so both pieces are checked with IsLive before either is used.
    if (mid && right && CElement::IsLive(mid) && CElement::IsLive(right) && mid->Image()) {
        float fraction = CProgress::Get(0);
        long full = mid->Image()->Width();
        // Rounds to the nearest pixel: a 200 pixel image at 0.333 gives 66.6 + 0.5, cut to 67.
        // With 50 already drawn, the middle piece widens by 17 and the right piece moves 17 along.
        // A fraction that falls back changes nothing, so the bar never shrinks during one piece of
        // work.
        long target = long(float(full) * fraction + 0.5f);
        long drawn = long(data->Word(kDrawnWord));
        if (target > drawn) {
            int32_t grow = int32_t(target - drawn);
            CiRect before = right->Location();
            CiRect m = mid->Location();
            m.right += grow;
            mid->SetLocation(m, 0);
            right->OffsetLocation(grow, 0, 0);
            // Only the strip from the right piece's old place to its new right edge is repainted.
            CiRect strip(std::min(before.top, m.top), m.right - grow, std::max(before.bottom, m.bottom),
                         right->Location().right);
            if (CElement *bar = right->Parent()) bar->InvalidatedPr(strip);
            data->Word(kDrawnWord) = target;
        }
    }
    // The key is read only for work that allows cancelling; the result code carries the request
    // back to the sender.
    if (sender && sender->mayCancel && CancelKeyDown()) return kErrCancelled;
    return kNoErr;
}

void MessageChanged(CElement *slate, CProgress *sender, CCFEntryData *data)
{
    CTxElement *message = nullptr;
    if (FindProgressMessage(slate, message) != kNoErr) return;
    // Before any work began (or without a pool block) there is no block of ours to write into.
    auto *block = reinterpret_cast<CMemBlock *>(data->Word(kBlockWord));
    if (!block || !sender) return;
    // Overwrites the text in the block the element already holds, so no SetTxString is needed, but
    // the element still has to be told that its text changed.
    CopyCut(block, sender->Message());
    message->TxChanged(1, 1, 1);
    message->Invalidated(1);
}

}  // namespace

long SubscribeProgressSlate(CElement *progressBar)
{
    CProgress::SubscribeToTLCF(progressBar, OnProgress);
    return kNoErr;
}

long UnsubscribeProgressSlate(CElement *progressBar)
{
    CProgress::RemoveFromTLCF(progressBar);
    return kNoErr;
}

long FindProgressMessage(CElement *slate, CTxElement *&message)
{
    message = slate ? dynamic_cast<CTxElement *>(slate->FindByPathName("pr message")) : nullptr;
    return message ? kNoErr : kErrNotFound;
}

long OnProgress(void *subscriber, CCFEntryParms *parms, CCFEntryData *data)
{
    auto *bar = static_cast<CElement *>(subscriber);
    if (!bar || !CElement::IsLive(bar) || !parms || !data) return kErrNotFound;
    CElement *slate = bar->FindByPathName("progress slate");
    if (!slate) return kErrNotFound;
    CAppl::PointerHeart(1);
    auto *sender = reinterpret_cast<CProgress *>(parms->Word(3));
    switch (parms->Word(2)) {
    case CProgress::kBegin:
        // The clock restarts after the set-up, so time spent in BeginWork does not count towards
        // the delay before the slate appears.
        BeginWork(slate, data);
        StartTimer().Restart();
        data->Word(kDrawnWord) = 0;
        return kNoErr;
    case CProgress::kAdvance:
        return AdvanceWork(slate, sender, data);
    case CProgress::kMessage:
        MessageChanged(slate, sender, data);
        return kNoErr;
    case CProgress::kEnd:
        slate->Hide(1);
        return kNoErr;
    default:
        return kNoErr;
    }
}
