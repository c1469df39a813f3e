/*
 * Holds one set of callbacks, copied whole on each install.
 */
#include "effects/OutRoomServices.h"

namespace {
COutRoomServices g_services;
}

void SetOutRoomServices(const COutRoomServices &services) { g_services = services; }
const COutRoomServices &OutRoomServices() { return g_services; }
