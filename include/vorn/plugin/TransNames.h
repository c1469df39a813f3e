// Reading a transition library's name lists: names separated by ';', from outside the program.
#pragma once

#include <cstddef>
#include <cstring>

// Whether name is one of the ';'-separated names of list, reading at most maxBytes of the list (a null
// list names nothing).
inline bool TransNameListed(const char *list, const char *name, size_t maxBytes)
{
    if (!list || !name) return false;
    const size_t total = strnlen(list, maxBytes), wanted = std::strlen(name);
    for (size_t start = 0; start <= total;) {
        const void *semicolon = std::memchr(list + start, ';', total - start);
        const size_t end = semicolon ? size_t(static_cast<const char *>(semicolon) - list) : total;
        if (end - start == wanted && std::memcmp(list + start, name, wanted) == 0) return true;
        if (!semicolon) break;
        start = end + 1;
    }
    return false;
}
