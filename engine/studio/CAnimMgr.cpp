/*
 * Fills a table of animation records and a matching table of constructors from plug-in libraries,
 * then builds a third table with the names to show. The libraries must be loaded before the names,
 * because the names are made by walking the records present at that moment. Lookups turn a name
 * into a record or an index, and making an animator calls the constructor found at the record's
 * index. Records and constructors point into the libraries, so the manager owns these and keeps
 * them until it is destroyed.
 */
#include "engine/studio/CAnimMgr.h"

#include "engine/studio/AnimTextAccess.h"
#include "engine/common/PlugInHandshake.h"
#include "os/CPlugInWalk.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/code/CFragment.h"
#include "kelvo/core/CMath.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace {

// Shared by all managers, and null until SetMessageSource is called; LoadPlugIn then uses its
// built-in text.
CAnimMgr::MessageSource g_messages = nullptr;
constexpr long kTooManyRecordsString = 75;

// Keeps the data pool selected for one scope. The destructor deselects it however the scope is
// left.
struct DataPoolSelection {
    DataPoolSelection() { CMemPool::Data()->Select(); }
    ~DataPoolSelection() { CMemPool::Deselect(); }
};

// Record names live in plug-in memory: never read past the 64 bytes of the field.
std::string_view RecordName(const SAnimRec *record) {
    return std::string_view(record->name, strnlen(record->name, sizeof record->name));
}

