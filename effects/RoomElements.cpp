/*
 * Looks up elements by name or path from the main canvas's root, and checks whether held element
 * and slide pointers are still current.
 */
#include "effects/RoomElements.h"

#include "collect/CNanoFilmstrip.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
#include "shell/kit/MainCanvasAccess.h"

long FindAnimateRoom(CElement *&room, CElement **mapOut)
{
    room = nullptr;
    CElement *root = KitMainRoot();
    CElSystem *system = root ? root->Descendency() : nullptr;
    if (!system) return kErrNothing;
    CElement *map = system->FindByName("map room");
    // The map is handed out even when the animate room inside it is then missing.
    if (mapOut) *mapOut = map;
    room = map ? map->FindByPathName("animate room") : nullptr;
    return room ? kNoErr : kErrNotFound;
}

template <class T>
long FindBelow(CElement *parent, const char *path, T *&out)
{
    out = parent ? dynamic_cast<T *>(parent->FindByPathName(path)) : nullptr;
    return out ? kNoErr : kErrNotFound;
}

// The template's body is visible only here, so each kind used by other sources needs its own
// instantiation.
template long FindBelow<CElement>(CElement *, const char *, CElement *&);
template long FindBelow<CImElement>(CElement *, const char *, CImElement *&);

bool LiveElement(const CElement *element) { return element && CElement::IsLive(element) && element->IsValid(); }

bool SlideInSequence(const CSeqElement *slide)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || !slide) return false;
    // Only addresses are compared; the slide itself is not read.
    for (long i = 0; i < strip->SlotCount(); ++i)
        if (strip->SlideAt(i) == slide) return true;
    return false;
}
