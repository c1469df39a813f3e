/*
 * Keeps a table of named text animations taken from plug-in libraries and makes animators from
 * them. LoadPlugIn adds a library's records to records_ and, at the same indices, its factory to
 * constructors_, so an index found by name in the first table picks the factory in the second.
 * libraries_ holds the loaded code that the factories live in, so neither table may outlast it.
 * Layout elements come in through callbacks that look up the manager in the player's globals at
 * the time of the call.
 */
#include "player/CAnimMgr.h"

#include "engine/common/CTxElem.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CDLL.h"
#include "player/PlayerGlobals.h"
#include "player/PlayerStrings.h"
#include "player/PlugInHost.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace player {
namespace {

long CreateElemAnimator(CAnimator **out, CElem *element, CAnimString *text, const SAnimSettings &settings,
                        uint8_t last)
{
    // With no manager in the globals the answer is 6, the same as for a name that is not
    // registered.
    CAnimMgr *mgr = Globals().animMgr;
    if (!mgr) return kErrNothing;
    return mgr->CreateAnimator(out, element, text, settings.name, settings.inFlag, settings.fade,
                               settings.parameter1, settings.parameter2, last);
}

// The manager unloads its libraries when it is deleted, taking the animators' code with them.
bool AnimationLibrariesLoaded() { return Globals().animMgr != nullptr; }

}  // namespace

void InstallElemAnimators()
{
    SElemAnimators animators;
    animators.create = CreateElemAnimator;
    animators.loaded = AnimationLibrariesLoaded;
    SetElemAnimators(animators);
}

CAnimMgr::CAnimMgr()
    : records_(CMemPool::Objects(), 0, 32), libraries_(CMemPool::Objects(), 0, 32),
      constructors_(CMemPool::Objects(), 0, 32)
{
    valid = 1;
}

CAnimMgr::~CAnimMgr()
{
    // The tables point at what the libraries supplied, so they are emptied before the libraries
    // are deleted.
    records_.Clear();
    constructors_.Clear();
    for (size_t i = 0; i < libraries_.Count(); ++i)
        delete libraries_[i];
    valid = 0;
}

size_t CAnimMgr::CountAnimRecords(const SAnimRec *records)
{
    size_t n = 0;
    // The bound is tested first, so records[kMaxRecords] is not read. A list whose fourth name is
    // empty counts 3.
    while (n < kMaxRecords && records[n].name[0] != 0)
        ++n;
    return n;
}

long CAnimMgr::LoadPlugIns(const char *folder)
{
    return LoadEachPlugIn(folder, [this](const char *title, const char *path) { return LoadPlugIn(title, path); });
}

long CAnimMgr::LoadPlugIn(const char *title, const char *file)
{
    if (!file)
        return kNoErr;
    std::string name = std::string(kFolder) + "/" + (title ? title : "");
    if (name.size() > 255)
        name.resize(255);
    CDLL *library = new (std::nothrow) CDLL(name.c_str(), nullptr, file);
    if (!library)
        return kErrMemory;
    // A library with no attempted load is dropped here. One that was attempted is kept below, even
    // if it turns out unusable.
    if (!library->LoadAttempted()) {
        delete library;
        return kErrFileNotFound;
    }
    // From here the table owns the library. The later returns leave it there, and the destructor
    // deletes it.
    if (!libraries_.Append(library)) {
        delete library;
        return kErrMemory;
    }
    if (!library->Loaded() || CheckPlugIn(*library, AnimationHost(), name.c_str()) != kNoErr)
        return kErrNothing;
    void *list = nullptr, *constructor = nullptr;
    // GetProc gives 0 on success, so the second export is looked up after the first was found, and
    // either one missing ends the load.
    if (library->GetProc(list, "AnimList") || library->GetProc(constructor, "Constructor"))
        return kErrNothing;
    const SAnimRec *records = reinterpret_cast<AnimListProc>(list)();
    if (!records)
        return kErrNothing;
    size_t n = CountAnimRecords(records);
    // A count of 1024 means no empty name was met, so nothing is registered, yet the load returns
    // 0. A list of 1023 records with an end is accepted.
    if (n == kMaxRecords) {
        ShowPlayerString(kStrAnimMgr);
        return kNoErr;
    }
    for (size_t i = 0; i < n; ++i) {
        // The one factory goes in once per record: three records add it three times, which keeps
        // the indices of the two tables equal.
        if (!constructors_.Append(reinterpret_cast<AnimConstructorProc>(constructor)))
            return kErrMemory;
        if (!records_.Append(&records[i])) {
            // Takes back the factory just added without its record. The library's earlier records
            // stay registered.
            constructors_.Truncate(records_.Count());
            return kErrMemory;
        }
    }
    return kNoErr;
}

long CAnimMgr::IndexFromName(const char *name) const
{
    // A null or empty name means the first animation. With an empty table this index 0 is refused
    // by CreateAnimatorAt.
    if (!name || !*name)
        return 0;
    for (size_t i = 0; i < records_.Count(); ++i)
        if (strncmp(records_[i]->name, name, sizeof records_[i]->name) == 0)
            return long(i);
    return -1;
}

long CAnimMgr::CreateAnimator(CAnimator **out, CElem *element, CAnimString *text, const char *name, uint8_t in,
                              uint8_t fade, float parameter1, float parameter2, uint8_t last)
{
    long index = IndexFromName(name);
    if (index < 0)
        return kErrNothing;
    return CreateAnimatorAt(out, element, text, index, in, fade, parameter1, parameter2, last);
}

long CAnimMgr::CreateAnimatorAt(CAnimator **out, CElem *element, CAnimString *text, long index, uint8_t in,
                                uint8_t fade, float parameter1, float parameter2, uint8_t last)
{
    if (!out)
        return kErrGeneric;
    *out = nullptr;
    if (index < 0 || size_t(index) >= records_.Count())
        return kErrGeneric;
    char name[sizeof(SAnimRec::name)];
    const SAnimRec *record = records_[size_t(index)];
    size_t length = strnlen(record->name, sizeof name - 1);
    std::memcpy(name, record->name, length);
    name[length] = 0;
    const SAnimTextAccess *access = AnimationHost().text;
    // With animations off for the element, the factory at index is still the one called, but it is
    // given this name instead of the record's.
    if (element && access && access->AnimationsOn && !access->AnimationsOn(element))
        std::strcpy(name, "No Animation");
    CMemPool::Data()->Select();
    CAnimator *a = constructors_[size_t(index)](name, element, text, in, fade, C2Vector{parameter1, parameter2}, last);
    CMemPool::Deselect();
    // A factory may return an object that is not valid. It is deleted here and out stays null.
    if (!a || !a->valid) {
        delete a;
        return kErrGeneric;
    }
    *out = a;
    return kNoErr;
}

}  // namespace player
