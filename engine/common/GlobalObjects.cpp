/*
 * Keeps one pointer for each shared engine object. The setters just store what they are given and
 * never delete the previous object, so its owner must do that. Only the saved file is created and
 * deleted here, and opening another first closes the current one.
 */
#include "engine/common/GlobalObjects.h"

#include "engine/common/CSavedFile.h"
#include "kelvo/core/ResultCodes.h"

#include <new>

namespace {

CElement *topBorder = nullptr;
CFontScanner *fontScanner = nullptr;
CImTransMgr *transMgr = nullptr;
CAnimMgr *animMgr = nullptr;
CSavedFile *savedFile = nullptr;

} // namespace

CElement *GetTopBorder() { return topBorder; }
CFontScanner *GetFontScanner() { return fontScanner; }
CImTransMgr *GetImTransMgr() { return transMgr; }
CAnimMgr *GetAnimMgr() { return animMgr; }
CSavedFile *GetSavedFile() { return savedFile; }

void SetTopBorder(CElement *element) { topBorder = element; }
void SetFontScanner(CFontScanner *scanner) { fontScanner = scanner; }
void SetImTransMgr(CImTransMgr *manager) { transMgr = manager; }
void SetAnimMgr(CAnimMgr *manager) { animMgr = manager; }

long OpenSavedFile(const CFileSp &spec, const char *creator, const char *type)
{
    // Closing first leaves the pointer null if the allocation fails.
    CloseSavedFile();
    savedFile = new (std::nothrow) CSavedFile(spec, 1, creator, type);
    return savedFile ? kNoErr : kErrMemory;
}

long OpenSavedFileSpec(const CFileSp &spec)
{
    CloseSavedFile();
    savedFile = new (std::nothrow) CSavedFile(spec, CFile::kRead);
    return savedFile ? kNoErr : kErrMemory;
}

void CloseSavedFile()
{
    delete savedFile;
    // Cleared so that the getter returns no dangling pointer and a repeated close does nothing.
    savedFile = nullptr;
}
