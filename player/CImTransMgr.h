// The player's registry of transitions: the libraries of its transition folder, their names and factories.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "vorn/plugin/CBaseTransition.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CImage;

namespace player {

class CDLL;

class CImTransMgr : public CBaseObject {
public:
    static constexpr size_t kNameBytes = 64;
    static constexpr size_t kListBytes = 16384;
    static constexpr const char *kFolder = "ornaos/litetrans";

    CImTransMgr();
    ~CImTransMgr() override;
    CImTransMgr(const CImTransMgr &) = delete;
    CImTransMgr &operator=(const CImTransMgr &) = delete;

    // Every library of the folder (relative to the program's folder, or a POSIX path): 0 also for a
    // missing or empty folder; 9 out of memory. A library that cannot be loaded, fails the handshake or
    // lacks an entry point is passed over.
    long LoadPlugIns(const char *folder = kFolder);
    // 0; 6 passed over (not loadable, no handshake, an entry point missing, no list); -43 the file is
    // not there; 9 out of memory. With no file, 0 and nothing loaded.
    long LoadPlugIn(const char *title, const char *file);

    size_t Count() const { return names_.Count(); }
    // Null outside 0 .. Count() - 1.
    const char *GetName(long index) const;
    // The first equal name (exact bytes); -1 when none.
    long FindName(const char *name) const;
    // An unknown name makes the default transition, else the fallback; 6 when neither is registered.
    long CreateTransition(CBaseTransition **out, CImage *output, CImage *from, CImage *to, const char *name);
    // 1 for an index out of range, or a factory that makes nothing or an object not valid.
    long CreateTransitionAt(CBaseTransition **out, CImage *output, CImage *from, CImage *to, long index);
    static float ScaledDuration(float base, float speed);
    // Whether the transition CreateTransition makes for the name may draw straight into the screen: its
    // library lists it as one that writes exactly the output areas it lists and never reads the output.
    bool DrawsInPlace(const char *name) const;

    const char *DefaultName() const { return defaultName_; }
    const char *FallbackName() const { return fallbackName_; }

private:
    long AddNames(const char *list, TransConstructorProc factory);
    // The name's index, else the default's, else the fallback's; -1 when none is registered.
    long IndexFor(const char *name) const;

    char defaultName_[kNameBytes] = "Dissolve";
    char fallbackName_[kNameBytes] = "Cut";
    CDynTable<char *> names_;
    CDynTable<CDLL *> libraries_;
    CDynTable<TransConstructorProc> factories_;
    std::vector<uint8_t> inPlace_;   // one per name
};

// The text up to the next ';', which is cut there; after the last piece the cursor becomes null.
char *SplitAtSemicolon(char *&cursor);

}  // namespace player
