// libvornos_sane.so: the scanner's table of SANE calls (os/ScannerCalls.h).
#include "os/ScannerCalls.h"

namespace vornos {

VORN_LATE_CALLS_ENTRY(ScannerCalls, VORN_SCANNER_CALLS, VornScannerCalls)

}  // namespace vornos
