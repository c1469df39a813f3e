/*
 * Loads transition libraries, keeps their names and constructors, and makes transitions by name or
 * by index. names_, factories_ and inPlace_ run in parallel: one index picks a name, its
 * constructor and its in-place flag, so they must grow together. CreateTransition and DrawsInPlace
 * both resolve a name through IndexFor, so for the same name they speak of the same entry.
 */
#include "player/CImTransMgr.h"

#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CDLL.h"
#include "player/PlugInHost.h"
#include "vorn/plugin/TransNames.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace player {

// Writes into the text it walks: "Cut;Wipe" gives "Cut", then "Wipe", then null. The null is what
// ends the loop in AddNames.
char *SplitAtSemicolon(char *&cursor)
{
    char *piece = cursor;
    if (!piece)
        return nullptr;
    char *semicolon = std::strchr(piece, ';');
    if (semicolon) {
        *semicolon = 0;
        cursor = semicolon + 1;
    } else {
        cursor = nullptr;
    }
    return piece;
}

CImTransMgr::CImTransMgr()
    : names_(CMemPool::Objects(), 0, 32), libraries_(CMemPool::Objects(), 0, 32), factories_(CMemPool::Objects(), 0, 32)
{
    valid = 1;
}

// The tables hold plain pointers, so the name arrays and libraries they own are deleted here by
// hand; factories_ holds only addresses and owns nothing.
CImTransMgr::~CImTransMgr()
{
    for (size_t i = 0; i < names_.Count(); ++i)
        delete[] names_[i];
    for (size_t i = 0; i < libraries_.Count(); ++i)
        delete libraries_[i];
    valid = 0;
}

long CImTransMgr::LoadPlugIns(const char *folder)
{
    return LoadEachPlugIn(folder, [this](const char *title, const char *path) { return LoadPlugIn(title, path); });
}

long CImTransMgr::LoadPlugIn(const char *title, const char *file)
{
    if (!file)
        return kNoErr;
    std::string name = std::string(kFolder) + "/" + (title ? title : "");
    if (name.size() > 255)
        name.resize(255);
    auto library = std::unique_ptr<CDLL>(new (std::nothrow) CDLL(name.c_str(), nullptr, file));
    if (!library)
        return kErrMemory;
    // A library that was never tried counts as a missing file (-43), while one that was tried and
    // did not load is only passed over (6).
    if (!library->LoadAttempted())
        return kErrFileNotFound;
    if (!library->Loaded())
        return kErrNothing;
    if (CheckPlugIn(*library, TransitionHost(), name.c_str()) != kNoErr)
        return kErrNothing;
    void *list = nullptr, *constructor = nullptr;
    if (library->GetProc(list, "TransList") || library->GetProc(constructor, "Constructor"))
        return kErrNothing;
    const char *names = reinterpret_cast<TransListProc>(list)();
    if (!names)
        return kErrNothing;
    auto copy = std::unique_ptr<char[]>(new (std::nothrow) char[kListBytes]);
    if (!copy)
        return kErrMemory;
    // Reads at most 16383 characters, which leaves room for the terminator; a longer list is cut
    // there.
    size_t length = strnlen(names, kListBytes - 1);
    std::memcpy(copy.get(), names, length);
    copy[length] = 0;

    // This entry point is optional: a library without it still loads, with a null in-place list.
    void *inPlaceList = nullptr;
    if (library->GetProc(inPlaceList, "TransInPlace"))
        inPlaceList = nullptr;

    // Ownership moves only after the append has succeeded; until then the unique_ptr still deletes
    // the library on the way out. The library is stored before its names, so no registered
    // constructor belongs to a library the table does not hold.
    if (!libraries_.Append(library.get()))
        return kErrMemory;
    library.release();
    const size_t first = names_.Count();
    const long rc = AddNames(copy.get(), reinterpret_cast<TransConstructorProc>(constructor));
    const char *inPlace = inPlaceList ? reinterpret_cast<TransListProc>(inPlaceList)() : nullptr;
    // The result of AddNames is held back until the flags are set, because names added before it
    // ran out of memory stay registered and need theirs. With 3 names before and 2 added, first is
    // 3 and entries 3 and 4 are filled.
    inPlace_.resize(names_.Count(), 0);
    for (size_t i = first; i < names_.Count(); ++i)
        inPlace_[i] = TransNameListed(inPlace, names_[i], kListBytes) ? 1 : 0;
    return rc;
}

long CImTransMgr::AddNames(const char *list, TransConstructorProc factory)
{
    std::string text(list);
    char *cursor = text.data();
    while (char *piece = SplitAtSemicolon(cursor)) {
        char *name = new (std::nothrow) char[kNameBytes]();
        if (!name)
            return kErrMemory;
        // The array starts zeroed, so copying at most 63 characters leaves a terminator; longer
        // names are cut.
        std::strncpy(name, piece, kNameBytes - 1);
        // The factory goes in first. If the name then fails to go in, the truncation drops that
        // factory again and both tables keep the same length.
        if (!factories_.Append(factory) || !names_.Append(name)) {
            factories_.Truncate(names_.Count());
            delete[] name;
            return kErrMemory;
        }
    }
    return kNoErr;
}

const char *CImTransMgr::GetName(long index) const
{
    if (index < 0 || size_t(index) >= names_.Count())
        return nullptr;
    return names_[size_t(index)];
}

long CImTransMgr::FindName(const char *name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < names_.Count(); ++i)
        if (std::strcmp(names_[i], name) == 0)
            return long(i);
    return -1;
}

long CImTransMgr::CreateTransition(CBaseTransition **out, CImage *output, CImage *from, CImage *to,
                                   const char *name)
{
    const long index = IndexFor(name);
    if (index < 0)
        return kErrNothing;
    return CreateTransitionAt(out, output, from, to, index);
}

long CImTransMgr::IndexFor(const char *name) const
{
    const long index = FindName(name);
    // The inner search only decides which name to look up. With "Cut" registered but not
    // "Dissolve", an unknown name gives the index of "Cut"; with neither, the outer search gives
    // -1.
    return index >= 0 ? index : FindName(FindName(defaultName_) >= 0 ? defaultName_ : fallbackName_);
}

bool CImTransMgr::DrawsInPlace(const char *name) const
{
    const long index = IndexFor(name);
    return index >= 0 && size_t(index) < inPlace_.size() && inPlace_[size_t(index)] != 0;
}

long CImTransMgr::CreateTransitionAt(CBaseTransition **out, CImage *output, CImage *from, CImage *to, long index)
{
    if (!out)
        return kErrGeneric;
    *out = nullptr;
    if (index < 0 || size_t(index) >= names_.Count())
        return kErrGeneric;
    // The data pool is selected for the constructor call alone, and deselected before the result
    // is checked so that the failing return leaves it deselected too.
    CMemPool::Data()->Select();
    CBaseTransition *t = factories_[size_t(index)](names_[size_t(index)], output, from, to);
    CMemPool::Deselect();
    if (!t || !t->valid) {
        delete t;
        return kErrGeneric;
    }
    *out = t;
    return kNoErr;
}

float CImTransMgr::ScaledDuration(float base, float speed)
{
    // Speed 0 gives twice the base, 0.5 gives 1.25 times and 1 gives half of it.
    return base * (0.5f + 1.5f * (1.0f - speed));
}

}  // namespace player
