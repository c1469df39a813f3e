// Root of every framework and system class: a virtual destructor and the valid flag convention.
#pragma once

#include <cstdint>

class CBaseObject {
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject &) = default;
    CBaseObject &operator=(const CBaseObject &) = default;

    // Set at the end of a successful constructor; callers test it and delete invalid objects.
    bool IsValid() const { return valid != 0; }

protected:
    uint8_t valid = 0;
};
