/*
 * Loads transition plug-ins from a folder and makes transition objects from them by name or index.
 * LoadPlugIn asks each library for a semicolon-separated list of names and one constructor, then
 * files every name beside that constructor; the name, constructor and in-place tables share one
 * index, which is what the lookups return. Creation by name goes through IndexFor, so an unknown
 * name may still yield a default transition, whereas creation by index takes no substitute. The
 * libraries are kept until the manager is destroyed, because the stored constructors point into
 * them.
 */
#include "engine/studio/CImTransMgr.h"

#include "engine/common/PlugInHandshake.h"
#include "os/CPlugInWalk.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/code/CFragment.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CImage.h"
#include "vorn/plugin/TransNames.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Keeps the data pool selected while plug-in code allocates.
struct DataPoolSelection {
    DataPoolSelection() { CMemPool::Data()->Select(); }
    ~DataPoolSelection() { CMemPool::Deselect(); }
};

}  // namespace

CImTransMgr::CImTransMgr()
    : names_(CMemPool::Objects(), 0, 32, 1.0f), images_(CMemPool::Objects(), 0, 32, 1.0f),
      fragments_(CMemPool::Objects(), 0, 32, 1.0f), factories_(CMemPool::Objects(), 0, 32, 1.0f) {
    valid = names_.IsValid() && images_.IsValid() && fragments_.IsValid() && factories_.IsValid();
}

CImTransMgr::~CImTransMgr() {
    for (size_t i = 0; i < images_.Count(); ++i) delete images_[i];
    for (size_t i = 0; i < names_.Count(); ++i) delete[] names_[i];
    for (size_t i = 0; i < fragments_.Count(); ++i) delete fragments_[i];
}

long CImTransMgr::LoadPlugIns() {
    std::string folder;
    long code = CPlatform::ResolveApplRelative("ornaos\\trans", folder);
    if (code != kNoErr) return code;
    return LoadPlugInsFrom(folder);
}

long CImTransMgr::LoadPlugInsFrom(const std::string &folder) {
    return CPlugInWalk::LoadEach(folder, [this](const char *title, const char *path) { return LoadPlugIn(title, path); });
}

long CImTransMgr::LoadPlugIn(const char *title, const char *path) {
    // The found path is loaded, so a library in a sub-folder is the one the walk saw.
    long code = kNoErr;
    std::unique_ptr<CFragment> library(new (std::nothrow) CFragment(code, path ? path : ""));
    if (!library) return kErrMemory;
    if (code != kNoErr) return code;
    // A library that is not valid, or that fails the handshake below, is passed over without an
    // error and adds no names.
    if (!library->IsValid()) return kNoErr;
    if (!PlugInAgrees(*library, title, nullptr)) return kNoErr;

    TransListProc list = nullptr;
    code = library->GetProcedure("TransList_", list);
    if (code == kErrNotFound || !list) return kErrNothing;
    if (code != kNoErr) return code;
    TransConstructorProc factory = nullptr;
    code = library->GetProcedure("Constructor_", factory);
    if (code == kErrNotFound || !factory) return kErrMemory;
    if (code != kNoErr) return code;
    TransListProc inPlaceList = nullptr;
    // This export is optional: without it the library's transitions are all marked as not drawing
    // in place.
    if (library->GetProcedure("TransInPlace_", inPlaceList) != kNoErr) inPlaceList = nullptr;

    // The list is outside input: copied with room for the terminating zero, and a null list has no names.
    const char *text = list();
    std::unique_ptr<char[]> copy(new (std::nothrow) char[kListBytes]);
    if (!copy) return kErrMemory;
    size_t length = text ? strnlen(text, kListBytes - 1) : 0;
    if (text) std::memcpy(copy.get(), text, length);
    copy[length] = 0;

    // The library is stored before its names, so no filed constructor can outlive its code. If the
    // append fails, the unique_ptr still owns the library and deletes it; release comes only after
    // success.
    if (!fragments_.Append(library.get())) return kErrMemory;
    library.release();
    if (!text) return kNoErr;

    const size_t first = names_.Count();
    const char *piece = copy.get();
    for (;;) {
        const char *semicolon = std::strchr(piece, ';');
        // For "Fade;Wipe" the first pass takes 4 characters up to the semicolon, and the second
        // takes the 4 left before the terminating zero and ends the loop.
        size_t n = semicolon ? size_t(semicolon - piece) : std::strlen(piece);
        code = AddName(piece, n, factory);
        if (code != kNoErr) break;
        if (!semicolon) break;
        piece = semicolon + 1;
    }
    // Also reached when AddName failed part-way: the names filed before the failure stay usable,
    // so they need their flags too. Starting at first leaves the flags of earlier libraries alone.
    const char *inPlace = inPlaceList ? inPlaceList() : nullptr;
    inPlace_.resize(names_.Count(), 0);
    for (size_t i = first; i < names_.Count(); ++i) inPlace_[i] = TransNameListed(inPlace, names_[i], kListBytes) ? 1 : 0;
    return code;
}

