/*
 * Reads one slide record off a CStack and turns its stored numbers into values playback can use.
 * Pop takes the parts in a fixed order: sound, archived link, picture link, then one fixed-size
 * block. Each of the first three follows a four-byte presence word, so skipping or reordering a
 * part would misread what comes after it. Speed, delay and matrix are kept as read; the Effective
 * calls and Orientation filter them each time they are asked.
 */
#include "player/CSeqElement.h"

#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CImLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace player {
namespace {

long PopPresence(CStack &stack, bool &present)
{
    uint8_t word[4];
    if (long rc = stack.Pop(word, sizeof word)) return rc;
    present = ReadLE32(word) != 0;   // presence words are stored in native little-endian order
    return kNoErr;
}

}  // namespace

CSeqElement::CSeqElement() { valid = 1; }

CSeqElement::~CSeqElement() { ReleaseLinks(); }

long CSeqElement::ReleaseLinks()
{
    delete imageLink_;
    delete archivedLink_;
    imageLink_ = archivedLink_ = nullptr;
    return kNoErr;
}

// On failure the partly read link is deleted here and out stays null, so Pop can return the code
// with nothing to free.
long CSeqElement::PopLink(CStack &stack, CImLink *&out)
{
    out = nullptr;
    auto *link = new (std::nothrow) CImLink;
    if (!link || !link->IsValid()) {
        delete link;
        return kErrMemory;
    }
    if (long rc = ReadLinkRecord(*link, stack)) {
        delete link;
        return rc;
    }
    out = link;
    return kNoErr;
}

long CSeqElement::PopBlock(CStack &stack)
{
    uint8_t block[kBlockSize];
    // The block comes off whole: name from 0, speed at 256, delay at 260, matrix at 264 to 279.
    // The last 48 bytes leave the stack unread.
    if (long rc = stack.Pop(block, sizeof block)) return rc;
    // Only the first 64 bytes of the name field count, and a damaged one may lack its terminator.
    size_t length = strnlen(reinterpret_cast<const char *>(block), kNameChars - 1);
    std::memcpy(transitionName_, block, length);
    transitionName_[length] = 0;
    speed_ = ReadBEFloat(block + 256);
    delay_ = ReadBEFloat(block + 260);
    for (int i = 0; i < 4; ++i)
        matrix_[i] = ReadBEFloat(block + 264 + 4 * i);
    return kNoErr;
}

long CSeqElement::Pop(CStack &stack)
{
    bool present = false;
    if (long rc = PopPresence(stack, present)) return rc;
    if (present) {
        if (long rc = sound_.Read(stack)) return rc;
        sound_.flags |= CSoundFxData::kSoundSet;
    } else {
        sound_.flags &= ~uint32_t(CSoundFxData::kSoundSet);
    }

    if (long rc = PopPresence(stack, present)) return rc;
    if (present) {
        CImLink *link = nullptr;
        if (long rc = PopLink(stack, link)) return rc;
        usesArchived_ = 1;
        // The setter just stores the pointer, so the old link must go first or it would leak.
        delete archivedLink_;
        SetArchivedImageLink(link);
    } else {
        // The archived link itself is left alone; clearing this flag makes ImageLink answer with
        // the picture link.
        usesArchived_ = 0;
    }

    if (long rc = PopPresence(stack, present)) return rc;
    if (present) {
        CImLink *link = nullptr;
        if (long rc = PopLink(stack, link)) return rc;
        delete imageLink_;
        SetImageLink(link);
    }

    return PopBlock(stack);
}

float CSeqElement::EffectiveSpeed() const
{
    // Tested before the clamp, which would let a NaN through. An infinite speed also gives 0.5,
    // while 1.7 gives 1.
    if (!std::isfinite(speed_)) return 0.5f;
    return std::clamp(speed_, 0.0f, 1.0f);
}

float CSeqElement::EffectiveDelay() const
{
    if (!std::isfinite(delay_) || delay_ < 0) return 0.0f;
    return delay_;
}

void CSeqElement::Orientation(float out[4]) const
{
    bool finite = true;
    // One bad entry drops the whole matrix, so stored and identity entries are not mixed.
    for (float m : matrix_) finite = finite && std::isfinite(m);
    static const float identity[4] = {1, 0, 0, 1};
    std::memcpy(out, finite ? matrix_ : identity, sizeof matrix_);
}

}  // namespace player
