/*
 * Turns one flattened link record on the stack into a link's file, status and kept words. The pops
 * go into locals in reverse push order, so their sequence is the record's layout and cannot be
 * rearranged. The kind and the path are checked next, and the link's members are assigned last.
 */
#include "player/CImLink.h"

#include "engine/common/CStack.h"
#include "kelvo/core/ResultCodes.h"

#include <cstring>

namespace player {

CImLink::CImLink() { valid = 1; }

long ReadLinkRecord(CImLink &link, CStack &stack)
{
    // The record is popped from its last field back to its first.
    char path[CImLink::kPathField];
    uint32_t directory = 0, volume = 0;
    CImLink::Unused unused;
    uint32_t kind = 0, linked = 0, status = 0;

    // The sizes popped from here on add up to kRecordSize: 512 + 3 x 4 + 20 + 32 + 2 x 4 + 16 + 2
    // x 4 = 608.
    if (long rc = stack.Pop(path, sizeof path)) return rc;
    if (long rc = stack.PopWord(directory)) return rc;
    if (long rc = stack.PopWord(volume)) return rc;
    if (long rc = stack.PopWord(unused.flagWord)) return rc;
    for (int i = 4; i >= 0; --i)
        if (long rc = stack.PopWord(unused.words10to14[i])) return rc;
    if (long rc = stack.Pop(unused.text, sizeof unused.text)) return rc;
    if (long rc = stack.PopWord(unused.word8)) return rc;
    if (long rc = stack.PopWord(kind)) return rc;
    for (int i = 3; i >= 0; --i)
        if (long rc = stack.PopWord(unused.words3to6[i])) return rc;
    if (long rc = stack.PopWord(linked)) return rc;
    if (long rc = stack.PopWord(status)) return rc;

    if (kind != 0)
        return kErrBadData;
    // A path without a terminator measures 512, so the limit below refuses it as well; 259
    // characters is the longest accepted.
    size_t length = strnlen(path, sizeof path);
    if (length >= CImLink::kMaxPath)
        return kErrBadData;
    CFileSp spec;
    if (spec.Set(std::string_view(path, length), int16_t(volume & 0xFFFF), int32_t(directory)) != kNoErr)
        return kErrBadData;
    unused.text[sizeof unused.text - 1] = 0;

    link.spec_ = spec;
    link.status_ = int32_t(status);
    link.linked_ = uint8_t(linked & 0xFF);
    link.kind_ = kind;
    link.unused_ = unused;
    return kNoErr;
}

}  // namespace player
