// A transition for the host tests: draws nothing, says which library made it through its base duration.
#pragma once

#include "vorn/plugin/PlugInExport.h"

#include <cstring>
#include <new>

class CTestTransition : public CBaseTransition {
public:
    CTestTransition(CImage *o, CImage *f, CImage *t, float seconds, bool complete) : CBaseTransition(o, f, t, seconds) {
        updates = new (std::nothrow) CTransUpdateTable(nullptr, 1, 1, 1.0f);
        valid = complete && updates ? 1 : 0;
    }
    ~CTestTransition() override { delete updates; }
    void SetTime(float) override {}
};
