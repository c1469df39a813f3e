// The player's registry of text animations: the libraries of its animation folder, their records and
// factories.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "vorn/plugin/CAnimator.h"

#include <cstddef>

namespace player {

class CDLL;

class CAnimMgr : public CBaseObject {
public:
    static constexpr const char *kFolder = "ornaos/liteanim";
    // Records looked at in one library; a library listing this many without an end gives none.
    static constexpr size_t kMaxRecords = 1024;

    CAnimMgr();
    ~CAnimMgr() override;
    CAnimMgr(const CAnimMgr &) = delete;
    CAnimMgr &operator=(const CAnimMgr &) = delete;

    // As the transition manager's loader, over the animation folder.
    long LoadPlugIns(const char *folder = kFolder);
    // A library loaded stays in the table even when its exports are missing (6).
    long LoadPlugIn(const char *title, const char *file);

    size_t Count() const { return records_.Count(); }
    const SAnimRec *Record(size_t i) const { return i < records_.Count() ? records_[i] : nullptr; }
    // 0 for the empty name; the first record of that name; -1 when none.
    long IndexFromName(const char *name) const;
    // 6 for a name not registered; otherwise as CreateAnimatorAt.
    long CreateAnimator(CAnimator **out, CElem *element, CAnimString *text, const char *name, uint8_t in,
                        uint8_t fade, float parameter1, float parameter2, uint8_t last);
    // 1 for an index out of range or a factory that makes nothing valid.
    long CreateAnimatorAt(CAnimator **out, CElem *element, CAnimString *text, long index, uint8_t in,
                          uint8_t fade, float parameter1, float parameter2, uint8_t last);

    // Records before the first empty name, looking at kMaxRecords at most; kMaxRecords when none ends.
    static size_t CountAnimRecords(const SAnimRec *records);

private:
    CDynTable<const SAnimRec *> records_;
    CDynTable<CDLL *> libraries_;
    CDynTable<AnimConstructorProc> constructors_;
};

// Makes the layout elements' animators through the program's animation manager (the one in the player's
// globals); the program installs it at start, before any layout page is read.
void InstallElemAnimators();

}  // namespace player
