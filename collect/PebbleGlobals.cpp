/*
 * Keeps the pointers to the pebble surface, the pebble operations and the desktop that the pebble
 * code shares, without owning them. A surface that is no longer live reads as null, while the
 * other two come back as stored, so they must be reset when their objects go.
 */
#include "collect/PebbleGlobals.h"

#include "kelvo/ui/CElement.h"

namespace {

CElement *g_surface = nullptr;
CPebbleSysOps *g_ops = nullptr;
CDesktop *g_desktop = nullptr;

} // namespace

CElement *PebbleSurfaceElement() { return g_surface && CElement::IsLive(g_surface) ? g_surface : nullptr; }
void SetPebbleSurfaceElement(CElement *surface) { g_surface = surface; }
CPebbleSysOps *PebbleOps() { return g_ops; }
void SetPebbleOps(CPebbleSysOps *ops) { g_ops = ops; }
CDesktop *Desktop() { return g_desktop; }
void SetDesktop(CDesktop *desktop) { g_desktop = desktop; }

CPositioner &EnsurePositioner(CElement *element)
{
    if (!element->Positioner()) {
        CPositioner p;
        if (CElement *parent = element->Parent()) {
            const CiRect &r = element->Location();
            float w = float(parent->Location().Width()), h = float(parent->Location().Height());
            // Starts from where the element already is: left 50 in a parent 200 wide gives 0.25.
            // Without a parent, or with an empty one, relPos keeps its default, which also avoids
            // dividing by zero.
            if (w > 0 && h > 0) p.relPos = C2Vector{float(r.left) / w, float(r.top) / h};
        }
        element->SetPositioner(p);
    }
    return *element->Positioner();
}
