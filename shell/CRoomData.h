// The objects several rooms share (pebble surface and its home, settings dialog, playback shortcuts,
// pebble operations, desktop, print preview, web-template folders), made together and deleted together.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>

class CElement;
class CIxText;
class CPlaybackShortcuts;
class CPrintPreview;
class CSettingsDialog2;

class CRoomData : public CBaseObject {
public:
    // Valid only when every step succeeded; what a failed step left is still deleted by the destructor.
    explicit CRoomData(CElement *mapRoom);
    ~CRoomData() override;
    CRoomData(const CRoomData &) = delete;
    CRoomData &operator=(const CRoomData &) = delete;

    bool Valid() const { return valid_ != 0; }

private:
    long Build(CElement *mapRoom);
    uint8_t valid_ = 0;
};

// The globals the room data fills; each null before it and after its deletion.
CElement *PebbleSurface();
CElement *PebbleHome();
CElement *PathsElement();
CIxText *TemplateFolders();
// The one print preview, made before the out room is set up.
CPrintPreview *PrintPreview();
// The show settings dialog on "settings2" and the playback shortcuts panel on "playbackShortcuts"; each
// made whether or not its element was found (its Init then failed and it is not used).
CSettingsDialog2 *SettingsDialog();
CPlaybackShortcuts *PlaybackShortcuts();
// The room data made by the room set-up, or null.
CRoomData *GetRoomData();
void SetRoomData(CRoomData *data);

// Puts the pebble surface back, hidden, into its home. 0.
long ParkPebbleTable();
// Takes the surface out of its home (kept alive) and shows it; null when there is no surface.
CElement *UnparkPebbleTable();
