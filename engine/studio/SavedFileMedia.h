// The media-folder copies that make image links or save pictures: the authoring program's part of the
// show file's media folder (the player only reads media folders).
#pragma once

class CImLink;
class CSavedFile;

// The picture saved anew as a JPEG of at most 640 x 480 in the show's media folder; link gets the copy's
// link in the global table. 0 or the first code.
long SavePictureToMedia(CSavedFile &show, CImLink *&link, CImLink *picture);
// The linked file copied unchanged into the media folder; link gets the copy's link. 0 or the first code.
long CopyLinkToMedia(CSavedFile &show, CImLink *&link, CImLink *source);
