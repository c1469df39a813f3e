// The program-wide pebble objects: the pebble surface, the pebble operations and the desktop, each set by
// the shell's room data when it makes them and cleared when it deletes them; null before and after.
#pragma once

class CElement;
class CPebbleSysOps;
class CDesktop;
struct CPositioner;

CElement *PebbleSurfaceElement();
void SetPebbleSurfaceElement(CElement *surface);
CPebbleSysOps *PebbleOps();
void SetPebbleOps(CPebbleSysOps *ops);
CDesktop *Desktop();
void SetDesktop(CDesktop *desktop);

// The element's positioner; one is made, holding the element where it is, when it has none.
CPositioner &EnsurePositioner(CElement *element);
