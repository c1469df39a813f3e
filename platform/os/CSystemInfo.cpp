#include "os/CSystemInfo.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

uint64_t CSystemInfo::PhysicalMemory()
{
    if (const char *setting = std::getenv("VORN_PHYSICAL_MEMORY"); setting && *setting) {
        char *end = nullptr;
        errno = 0;
        unsigned long long bytes = std::strtoull(setting, &end, 10);
        if (errno == 0 && end && *end == '\0')
            return bytes;
        // A malformed setting is ignored rather than read as 0, which would refuse to start.
    }
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}
