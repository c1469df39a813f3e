// Pictures from a scanner or a camera: one scan through SANE under the progress display, kept as a JPEG
// file of the user's own, and a link to it.
#pragma once

#include <string>

class CImLink;

class CImScan {
public:
    // Acquisition type 1 takes the first device that is not a camera, type 2 the first camera;
    // VORN_SANE_DEVICE names the device for either. The scan is written (quality 85, through a temporary
    // file) to AcquiredFolder() and link names the file. 0; 24 without a device or when the user cancels
    // (Esc on the progress display); the scanner's or the file's code otherwise. No link and no file unless 0.
    static long Acquire(CImLink *&link, long acquireType);

    // $XDG_DATA_HOME/vornstudio/acquired, or ~/.local/share/vornstudio/acquired.
    static std::string AcquiredFolder();
    // The device a type takes now, "" for none.
    static std::string DeviceFor(long acquireType);
};
