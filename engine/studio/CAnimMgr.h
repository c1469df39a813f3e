// The registry of text animations: loads their plug-ins, gives them display names, picks random ones and
// makes animators by name.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "vorn/plugin/CAnimator.h"
#include "vorn/plugin/CBaseTransition.h"

#include <string>

class CFragment;

// Two index spaces that must not mix: records in load order, display entries as listed (sorted).
enum class AnimRecordIndex : long { kNone = -1 };
enum class AnimDisplayIndex : long { kNone = -1 };

// One listed animation: its record in the library and the name shown for it.
struct CDisplayName {
    SAnimRec *record;
    char name[128];
};

class CAnimMgr : public CBaseObject {
public:
    static constexpr long kMaxRecords = 1024;
    // Random picks tried before the choice falls back to a scan.
    static constexpr int kRandomTries = 256;

    CAnimMgr();
    ~CAnimMgr() override;
    CAnimMgr(const CAnimMgr &) = delete;
    CAnimMgr &operator=(const CAnimMgr &) = delete;

    // Every library under "ornaos\anim" beside the program, then the display names.
    long LoadPlugIns();
    long LoadPlugInsFrom(const std::string &folder);
    long LoadPlugIn(const char *title, const char *path);
    // Display names from "ornaos\data\anTranString.dat"; 6 when the file or a list is missing.
    long LoadDisplayNames();
    long LoadDisplayNamesFrom(const std::string &resourceFile);

    long RecordCount() const { return long(records_.Count()); }
    long DisplayCount() const { return long(names_.Count()); }
    SAnimRec *RecordAt(AnimRecordIndex index) const;
    const CDisplayName *DisplayEntry(AnimDisplayIndex index) const;

    // Null when nothing in display entries 1 .. n - 2 qualifies (n the number of records).
    CDisplayName *RandomInAnimation();
    CDisplayName *RandomOutAnimation();

    char *DisplayNameAt(AnimDisplayIndex index);
    SAnimRec *IdFromName(const char *displayName) const;
    AnimDisplayIndex IndexFromName(const char *internalName) const;

    // The caller owns *out and ends it with DeleteAndClear. 6 for an unknown name.
    long CreateAnimator(CAnimator **out, CElem *element, CAnimString *text, const char *internalName,
                        uint8_t in, uint8_t fade, float parameter1, float parameter2, uint8_t last);
    long CreateAnimatorAt(CAnimator **out, CElem *element, CAnimString *text, AnimRecordIndex index,
                          uint8_t in, uint8_t fade, float parameter1, float parameter2, uint8_t last);
    // From an element's out-animation settings (name, inFlag, fade, parameter1, parameter2).
    template <typename Settings>
    long CreateAnimatorFor(CAnimator **out, CElem *element, CAnimString *text, const Settings &settings) {
        return CreateAnimator(out, element, text, settings.name, settings.inFlag, settings.fade,
                              settings.parameter1, settings.parameter2, 0);
    }

    // Where the message about a library without an end to its list comes from (application string 75
    // in the authoring program); a plain text is used while none is set.
    using MessageSource = const char *(*)(long number);
    static void SetMessageSource(MessageSource source);

private:
    CDisplayName *RandomAnimation(bool in);
    AnimRecordIndex RecordFromName(const char *internalName) const;

    CDynTable<SAnimRec *> records_;
    CDynTable<CDisplayName> names_;
    CDynTable<CFragment *> fragments_;
    CDynTable<AnimConstructorProc> constructors_;
};