void CopyBounded(char *out, size_t bytes, std::string_view text) {
    // The size must be at least 1, or the subtraction wraps round. Text that is too long is cut to
    // leave room for the terminator: 200 characters into a 128-byte field keep 127.
    size_t n = std::min(text.size(), bytes - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Lower-cased copies compared as signed bytes: the system's one ordering of names.
int CompareNoCase(const char *a, const char *b) {
    for (;; ++a, ++b) {
        // Only A to Z are folded. Bytes from 0x80 up count as negative and so sort before the
        // ASCII characters.
        signed char ca = static_cast<signed char>(*a >= 'A' && *a <= 'Z' ? *a + 32 : *a);
        signed char cb = static_cast<signed char>(*b >= 'A' && *b <= 'Z' ? *b + 32 : *b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

// A pair with an empty name counts as equal; qsort copes with that, std::sort would not.
int CompareDisplayNames(const void *a, const void *b) {
    const char *x = static_cast<const CDisplayName *>(a)->name;
    const char *y = static_cast<const CDisplayName *>(b)->name;
    if (!*x || !*y) return 0;
    return CompareNoCase(x, y);
}

}  // namespace

void CAnimMgr::SetMessageSource(MessageSource source) { g_messages = source; }

CAnimMgr::CAnimMgr()
    : records_(CMemPool::Objects(), 0, 32, 1.0f), names_(CMemPool::Objects(), 0, 32, 1.0f),
      fragments_(CMemPool::Objects(), 0, 32, 1.0f), constructors_(CMemPool::Objects(), 0, 32, 1.0f) {
    valid = records_.IsValid() && names_.IsValid() && fragments_.IsValid() && constructors_.IsValid();
}

CAnimMgr::~CAnimMgr() {
    // The entries in these two tables point at records inside the libraries, so they are dropped
    // before the libraries are deleted.
    records_.Clear();
    names_.Clear();
    for (size_t i = 0; i < fragments_.Count(); ++i) delete fragments_[i];
}

long CAnimMgr::LoadPlugIns() {
    std::string folder;
    long code = CPlatform::ResolveApplRelative("ornaos\\anim", folder);
    if (code != kNoErr) return code;
    code = LoadPlugInsFrom(folder);
    if (code != kNoErr) return code;
    return LoadDisplayNames();
}

long CAnimMgr::LoadPlugInsFrom(const std::string &folder) {
    return CPlugInWalk::LoadEach(folder, [this](const char *title, const char *path) { return LoadPlugIn(title, path); });
}

long CAnimMgr::LoadPlugIn(const char *title, const char *path) {
    long code = kNoErr;
    // If the allocation fails the constructor does not run and code still says kNoErr, so the
    // pointer has to be tested before the code.
    std::unique_ptr<CFragment> library(new (std::nothrow) CFragment(code, path ? path : ""));
    if (!library) return kErrMemory;
    if (code != kNoErr) return code;
    // From here kNoErr can also mean that the library was passed over: one that is not valid or
    // fails the handshake is deleted by the unique_ptr, and the folder walk is given no error.
    if (!library->IsValid()) return kNoErr;
    if (!PlugInAgrees(*library, title, &AnimTextAccess())) return kNoErr;

    AnimListProc list = nullptr;
    AnimConstructorProc constructor = nullptr;
    code = library->GetProcedure("AnimList_", list);
    if (code == kNoErr) code = library->GetProcedure("Constructor_", constructor);
    if (code == kErrNotFound || !list || !constructor) return kErrMemory;
    if (code != kNoErr) return code;

    // Ownership passes to fragments_ only when Append succeeds; until release() the unique_ptr
    // still deletes the library on a return. After that the library stays with the manager even if
    // it adds no animation.
    if (!fragments_.Append(library.get())) return kErrMemory;
    library.release();

    const SAnimRec *array = list();
    if (!array) return kNoErr;
    // An empty name ends the list, and the limit is tested before the record is read. A list of
    // 1023 named records and an end is taken whole; with 1024 named records the count reaches the
    // limit and none is taken.
    long count = 0;
    while (count < kMaxRecords && array[count].name[0] != 0) ++count;
    if (count == kMaxRecords) {
        const char *text = g_messages ? g_messages(kTooManyRecordsString) : nullptr;
        CAppl::Notify(text && *text ? text
                                    : "A text animation library lists more animations than can be used; "
                                      "none of its animations is offered.");
        return kNoErr;
    }
    // Room is made in both tables before either grows, because record i and constructor i must
    // stay a pair: CreateAnimatorAt uses one index for both.
    if (!records_.Reserve(size_t(count)) || !constructors_.Reserve(size_t(count))) return kErrMemory;
    for (long i = 0; i < count; ++i) {
        records_.Append(const_cast<SAnimRec *>(&array[i]));
        constructors_.Append(constructor);
    }
    return kNoErr;
}

long CAnimMgr::LoadDisplayNames() {
    std::string file;
    long code = CPlatform::ResolveApplRelative("ornaos\\data\\anTranString.dat", file);
    if (code != kNoErr) return kErrNothing;
    return LoadDisplayNamesFrom(file);
}

// Appends to names_ without clearing it, so a second call would list each animation again.
long CAnimMgr::LoadDisplayNamesFrom(const std::string &resourceFile) {
    CResourceEnv env(resourceFile);
    if (!env.IsValid()) return kErrNothing;
    CIxText localized(&env, "localizedAnimNames");
    CIxText internal(&env, "internalAnimNames");
    if (!localized.IsValid() || !internal.IsValid()) return kErrNothing;

    // A record gets one entry for each internal name equal to its own, showing the localized text
    // at the same position j, or a single entry with its own name when none matches. A name listed
    // twice gives two entries for one record, so names_ can be longer than records_.
    for (size_t r = 0; r < records_.Count(); ++r) {
        SAnimRec *record = records_[r];
        std::string_view own = RecordName(record);
        bool matched = false;
        for (int32_t j = 0; j < internal.Count(); ++j) {
            if (own != internal.Text(j)) continue;
            CDisplayName entry{record, {}};
            CopyBounded(entry.name, sizeof entry.name, localized.Text(j));
            if (!names_.Append(entry)) return kErrMemory;
            matched = true;
        }
        if (!matched) {
            CDisplayName entry{record, {}};
            CopyBounded(entry.name, sizeof entry.name, own);
            if (!names_.Append(entry)) return kErrMemory;
        }
    }
    // The first entry stays first: it is what an empty name means.
    if (names_.Count() > 2)
        std::qsort(names_.Elements() + 1, names_.Count() - 1, sizeof(CDisplayName), CompareDisplayNames);
    return kNoErr;
}

SAnimRec *CAnimMgr::RecordAt(AnimRecordIndex index) const {
    long i = long(index);
    // The sign is tested before the cast to size_t, so kNone and other negative values give null.
    return i >= 0 && size_t(i) < records_.Count() ? records_[size_t(i)] : nullptr;
}

const CDisplayName *CAnimMgr::DisplayEntry(AnimDisplayIndex index) const {
    long i = long(index);
    return i >= 0 && size_t(i) < names_.Count() ? &names_[size_t(i)] : nullptr;
}

CDisplayName *CAnimMgr::RandomInAnimation() { return RandomAnimation(true); }
CDisplayName *CAnimMgr::RandomOutAnimation() { return RandomAnimation(false); }

CDisplayName *CAnimMgr::RandomAnimation(bool in) {
    long n = long(records_.Count());
    if (n < 2) return nullptr;
    auto qualifies = [&](long i) -> CDisplayName * {
        // The draw is based on the number of records, but the index goes into names_, so it is
        // checked against that table's own size.
        if (i < 0 || size_t(i) >= names_.Count()) return nullptr;
        CDisplayName &entry = names_[size_t(i)];
        const SAnimRec *r = entry.record;
        return (in ? r->canIn : r->canOut) && !r->noRandom ? &entry : nullptr;
    };
    for (int tries = 0; tries < kRandomTries; ++tries) {
        float u = CMath::UnitFraction(CMath::gs);
        // For u from 0 up to but not including 1, 10 records give u * 8 + 1, which truncates to 1
        // through 8. With 2 records the result is 1 whatever u is, and the scan below covers the
        // same range.
        if (CDisplayName *entry = qualifies(long(u * float(n - 2) + 1.0f))) return entry;
    }
    // Luck ran out: settle the question rather than draw for ever.
    for (long i = 1; i <= std::max(1L, n - 2); ++i)
        if (CDisplayName *entry = qualifies(i)) return entry;
    return nullptr;
}

// Hands out the table's own writable 128-byte buffer, not a copy.
char *CAnimMgr::DisplayNameAt(AnimDisplayIndex index) {
    long i = long(index);
    return i >= 0 && size_t(i) < names_.Count() ? names_[size_t(i)].name : nullptr;
}

// Looks up the name as shown, with case significant, although the sort ignores it. An empty name
// means the first entry, and when two entries show the same name the earlier one wins.
SAnimRec *CAnimMgr::IdFromName(const char *displayName) const {
    if (names_.Count() == 0 || !displayName) return nullptr;
    if (!*displayName) return names_[0].record;
    for (size_t i = 0; i < names_.Count(); ++i)
        if (std::strcmp(names_[i].name, displayName) == 0) return names_[i].record;
    return nullptr;
}

// Gives a position in the sorted display list, whereas RecordFromName gives one in load order, so
// the same name may yield different numbers. If a record has several entries, the earliest is
// returned.
AnimDisplayIndex CAnimMgr::IndexFromName(const char *internalName) const {
    if (!internalName) return AnimDisplayIndex::kNone;
    if (!*internalName) return AnimDisplayIndex(0);
    for (size_t i = 0; i < names_.Count(); ++i)
        if (RecordName(names_[i].record) == internalName) return AnimDisplayIndex(long(i));
    return AnimDisplayIndex::kNone;
}

AnimRecordIndex CAnimMgr::RecordFromName(const char *internalName) const {
    if (!internalName) return AnimRecordIndex::kNone;
    // Index 0 is returned even when no record is loaded; the range check in CreateAnimatorAt
    // catches that case.
    if (!*internalName) return AnimRecordIndex(0);
    for (size_t i = 0; i < records_.Count(); ++i)
        if (RecordName(records_[i]) == internalName) return AnimRecordIndex(long(i));
    return AnimRecordIndex::kNone;
}

long CAnimMgr::CreateAnimator(CAnimator **out, CElem *element, CAnimString *text, const char *internalName,
                              uint8_t in, uint8_t fade, float parameter1, float parameter2, uint8_t last) {
    AnimRecordIndex index = RecordFromName(internalName);
    if (index == AnimRecordIndex::kNone) {
        if (out) *out = nullptr;
        return kErrNothing;
    }
    return CreateAnimatorAt(out, element, text, index, in, fade, parameter1, parameter2, last);
}

long CAnimMgr::CreateAnimatorAt(CAnimator **out, CElem *element, CAnimString *text, AnimRecordIndex index,
                                uint8_t in, uint8_t fade, float parameter1, float parameter2, uint8_t last) {
    if (!out) return kErrGeneric;
    *out = nullptr;
    long i = long(index);
    if (i < 0 || size_t(i) >= records_.Count()) return kErrGeneric;
    // The plug-in gets a copy it may write into, never our table or its own record.
    char name[64];
    const SAnimTextAccess &access = AnimTextAccess();
    // An element with its animations off still gets an animator: the constructor of the chosen
    // record is called, but with the name "No Animation". Without an element, or when the access
    // table has no AnimationsOn, the record's own name is passed.
    bool animationsOff = element && access.AnimationsOn && !access.AnimationsOn(element);
    CopyBounded(name, sizeof name, animationsOff ? std::string_view("No Animation") : RecordName(records_[size_t(i)]));
    CAnimator *made = nullptr;
    {
        // The inner braces end the pool selection before the result is checked and perhaps
        // deleted.
        DataPoolSelection pool;
        made = constructors_[size_t(i)](name, element, text, in, fade, C2Vector{parameter1, parameter2}, last);
    }
    // An animator that was made but is not valid is deleted here, so on failure the caller finds
    // null in *out and has nothing to free.
    if (!made || !made->valid) {
        DeleteAndClear(&made);
        return kErrGeneric;
    }
    *out = made;
    return kNoErr;
}