long CImTransMgr::AddName(const char *piece, size_t length, TransConstructorProc factory) {
    // Room is made in both tables before either is appended to, so a shortage of memory cannot
    // leave a name without its constructor and shift every later index.
    if (!names_.Reserve(1) || !factories_.Reserve(1)) return kErrMemory;
    char *name = new (std::nothrow) char[kNameBytes];
    if (!name) return kErrMemory;
    // A longer name is cut to fit with its terminating zero, and FindName then matches only the
    // cut form.
    length = std::min(length, kNameBytes - 1);
    std::memcpy(name, piece, length);
    name[length] = 0;
    names_.Append(name);
    factories_.Append(factory);
    return kNoErr;
}

char *CImTransMgr::GetName(long index) {
    if (index < 0 || size_t(index) >= names_.Count()) return nullptr;
    return names_[size_t(index)];
}

// Letter case counts, and when two libraries list the same name the one filed first is found.
long CImTransMgr::FindName(const char *name) const {
    if (!name) return -1;
    for (size_t i = 0; i < names_.Count(); ++i)
        if (std::strcmp(names_[i], name) == 0) return long(i);
    return -1;
}

long CImTransMgr::CreateTransition(CBaseTransition **out, CImage *output, CImage *from, CImage *to,
                                   const char *name) {
    const long index = IndexFor(name);
    if (index == -1) return kErrNothing;
    return CreateTransitionAt(out, output, from, to, index);
}

// Tries the name itself, then defaultName, then fallbackName, and gives -1 when none of them is
// filed. A null name is never found, so it too ends at the default.
long CImTransMgr::IndexFor(const char *name) const {
    const long index = FindName(name);
    return index != -1 ? index : FindName(FindName(defaultName) != -1 ? defaultName : fallbackName);
}

// Answers for the transition that CreateTransition would really make, so an unknown name reports
// the flag of its substitute.
bool CImTransMgr::DrawsInPlace(const char *name) const {
    const long index = IndexFor(name);
    return index >= 0 && size_t(index) < inPlace_.size() && inPlace_[size_t(index)] != 0;
}

long CImTransMgr::CreateTransitionAt(CBaseTransition **out, CImage *output, CImage *from, CImage *to,
                                     long index) {
    if (!out) return kErrGeneric;
    *out = nullptr;
    if (index < 0 || size_t(index) >= names_.Count()) return kErrGeneric;
    CBaseTransition *made = nullptr;
    {
        // The braces end the selection as soon as the constructor returns, before the result is
        // checked.
        DataPoolSelection pool;
        made = factories_[size_t(index)](names_[size_t(index)], output, from, to);
    }
    // The host reads the update list after every step, so an object without one is as good as none.
    if (!made || !made->valid || !made->updates) {
        DeleteAndClear(&made);
        return kErrGeneric;
    }
    *out = made;
    return kNoErr;
}

float CImTransMgr::ScaledDuration(float baseDuration, float speed) {
    return baseDuration * (0.5f + 1.5f * (1.0f - speed));
}
