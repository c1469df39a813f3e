// Builds elements and their trees from the element descriptions of a resource environment.
#pragma once

#include <string>

class CElement;
class CResourceEnv;

class CResBuilder {
public:
    // The element a description makes, with its children unless they are deferred. 13 for a bad
    // environment, 9 or the image's code when a picture cannot be had; out is null on failure.
    static long Build(CResourceEnv *env, const void *desc, CElement *&out);
    // The named resource element of env ("elements"): 13 not valid, 14 no such name.
    static long CreateNamed(CResourceEnv *env, const std::string &name, CElement *&out);
    // The description's children, appended to parent.
    static long BuildChildren(CResourceEnv *env, const void *desc, CElement *parent);
    // Applies the description's fields to an element that exists (its kind is not changed).
    static long Setup(CResourceEnv *env, const void *desc, CElement *element);
};
