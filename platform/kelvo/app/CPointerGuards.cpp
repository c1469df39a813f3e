/*
 * The pointer guards note the hidden or busy state they find and on exit restore only what they
 * changed, so an inner guard leaves the work of an outer one of its kind alone.
 */
#include "kelvo/app/CPointerGuards.h"

#include "kelvo/app/CAppl.h"

CPointerHider::CPointerHider() : wasHidden_(CAppl::PointerHidden()) {
    if (!wasHidden_) CAppl::HidePointer();
    CAppl::PointerHeart(0);
}

CPointerHider::~CPointerHider() {
    if (!wasHidden_) CAppl::ShowPointer();
}

CPointerBusy::CPointerBusy() : wasBusy_(CAppl::PointerBusy()) {
    if (!wasBusy_) CAppl::SetPointerBusy();
}

CPointerBusy::~CPointerBusy() {
    if (!wasBusy_) CAppl::SetPointerReady();
}

CPointerSys::CPointerSys() : wasHidden_(CAppl::PointerHidden()), wasBusy_(CAppl::PointerBusy()) {
    if (wasHidden_) CAppl::ShowPointer();
    if (wasBusy_) CAppl::SetPointerReady();
}

CPointerSys::~CPointerSys() {
    if (wasBusy_) CAppl::SetPointerBusy();
    if (wasHidden_) CAppl::HidePointer();
}

CModality::CModality() { CAppl::BeginModality(); }

// The member pointer_ is built before BeginModality and destroyed after EndModality, so the
// pointer's old state returns last.
CModality::~CModality() { CAppl::EndModality(); }

COsModality::COsModality(int, int, int, int) { CAppl::BeginModality(); }

COsModality::~COsModality() { CAppl::EndModality(); }
