// The SANE calls of the scanner (CScanner), reached through our late library libvornos_sane.so, so SANE
// and what it brings (USB, XML, ICU) load with the first scan and not at program start.
#pragma once

#include "os/LateCalls.h"

#include <sane/sane.h>

#define VORN_SCANNER_CALLS(X)                                                                                  \
    X(sane_init) X(sane_exit) X(sane_get_devices) X(sane_open) X(sane_close) X(sane_cancel)                      \
    X(sane_get_option_descriptor) X(sane_control_option) X(sane_start) X(sane_get_parameters) X(sane_read)

namespace vornos {

VORN_LATE_CALLS_STRUCT(ScannerCalls, VORN_SCANNER_CALLS);

// The calls, SANE loaded on the first call; null when it cannot be had.
inline const ScannerCalls *Sane()
{
    static const auto *calls = static_cast<const ScannerCalls *>(LateCalls("libvornos_sane.so", "VornScannerCalls"));
    return calls;
}

}  // namespace vornos
