#include "effects/CTransShuffle.h"

#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImTransMgr.h"
#include "os/ProgramRand.h"

CTransShuffle::CTransShuffle(CImTransMgr *manager) : manager_(manager ? manager : GetImTransMgr()), names_(nullptr, 0, 32, 1.0f)
{
    if (!names_.IsValid()) return;
    Refill();
    valid = 1;
}

void CTransShuffle::Refill()
{
    names_.Clear();
    if (!manager_) return;
    for (long i = 0; i < manager_->Count(); ++i) {
        char *name = manager_->GetName(i);
        if (!name || !*name) break;
        const size_t n = names_.Count();
        if (!names_.Append(nullptr)) break;
        names_.FillRange(n, &name, n + 1);
    }
    // Entry i goes with one of the entries before its left neighbour (with entry 0 when i is 1), never
    // with itself: the modulus is i - 1.
    for (size_t i = 1; i < names_.Count(); ++i) {
        const size_t j = i == 1 ? 0 : size_t(ProgramRand()) % (i - 1);
        names_.SwapEntries(i, j);
    }
}

const char *CTransShuffle::NextTransition()
{
    if (names_.Count() == 0) Refill();
    if (names_.Count() == 0) return nullptr;
    const size_t last = names_.Count() - 1;
    const char *name = names_[last];
    names_.Remove(last);
    return name;
}
