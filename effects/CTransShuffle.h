// The show builder's transition draw: every name of the transition manager once, in shuffled order,
// before any name comes again.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"

class CImTransMgr;

class CTransShuffle : public CBaseObject {
public:
    // The names of the manager given (the program's own when none is), shuffled.
    explicit CTransShuffle(CImTransMgr *manager = nullptr);
    ~CTransShuffle() override = default;
    CTransShuffle(const CTransShuffle &) = delete;
    CTransShuffle &operator=(const CTransShuffle &) = delete;

    // The next name; a fresh shuffle of every name once all were drawn. Null when the manager has none.
    // The text is the manager's own.
    const char *NextTransition();
    size_t Left() const { return names_.Count(); }

private:
    void Refill();

    CImTransMgr *manager_ = nullptr;
    CDynTable<char *> names_;
};
