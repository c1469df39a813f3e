// Opening resource files that lie relative to the program folder, and objects made from them by name.
#pragma once

class CIxText;
class CResourceEnv;
class CTxElement;

// Opens folder + name (at most 127 characters together) relative to the program folder, read-only.
// 0; the resolving failure; 13 when the file is missing or not valid (the object is still in `out`, for
// the caller to delete).
long OpenResourceEnv(const char *folder, const char *name, CResourceEnv *&out);

// A text element set up from the named resource, or null.
CTxElement *NewTextElementFromRes(const char *name, CResourceEnv *env);

// The named string set of the environment, or null when it cannot be made or holds no valid text memory.
CIxText *NewPromptStrings(CResourceEnv *env, const char *setName);
void DeletePromptStrings(CIxText *strings);
