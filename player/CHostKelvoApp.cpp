/*
 * Builds and takes down the player's screen: a 640 x 480 picture canvas centred on a canvas that
 * covers the desktop. canvasesUp_ is set last in CreateCanvases, and Stop depends on it. A failed
 * creation leaves the pointers null.
 */
#include "player/CHostKelvoApp.h"

#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "player/PlayerCanvases.h"

#include <new>

namespace player {

CHostKelvoApp::CHostKelvoApp(const CPlatformParms &parms) : CKelvoApp(parms) {}

CHostKelvoApp::~CHostKelvoApp() { DestroyCanvases(); }

void CHostKelvoApp::Stop()
{
    if (stopping_)
        return;
    // An application that is not valid can still be stopped without canvases.
    if (IsValid() && !canvasesUp_)
        return;
    stopping_ = true;
    CAppl::Stop();
    stopping_ = false;
}

long CHostKelvoApp::CreateCanvases()
{
    CPointerHider hider;
    CiRect desktop = CPlatform::KelvoDesktop();
    // On a 1920 x 1080 desktop starting at 0 the centre is row 540, column 960, so the picture
    // spans rows 300 to 780 and columns 640 to 1280.
    int32_t row = (desktop.top + desktop.bottom) / 2, column = (desktop.left + desktop.right) / 2;
    CiRect pictureRect(row - 240, column - 320, row + 240, column + 320);

    CImVector black;
    pictureCanvas_ = new (std::nothrow) CEImCanvas(pictureRect, 1, 0x80000000, 0x3fffffff, &black);
    if (!pictureCanvas_ || !pictureCanvas_->IsValid()) {
        long rc = pictureCanvas_ ? kErrResource : kErrMemory;
        delete pictureCanvas_;
        pictureCanvas_ = nullptr;
        return rc;
    }
    pictureImage_ = new (std::nothrow) CImage(pictureRect.Width(), pictureRect.Height(), CAppl::SpoolEnv());
    long rc = !pictureImage_ ? kErrMemory : !pictureImage_->IsValid() ? KelvoError_() : kNoErr;
    if (rc == kNoErr)
        rc = pictureCanvas_->SetImage(pictureImage_, 0, 1, 1);
    if (rc != kNoErr) {
        DestroyCanvases();
        return rc;
    }
    CImVector opaque;
    opaque.Set(255, 0, 0, 0);
    pictureImage_->SetIVs(opaque);

    fullCanvas_ = new (std::nothrow) CFullCanvas(desktop, 1, 0x80000000, 0x3fffffff, nullptr);
    if (!fullCanvas_ || !fullCanvas_->IsValid()) {
        rc = fullCanvas_ ? kErrResource : kErrMemory;
        DestroyCanvases();
        return rc;
    }
    // The black cover under the picture, which also takes the clicks beside it.
    fullCanvas_->Show(1);
    // The picture is shown after the cover and brought to the front, or the cover could hide it.
    pictureCanvas_->Show(1);
    pictureCanvas_->ToFront();
    pictureCanvas_->Repaint(nullptr);
    canvasesUp_ = 1;
    return kNoErr;
}

void CHostKelvoApp::DestroyCanvases()
{
    CPointerBusy busy;
    if (canvasesUp_ && pictureCanvas_)
        pictureCanvas_->Hide();
    // The canvas goes before the image it was given. Clearing the pointers lets the destructor
    // call this again after an earlier call.
    delete pictureCanvas_;
    delete fullCanvas_;
    delete pictureImage_;
    pictureCanvas_ = nullptr;
    fullCanvas_ = nullptr;
    pictureImage_ = nullptr;
    canvasesUp_ = 0;
}

}  // namespace player
