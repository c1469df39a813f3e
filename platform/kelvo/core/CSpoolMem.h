// Memory that is reached only while held: the base of spooled tables, pictures and text sets, and its guard.
//
// Linux never spools, so a hold only counts. Holds nest, and a held object may still grow.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>

class CSpoolMem : public CBaseObject {
public:
    CSpoolMem() = default;
    // A copy starts unheld: holds belong to the callers of one object.
    CSpoolMem(const CSpoolMem &other) : CBaseObject(other) {}
    CSpoolMem &operator=(const CSpoolMem &other)
    {
        CBaseObject::operator=(other);
        return *this;
    }

    // False when the hold cannot be had; callers then give 9 or false.
    bool Hold();
    // Asserts in debug builds when nothing is held.
    void Release();
    int HoldCount() const { return holds_; }

    // The default storage behaviour for messages a storage procedure does not handle: 0.
    static long StorageP(CSpoolMem *object, long message, void *data);

    // Test seam: while set, every Hold fails.
    static void SetHoldFaultForTest(bool fail);

private:
    int32_t holds_ = 0;
};

// Holds an object for the life of the guard.
class CHolder {
public:
    explicit CHolder(CSpoolMem *object) : object_(object) { held_ = object_ && object_->Hold(); }
    ~CHolder()
    {
        if (held_) object_->Release();
    }
    CHolder(const CHolder &) = delete;
    CHolder &operator=(const CHolder &) = delete;

    bool IsHeld() const { return held_; }
    explicit operator bool() const { return held_; }

private:
    CSpoolMem *object_;
    bool held_ = false;
};
