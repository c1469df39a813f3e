/*
 * Makes resource environments, text elements and string sets by name; the caller owns what it
 * gets. The element and string makers check the finished object and delete it on failure, so they
 * return a valid one or null, while OpenResourceEnv leaves an invalid environment in its out
 * parameter.
 */
#include "shell/kit/ResourceHelpers.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"

#include <cstdio>
#include <string>

long OpenResourceEnv(const char *folder, const char *name, CResourceEnv *&out)
{
    // Null until the environment is made, so the two early returns leave the caller nothing to
    // delete.
    out = nullptr;
    char joined[128];
    int n = std::snprintf(joined, sizeof joined, "%s%s", folder ? folder : "", name ? name : "");
    if (n < 0 || n >= static_cast<int>(sizeof joined))
        return kErrBadData;   // a name cut short would open some other file
    std::string path;
    // Any nonzero code is the resolving failure and is passed on unchanged.
    if (long code = CPlatform::ResolveApplRelative(joined, path))
        return code;
    out = new CResourceEnv(path, 1, CResourceEnv::DefFormat, CResourceEnv::DefCreator, CResourceEnv::DefType,
                           nullptr, 0, 1, nullptr, 0x3fffffff);
    return out->IsValid() ? kNoErr : kErrResource;
}

CTxElement *NewTextElementFromRes(const char *name, CResourceEnv *env)
{
    if (!name || !env)
        return nullptr;
    auto *element = new CTxElement(std::string(), CiRect(0, 0, 10, 10));
    if (element->SetupFromRes(name, env) != kNoErr || !element->IsValid()) {
        delete element;
        return nullptr;
    }
    return element;
}

CIxText *NewPromptStrings(CResourceEnv *env, const char *setName)
{
    if (!env || !setName)
        return nullptr;
    auto *strings = new CIxText(env, setName, -1);
    if (!strings->IsValid()) {
        delete strings;
        return nullptr;
    }
    return strings;
}

void DeletePromptStrings(CIxText *strings)
{
    delete strings;
}
