// The creation record callers hand to CElement::AddDescendent: the spool environment and table growth.
#pragma once

#include <cstdint>

// Table growth parameters: an initial count, a growth step and a growth factor.
struct CDynParms {
    int32_t initial = 0;
    int32_t step = 32;
    float factor = 1.0f;
    CDynParms() = default;
    CDynParms(int32_t i, int32_t s, float f) : initial(i), step(s), factor(f) {}
};

// Linux keeps child tables in ordinary containers, so the record is accepted and kept for nobody.
struct CExSysCreation {
    void *environment = nullptr;
    CDynParms parms;
    CExSysCreation() = default;
    CExSysCreation(void *env, const CDynParms &p) : environment(env), parms(p) {}
};
