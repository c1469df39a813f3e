// How the animate room's parts find their elements: "map room" by name in the main canvas's element
// system, "animate room" inside it, and elements below those by path; and whether a held slide is still there.
#pragma once

class CElement;
class CSeqElement;

// 0; 6 without an element system; 14 when "map room" or "animate room" is missing.
long FindAnimateRoom(CElement *&room, CElement **map = nullptr);
// The element at the path below parent, cast to the kind asked; 14 when it is missing or of another kind.
template <class T>
long FindBelow(CElement *parent, const char *path, T *&out);

bool LiveElement(const CElement *element);
// The slide is one of the sequence strip's slides: a pointer held across edits may have outlived its slide.
bool SlideInSequence(const CSeqElement *slide);
