// A named string set of a resource environment, numbered from 0.
#pragma once

#include "kelvo/core/CSpoolMem.h"

#include <string>
#include <vector>

class CResourceEnv;

class CIxText : public CSpoolMem {
public:
    // Not valid when the environment is not valid or has no such set. The last value is the framework's.
    CIxText(CResourceEnv *env, const std::string &setName, long which = -1);

    int32_t Count() const { return int32_t(texts_.size()); }
    // The empty text for n outside 0 .. Count() - 1.
    const char *Text(int32_t n) const;

private:
    std::vector<std::string> texts_;
};
