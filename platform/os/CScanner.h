// Scanners and cameras through SANE: the devices there are, and one colour picture from one of them.
//
// Each call starts SANE and ends it again, so nothing stays open between scans. Main thread.
#pragma once

#include "kelvo/gfx/CImage.h"

#include <cstdint>
#include <string>
#include <vector>

struct CScanDevice {
    std::string name, vendor, model, type;
    // SANE calls cameras "still camera", "video camera" and the like.
    bool IsCamera() const;
};

class CScanner {
public:
    // Told the bytes read so far and the bytes the picture will have (0 while unknown); 24 cancels.
    using Progress = long (*)(void *data, int64_t done, int64_t total);

    // The devices SANE finds now. 0, or 1 when SANE does not start.
    static long Devices(std::vector<CScanDevice> &out);
    // One scan in colour at the device's own resolution, as a picture of 32-bit opaque pixels that the
    // caller owns. 0; 24 cancelled; 6 no such device; 17 the device is busy; -36 a read error; 2 a picture
    // SANE gives in no form read here; 9 out of memory; 1 any other failure. picture is null unless 0.
    static long Scan(const std::string &device, CImage *&picture, Progress progress, void *data);
};
