// The playback shortcuts panel on "playbackShortcuts": a help panel listing the keys of playback, opened
// from the menus, the rooms' keys and playback itself. While it shows it takes every key; Enter and Esc,
// and its "back" button, close it.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

class CElement;
class CImElement;

class CPlaybackShortcuts : public CBaseObject {
public:
    CPlaybackShortcuts();
    ~CPlaybackShortcuts() override;
    CPlaybackShortcuts(const CPlaybackShortcuts &) = delete;
    CPlaybackShortcuts &operator=(const CPlaybackShortcuts &) = delete;

    // 0; 9 no root; the resource query's code; 6 a root without children; 14 a missing element.
    long Init(CElement *root);
    long Show();
    long Hide();
    // Flashes "back" and hides the panel. 0.
    long Close();
    bool IsShown() const;

    static long OnShortcutsBack(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnShortcutsKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);

    CElement *root = nullptr;
    CImElement *back = nullptr;

private:
    static CPlaybackShortcuts *Of(CElement *element);
};
