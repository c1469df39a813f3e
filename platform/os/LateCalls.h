// Tables of a system library's calls that one of our late libraries hands out (kelvo/core/CLateLibrary.h).
//
// A table is a list of call names, X(name) each. Its struct holds one pointer of each call's own type;
// the late library fills it from the real functions, which the dynamic loader resolves when it loads the
// late library; our code calls through the struct and so never names the system library itself.
#pragma once

#include <string>

#define VORN_LATE_CALL_MEMBER(f) decltype(&::f) f;
#define VORN_LATE_CALL_VALUE(f) &::f,

// Defines the struct TABLE with the calls of LIST.
#define VORN_LATE_CALLS_STRUCT(TABLE, LIST) \
    struct TABLE {                          \
        LIST(VORN_LATE_CALL_MEMBER)         \
    }

// In the late library: the entry ENTRY hands out the one TABLE, filled from LIST.
#define VORN_LATE_CALLS_ENTRY(TABLE, LIST, ENTRY)                                      \
    extern "C" __attribute__((visibility("default"))) const void *ENTRY()                \
    {                                                                                    \
        static const TABLE table{LIST(VORN_LATE_CALL_VALUE)};                            \
        return &table;                                                                   \
    }

namespace vornos {

// The table ENTRY of the late library `file`, loaded on the first call; null when it cannot be had, which
// is said once on stderr ("vorn: late library: ...").
const void *LateCalls(const char *file, const char *entry);

}  // namespace vornos
