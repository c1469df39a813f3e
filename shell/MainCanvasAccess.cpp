/*
 * Goes from the host to its main canvas, the canvas's root element and that element's desktop
 * rectangle, looking each up afresh and passing a null down the chain.
 */
#include "shell/MainCanvasAccess.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/ui/CCanvas.h"
#include "shell/CHostKelvoApp.h"

CCanvas *KitMainCanvas()
{
    CHostKelvoApp *host = CHostKelvoApp::Host();
    return host ? host->MainCanvas() : nullptr;
}

CElement *KitMainRoot()
{
    CCanvas *canvas = KitMainCanvas();
    return canvas ? canvas->RootElement() : nullptr;
}

CiRect KitCanvasRect()
{
    CElement *root = KitMainRoot();
    // Without a root element the whole desktop is the answer.
    return root ? root->LocalToKelvoDesktop(root->LocalLocation()) : CPlatform::KelvoDesktop();
}
