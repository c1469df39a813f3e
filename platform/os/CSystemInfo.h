// Facts about the machine the program runs on: the physical memory figure the start-up check reads.
#pragma once

#include <cstdint>

class CSystemInfo {
public:
    // Bytes of physical memory. The setting VORN_PHYSICAL_MEMORY (a decimal byte count) overrides the
    // machine's figure, so the start-up floor can be tested on any machine.
    static uint64_t PhysicalMemory();
};

// The name the start-up code calls the memory query by.
class CWindowsEnv {
public:
    static uint64_t PhysicalMemory() { return CSystemInfo::PhysicalMemory(); }
};
