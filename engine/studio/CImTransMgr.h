// The registry of transitions: loads the transition plug-ins, lists their names, makes transitions by name.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "vorn/plugin/CBaseTransition.h"

#include <cstdint>
#include <string>
#include <vector>

class CFragment;
class CImage;

class CImTransMgr : public CBaseObject {
public:
    static constexpr size_t kNameBytes = 64;
    static constexpr size_t kListBytes = 16384;

    CImTransMgr();
    ~CImTransMgr() override;
    CImTransMgr(const CImTransMgr &) = delete;
    CImTransMgr &operator=(const CImTransMgr &) = delete;

    // Every library under "ornaos\trans" beside the program.
    long LoadPlugIns();
    // Every library below folder (a POSIX path), in the walk's order; the first failure ends it.
    long LoadPlugInsFrom(const std::string &folder);
    long LoadPlugIn(const char *title, const char *path);

    long Count() const { return long(names_.Count()); }
    // Null outside 0 .. Count() - 1.
    char *GetName(long index);
    // The first exactly equal name, or -1.
    long FindName(const char *name) const;

    // An unknown name makes the default transition, or the fallback when the default is not there (6 when
    // neither is). The caller owns *out and ends it with DeleteAndClear.
    long CreateTransition(CBaseTransition **out, CImage *output, CImage *from, CImage *to, const char *name);
    long CreateTransitionAt(CBaseTransition **out, CImage *output, CImage *from, CImage *to, long index);

    // Whether the transition CreateTransition makes for the name may draw straight into the screen: its
    // library lists it as one that writes exactly the output areas it lists and never reads the output.
    bool DrawsInPlace(const char *name) const;

    // Speed 1 gives half the base, 0.5 gives 1.25 times, 0 twice.
    static float ScaledDuration(float baseDuration, float speed);

    char defaultName[kNameBytes] = "Dissolve";
    char fallbackName[kNameBytes] = "Cut";

private:
    // The name's index, else the default's, else the fallback's; -1 when none is there.
    long IndexFor(const char *name) const;
    // Name and factory go in together or not at all, so entry i always creates transition i.
    long AddName(const char *piece, size_t length, TransConstructorProc factory);

    CDynTable<char *> names_;
    CDynTable<CImage *> images_;
    CDynTable<CFragment *> fragments_;
    CDynTable<TransConstructorProc> factories_;
    std::vector<uint8_t> inPlace_;   // one per name
};
