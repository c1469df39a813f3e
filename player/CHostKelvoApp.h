// The application part that owns the player's two canvases and ends the run.
#pragma once

#include "player/CKelvoApp.h"

#include <cstdint>

class CImage;

namespace player {

class CEImCanvas;
class CFullCanvas;

class CHostKelvoApp : public CKelvoApp {
public:
    explicit CHostKelvoApp(const CPlatformParms &parms);
    ~CHostKelvoApp() override;

    // Ignored while another Stop runs, and while the application is valid with no canvases up.
    void Stop() override;
    void Process() override {}

    // 0; 9 out of memory; 13 a canvas not valid; the picture's code when its image cannot be used.
    long CreateCanvases();
    void DestroyCanvases();

    CEImCanvas *PictureCanvas() { return pictureCanvas_; }
    CFullCanvas *FullCanvas() { return fullCanvas_; }
    bool CanvasesUp() const { return canvasesUp_ != 0; }

protected:
    CEImCanvas *pictureCanvas_ = nullptr;
    CFullCanvas *fullCanvas_ = nullptr;
    uint8_t canvasesUp_ = 0;

private:
    CImage *pictureImage_ = nullptr;
    bool stopping_ = false;
};

}  // namespace player
