/*
 * Keeps the layout rectangles and current placement of one element, and converts them to and from
 * a fixed-size little-endian record on a CStack. Positions are the positioner's relative values,
 * while widths and heights are scaled by the surface size, so they are divided by it again when
 * applied. CapturePlacement copies the element's live state into the placement and ApplyPlacement
 * puts it back. Read pops what Write pushed, so records must be read in the reverse order of
 * writing.
 */
#include "collect/CPebbleInfo.h"

#include "collect/PebbleGlobals.h"
#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<long> g_live{0};

// Byte offsets in the record. The first 80 bytes hold five rectangles of 16 bytes, so a further
// slot would run into the placement at 80.
constexpr size_t kLayoutsAt = 0, kPlacementAt = 80, kLiveAt = 96, kPresenceAt = 112;

void PutRect(uint8_t *p, const CPebbleRect &r)
{
    WriteLEFloat(p, r.x);
    WriteLEFloat(p + 4, r.y);
    WriteLEFloat(p + 8, r.width);
    WriteLEFloat(p + 12, r.height);
}

CPebbleRect GetRect(const uint8_t *p)
{
    return CPebbleRect{ReadLEFloat(p), ReadLEFloat(p + 4), ReadLEFloat(p + 8), ReadLEFloat(p + 12)};
}

C2Vector SurfaceSize(const CElement *surface)
{
    if (!surface) return C2Vector{};
    return C2Vector{float(surface->Location().Width()), float(surface->Location().Height())};
}

} // namespace

bool IsPebbleKind(int32_t kind)
{
    return kind == kPebblePicture || kind == kPebbleMovie || kind == kPebblePage || kind == kPebbleShow ||
           kind == kPebbleOther;
}

// The bits are not simply 1 << slot: 0x08 is skipped, so slot 3 has 0x10. A slot out of range
// gives 0, which never tests as present.
uint32_t PebblePresenceBit(int slot)
{
    static const uint32_t kBits[CPebbleInfo::kSlots] = {0x01, 0x02, 0x04, 0x10, 0x20};
    return slot >= 0 && slot < CPebbleInfo::kSlots ? kBits[slot] : 0;
}

CPebbleInfo::CPebbleInfo()
{
    ++g_live;
    valid = 1;
}

CPebbleInfo::~CPebbleInfo()
{
    --g_live;
    valid = 0;
}

long CPebbleInfo::LiveCount() { return g_live.load(); }

// The element's own parent comes first; the shared surface stands in while it has no parent or
// there is no element.
CElement *CPebbleInfo::Surface() const
{
    if (element && element->Parent()) return element->Parent();
    return PebbleSurfaceElement();
}

void CPebbleInfo::SetLayoutRect(int slot, float x, float y, float width, float height)
{
    if (slot < 0 || slot >= kSlots) return;
    layouts[slot] = CPebbleRect{x, y, width, height};
    layoutPresent[slot] = 1;
}

void CPebbleInfo::GetLayoutRect(int slot, C2Vector &position, C2Vector &size) const
{
    CPebbleRect r = slot >= 0 && slot < kSlots ? layouts[slot] : CPebbleRect();
    position = C2Vector{r.x, r.y};
    size = C2Vector{r.width, r.height};
}

void CPebbleInfo::SetPlacement(float x, float y, float width, float height) { placement = CPebbleRect{x, y, width, height}; }

CPebbleRect CPebbleInfo::LivePlacement() const
{
    if (!element) return CPebbleRect();
    const CPositioner *p = element->Positioner();
    if (!p) return CPebbleRect();
    // Turns the relative size into surface units: 0.5 by 0.25 on a surface of 800 by 600 gives 400
    // by 150. The position is passed on unscaled.
    C2Vector s = SurfaceSize(Surface());
    return CPebbleRect{p->relPos.x, p->relPos.y, p->relSize.x * s.x, p->relSize.y * s.y};
}

void CPebbleInfo::CapturePlacement()
{
    if (element) placement = LivePlacement();
}

void CPebbleInfo::ApplyPlacement()
{
    if (!element) return;
    CPositioner &p = EnsurePositioner(element);
    C2Vector s = SurfaceSize(Surface());
    // A surface without a size would mean dividing by zero, so the relative size is then left
    // alone and only the position is applied.
    if (s.x > 0 && s.y > 0) p.relSize = C2Vector{placement.width / s.x, placement.height / s.y};
    p.further = C2Vector{};
    p.relPos = C2Vector{placement.x, placement.y};
    p.offset = C2Vector{};
    element->SetLocation(C2iVector{element->Location().left, element->Location().top}, 1);
}

void CPebbleInfo::Encode(uint8_t (&bytes)[kRecordBytes]) const
{
    std::memset(bytes, 0, kRecordBytes);
    uint32_t presence = 0;
    // Each slot's rectangle is written whether or not it was set; the presence bits tell Read
    // which ones count.
    for (int i = 0; i < kSlots; ++i) {
        if (layoutPresent[i]) presence |= PebblePresenceBit(i);
        PutRect(bytes + kLayoutsAt + 16 * size_t(i), layouts[i]);
    }
    PutRect(bytes + kPlacementAt, placement);
    // The live placement is stored beside the captured one, because the element may have moved
    // since CapturePlacement.
    PutRect(bytes + kLiveAt, LivePlacement());
    WriteLE32(bytes + kPresenceAt, presence);
}

long CPebbleInfo::Write(CStack &stack) const
{
    uint8_t bytes[kRecordBytes];
    Encode(bytes);
    long rc = stack.Push(bytes, kRecordBytes);
    err_ = rc;
    return rc;
}

long CPebbleInfo::Read(CStack &stack, int32_t pebbleKind, uint8_t drop)
{
    uint8_t bytes[kRecordBytes];
    long rc = stack.Pop(bytes, kRecordBytes);
    err_ = rc;
    if (rc) return rc;
    // The record has already been popped, so dropping it still leaves the stack at the next record
    // while this object's layouts and placements stay unchanged.
    if (drop) return kNoErr;
    uint32_t presence = ReadLE32(bytes + kPresenceAt);
    for (int i = 0; i < kSlots; ++i) {
        layouts[i] = GetRect(bytes + kLayoutsAt + 16 * size_t(i));
        layoutPresent[i] = (presence & PebblePresenceBit(i)) != 0;
    }
    placement = GetRect(bytes + kPlacementAt);
    // The element is restored from this live rectangle, not from the captured placement. Without
    // an element it is only kept in savedPlacement.
    savedPlacement = GetRect(bytes + kLiveAt);
    if (!element) return kNoErr;
    CPositioner &p = EnsurePositioner(element);
    C2Vector s = SurfaceSize(Surface());
    // A show pebble keeps the size its resource element gives it.
    if (pebbleKind != kPebbleShow && s.x > 0 && s.y > 0) {
        p.relSize = C2Vector{savedPlacement.width / s.x, savedPlacement.height / s.y};
        p.further = C2Vector{};
    }
    p.relPos = C2Vector{savedPlacement.x, savedPlacement.y};
    p.offset = C2Vector{};
    element->SetLocation(C2iVector{element->Location().left, element->Location().top}, 1);
    return kNoErr;
}
