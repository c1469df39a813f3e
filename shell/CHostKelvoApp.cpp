/*
 * Brings up the application's main canvas from its resource file, connects the progress slate, ask
 * tablet and background painter to elements found in it by name, and takes all this down again.
 * LoadRoomSystem sets its loaded flag as the last step; Stop reads that flag to decide whether to
 * ask before quitting, and UnloadRoomSystem to decide what needs detaching. The object owns the
 * canvas and the resource environment, and the environment outlives an unload so that a later load
 * reuses it.
 */
#include "shell/CHostKelvoApp.h"

#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CHoCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/CAskTablet.h"
#include "shell/CBackgroundPainter.h"
#include "shell/kit/CProgressSlate.h"
#include "shell/kit/ResourceHelpers.h"

#include <memory>
#include <string>

namespace {

// Entry n of "applstrings" in the application resources, or the built-in text.
std::string AppResourceString(CResourceEnv *env, long n, const char *fallback)
{
    // An index past the end or an empty entry also falls back. The text is copied into the
    // returned string before the local table is destroyed.
    if (env && env->IsValid()) {
        CIxText strings(env, "applstrings", -1);
        if (strings.IsValid() && n < strings.Count() && *strings.Text(n)) return strings.Text(n);
    }
    return fallback;
}

} // namespace

CHostKelvoApp::CHostKelvoApp(const CPlatformParms &parms) : CKelvoApp(parms) {}

CHostKelvoApp::~CHostKelvoApp()
{
    // The canvas goes first, since it was created from these resources.
    delete mainCanvas_;
    delete appResources_;
}

// Null when there is no application object or it is of another class, so callers must check.
CHostKelvoApp *CHostKelvoApp::Host()
{
    return dynamic_cast<CHostKelvoApp *>(CAppl::Appl());
}

void CHostKelvoApp::RepaintMainCanvas()
{
    if (CHostKelvoApp *host = Host())
        if (CCanvas *canvas = host->MainCanvas())
            canvas->Repaint(nullptr);
}

void CHostKelvoApp::Stop()
{
    // The question may lead to another Stop while it is still open; the flag makes that nested
    // call return at once.
    if (stopping_)
        return;
    stopping_ = true;
    long answer = 0;
    if (IsValid() && RoomSystemLoaded())
    {
        std::string question = AppResourceString(appResources_, 2, "Do you really want to quit?");
        answer = AskTablet(question.c_str(), 1);
    }
    // Answer 0 means quit. It is also the starting value, so without a loaded room system the
    // program stops unasked.
    if (answer == 0)
        CAppl::Stop();
    stopping_ = false;
}

// A null canvas name is a successful no-op, and a null splash name skips the splash. If a step
// after the canvas is created fails, mainCanvas_ stays set but the loaded flag does not, leaving
// UnloadRoomSystem or the destructor to delete it.
long CHostKelvoApp::LoadRoomSystem(const char *canvasName, const char *splashName)
{
    CPointerHider hidden;
    if (!canvasName) return kNoErr;
    if (!appResources_) {
        if (long err = OpenResourceEnv("ornaos\\data\\", "ornashow.dat", appResources_)) {
            // Cleared so that a later call opens the resources again.
            delete appResources_;
            appResources_ = nullptr;
            return err;
        }
    }
    std::unique_ptr<CHoCanvas> splash;
    if (splashName) {
        splash.reset(CHoCanvas::CreateFromRes(appResources_, splashName));
        if (!splash) return KelvoError_();
        CElSystem *system = splash->RootElement() ? splash->RootElement()->Descendency() : nullptr;
        // The splash must hold an element named "progress bar"; without one the load ends before
        // the main canvas is made.
        if (!system || !system->FindByName("progress bar")) return kErrNotFound;
        splash->Show(1);
    }
    std::string message = AppResourceString(appResources_, 1, "initializing the application room system..");
    {
        // The inner block ends the progress object before the splash is deleted.
        CProgress progress(1, message.c_str());
        mainCanvas_ = CHoCanvas::CreateFromRes(appResources_, canvasName);
        progress.Advance(1);
    }
    splash.reset();
    if (!mainCanvas_) return KelvoError_();

    CElement *root = mainCanvas_->RootElement();
    CElSystem *system = root ? root->Descendency() : nullptr;
    CElement *bar = system ? system->FindByName("progress bar") : nullptr;
    CElement *tablet = system ? system->FindByName("ask tablet") : nullptr;
    if (!bar || !tablet) return kErrNotFound;
    SubscribeProgressSlate(bar);
    RegisterAskTablet(tablet);
    if (!system) return kErrNothing;
    if (CElement *gradient = system->FindByName("murv gradient"); gradient && gradient->IsValid()) {
        if (!dynamic_cast<CImElement *>(gradient)) return kErrMemory;
        gradient->Hide(0);
    }
    if (auto *background = dynamic_cast<CImElement *>(system->FindByName("ornashow background"));
        background && background->IsValid()) {
        background->SetImOpacity(0.0f, 0);
        // Installed before the canvas is shown, so its first paint already goes through
        // PaintBackground.
        background->SetPaintHandler(PaintBackground);
    }
    mainCanvas_->Show(1);
    mainCanvas_->Repaint(nullptr);
    roomSystemLoaded_ = 1;
    return kNoErr;
}

void CHostKelvoApp::UnloadRoomSystem()
{
    CPointerBusy busy;
    ReleaseBackground();
    if (roomSystemLoaded_ && mainCanvas_) {
        mainCanvas_->Hide(1);
        // The tablet and progress bar are detached while their elements still exist; deleting the
        // canvas first would leave both registrations pointing at dead elements.
        ClearAskTablet();
        CElement *root = mainCanvas_->RootElement();
        CElSystem *system = root ? root->Descendency() : nullptr;
        UnsubscribeProgressSlate(system ? system->FindByName("progress bar") : nullptr);
    }
    delete mainCanvas_;
    // Null pointer and zero flag let a second unload or the destructor run without deleting twice.
    mainCanvas_ = nullptr;
    roomSystemLoaded_ = 0;
}
