/*
 * Counts holds per object. The fault switch is shared by all objects and makes Hold fail before
 * counting, so a failed Hold needs no Release.
 */
#include "kelvo/core/CSpoolMem.h"

#include <atomic>
#include <cassert>

namespace {
std::atomic<bool> holdFault{false};
}

bool CSpoolMem::Hold()
{
    if (holdFault.load()) return false;
    ++holds_;
    return true;
}

void CSpoolMem::Release()
{
    assert(holds_ > 0 && "release without a hold");
    if (holds_ > 0) --holds_;
}

long CSpoolMem::StorageP(CSpoolMem *, long, void *) { return 0; }

void CSpoolMem::SetHoldFaultForTest(bool fail) { holdFault.store(fail); }
