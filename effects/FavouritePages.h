// The five favourite show pages behind the red "text fx" dots: where they are kept, and applying one
// straight to a slide of the animate room.
//
// A favourite is the user's: "|ornaos|fav%d.shp" resolves to $XDG_DATA_HOME/vornstudio/fav%d.shp
// (~/.local/share when unset), since the program's own folder may not be writable.
#pragma once

#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

class CFiveFavs;
class CSeqElement;

namespace FavouritePages {

enum : long { kStrPageOverPictureNotWritten = 150, kStrMovieSlide = 152, kStrNotMerged = 153, kStrNotStored = 154 };

// The folder the favourites live in (not made here).
std::string Folder();
// Favourite n (0 to 4). 0, or 2 for a number out of range.
long Spec(long n, CFileSp &spec);
bool Stored(long n);
// Every dot of the row shows whether its favourite file exists (the marked one stays marked if stored).
void ShowStored(CFiveFavs *row);

} // namespace FavouritePages

// Applies favourite n to the slide: a page slide gets its text merged in, a picture slide a page over the
// picture, an empty slot a copy (and a new empty slot after it once that succeeded); a movie slide is
// refused with string 152. An unreadable favourite changes nothing. 0 or the copy's or link's error.
long ApplyFavouritePage(CSeqElement *slide, long n);
// Makes the page file at spec a page over the slide's picture, unless it has a background of its own.
long BuildPageOverImage(const CFileSp &spec, CSeqElement *slide);
