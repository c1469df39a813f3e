// libvornos_cairo.so: printing's table of cairo calls (os/CairoCalls.h).
#include "os/CairoCalls.h"

namespace vornos {

VORN_LATE_CALLS_ENTRY(CairoCalls, VORN_CAIRO_CALLS, VornCairoCalls)

}  // namespace vornos
