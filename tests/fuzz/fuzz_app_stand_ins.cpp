// The few application-object services the archive readers call, for fuzz builds without the run loop:
// one thread, no input, messages dropped.
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/CSpoolTable.h"
#include "kelvo/core/ResultCodes.h"

bool CAppl::IsMainThread() { return true; }
void CAppl::Say(const char *, const std::string &) {}
bool CAppl::SaySeamOnce(const std::string &) { return false; }
void CAppl::Notify(const char *) {}
CSpoolSys *CAppl::SpoolEnv() { return CSpoolSys::Default(); }
bool CPlatform::InterruptionInQueue() { return false; }
bool CPlatform::OptionDown() { return false; }
// The byte stack's state-block calls: there is no store here.
long CAppl::PersAdd(const char *, const char *, CMemBlock *) { return kErrNothing; }
long CAppl::PersAdd(CResourceEnv *, const char *, const char *, CMemBlock *) { return kErrNothing; }
long CAppl::PersAtom(const char *, const char *, CMemBlock *&) { return kErrNothing; }
long CAppl::PersAtom(CResourceEnv *, const char *, const char *, CMemBlock *&) { return kErrNothing; }
// No global font scanner: nothing here lays text out anew.
CFontScanner *GetFontScanner() { return nullptr; }
void SetFontScanner(CFontScanner *) {}
