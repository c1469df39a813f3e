// The framework application part of the player: the platform over the player's parameters.
#pragma once

#include "kelvo/app/CPlatform.h"

namespace player {

class CKelvoApp : public CPlatform {
public:
    explicit CKelvoApp(const CPlatformParms &parms) : CPlatform(parms) {}
    ~CKelvoApp() override = default;

    // The framework's key handling, its result unchanged.
    long DispatchKeyDown(CKeyEvent &key) override { return CPlatform::DispatchKeyDown(key); }
};

}  // namespace player
