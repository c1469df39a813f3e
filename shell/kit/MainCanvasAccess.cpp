/*
 * Asks the installed source for the canvas on each call and keeps no canvas pointer; the root
 * element and the rectangle are worked out from that answer.
 */
#include "shell/kit/MainCanvasAccess.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/ui/CCanvas.h"

namespace {
CCanvas *(*g_source)() = nullptr;
}

void SetMainCanvasSource(CCanvas *(*source)()) { g_source = source; }

CCanvas *KitMainCanvas() { return g_source ? g_source() : nullptr; }

CElement *KitMainRoot()
{
    CCanvas *canvas = KitMainCanvas();
    return canvas ? canvas->RootElement() : nullptr;
}

CiRect KitCanvasRect()
{
    CElement *root = KitMainRoot();
    return root ? root->LocalToKelvoDesktop(root->LocalLocation()) : CPlatform::KelvoDesktop();
}
