// The container logic over the pebble surface (CPebbleNet) and its one instance, the desktop (CDesktop):
// adopting pebbles dragged in from another container, selecting, counting and deleting them, and storing
// every pebble in the "map room" block and reading it back. Also the small pebble helpers.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/ui/CDragRecord.h"

#include <cstdint>
#include <vector>

class CElement;
class CImElement;
class CImLink;
class CPebbleInfo;
class CStack;

// The pebble's record in user data slot 2, or null.
CPebbleInfo *GetPebbleInfo(const CElement *element);
long SetPebbleInfo(CPebbleInfo *info, CElement *element);
// A descendent counts as a pebble when it is an image element with a valid record.
CImElement *AsPebble(CElement *element);
// The rectangle moved, and cut if need be, to lie inside the bounds.
void ClampRectInto(CiRect &out, const CiRect &rect, const CiRect &bounds);
// The pebble's relative size from its base size, the factor and its scale against the rectangle.
void ScalePositioner(CElement *pebble, float factor, const CiRect &rect);

class CPebbleNet : public CBaseObject {
public:
    // More stored pebbles than this are refused whole.
    static constexpr int32_t kMaxStored = 10000;
    static constexpr size_t kDesktopRecordBytes = 120;

    CPebbleNet(CElement *surface, float sizeFactor, float shadowFactor);
    ~CPebbleNet() override;
    CPebbleNet(const CPebbleNet &) = delete;
    CPebbleNet &operator=(const CPebbleNet &) = delete;

    virtual long SelectAll(uint8_t select);
    virtual long DeleteSelected();
    virtual long DeleteAll();
    virtual long CountSelected(int32_t &count);
    virtual long AdoptPebble(CElement *pebble, CElement *oldParent);
    virtual long AdoptDropped(std::vector<CDragItem> &items, intptr_t further);
    virtual long CountPebblesOfLink(const CImLink *link);
    virtual long RemovePebblesOfLink(const CImLink *link);
    virtual long Flatten(CStack &stack);
    virtual long Expand(CStack &stack);

    long ApplyShadow(float factor, CElement *pebble);
    // The 120 stored bytes of one pebble.
    static void EncodeDesktopRecord(CImElement *pebble, uint8_t (&bytes)[kDesktopRecordBytes]);

    CElement *Surface() const { return surface_; }

protected:
    CElement *surface_ = nullptr;
    float sizeFactor_ = 1.0f;
    float shadowFactor_ = 1.0f;

private:
    // Removes the pebble from the surface and deletes it with its record.
    void DestroyPebble(CImElement *pebble);
};

class CDesktop : public CPebbleNet {
public:
    explicit CDesktop(CElement *surface);
    ~CDesktop() override;

    // The desktop's part of a pebble drop: phase 0 captures the dragged pebbles' placements, phase 2
    // adopts them when the point lies inside the target. Always 0.
    long HandleDrop(CElement *target, CElement **dropElement, C2iVector point, CDragRecord &record);

    uint8_t desktopValid = 0;
};
