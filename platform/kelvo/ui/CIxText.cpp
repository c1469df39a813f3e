/*
 * Copies the named string set on construction, so Text returns pointers into this object's own
 * copy, not into the environment.
 */
#include "kelvo/ui/CIxText.h"

#include "kelvo/ui/CResourceEnv.h"

CIxText::CIxText(CResourceEnv *env, const std::string &setName, long)
{
    if (!env || !env->IsValid()) return;
    const std::vector<std::string> *set = env->StringSet(setName);
    if (!set) return;
    texts_ = *set;
    valid = 1;
}

const char *CIxText::Text(int32_t n) const
{
    if (n < 0 || n >= Count()) return "";
    return texts_[size_t(n)].c_str();
}
