// A small program driven by VORN_SCRIPT in the tests: it answers clicks and typed lines with messages and
// presents a screen whose colour changes with each click.
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CUiDispatcher.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"

#include <string>
#include <vector>

namespace {

// Turns scripted input into notify lines on stderr and a one-colour screen, so that a test can
// check both. DemoApp installs the DemoUi member as dispatcher when the run begins; pointer and
// key events then reach it, while dropped files arrive at the application as a window message. A
// button press only records a colour and sets a flag, and the next RepaintAndPresent shows it.
class DemoUi : public CUiDispatcher {
public:
    bool DeliverPointer(const BackendEvent &e) override {
        if (e.kind != BackendEvent::Kind::ButtonDown) return false;
        std::string which = e.button == 3 ? "right click" : "click";
        CAppl::Notify((which + " at " + std::to_string(e.x) + " " + std::to_string(e.y)).c_str());
        colour_ = e.button == 3 ? 0xFF0000FFu : 0xFF00FF00u;
        dirty_ = true;
        return true;
    }
    bool DeliverKey(CKeyEvent &key, const CPlatformEvent &) override {
        if (key.message == kMsgKeyDown && key.vk == kVkReturn) {
            CAppl::Notify(("typed " + line_).c_str());
            line_.clear();
            return true;
        }
        // Control characters below 32 are not added to the line, yet every character message is
        // reported as handled.
        if (key.message == kMsgChar && key.ch >= 32) line_ += char(key.ch);
        return key.message == kMsgChar;
    }
    void RunHeartbeats() override {}
    void RepaintAndPresent() override {
        if (!dirty_) return;
        CiRect d = CPlatform::KelvoDesktop();
        std::vector<uint32_t> screen(size_t(d.Width()) * size_t(d.Height()), colour_);
        CBackend::Get()->Present(screen.data(), d.Width(), d.Height(), d.Width(), CiRect(0, 0, d.Height(), d.Width()));
        dirty_ = false;
    }

private:
    std::string line_;
    uint32_t colour_ = 0xFF000000u;
    // Starts true so that the first repaint presents the black screen before any click.
    bool dirty_ = true;
};

class DemoApp : public CPlatform {
public:
    DemoApp() : CPlatform(CPlatformParms{"Script Demo", 1 << 20, 1 << 16, 1 << 26, AppInstance(), 0, 101, 0}) {}
    void RunBegin() override {
        if (ShiftDown()) CAppl::Notify("shift held at start");
        CUiDispatcher::SetUiDispatcher(&ui_);
    }
    void RunEnd() override {
        // The dispatcher is a pointer to a member of this object, so it is taken out before the
        // application is destroyed.
        CUiDispatcher::SetUiDispatcher(nullptr);
        CAppl::Tell(0);
    }
    long DispatchWindowsMessage(CWindowsMessage &m) override {
        if (m.message == kMsgDropFiles && m.drop)
            for (const std::string &f : m.drop->files) CAppl::Notify(("dropped " + f).c_str());
        return 0;
    }

private:
    DemoUi ui_;
};

}  // namespace

int main() {
    KelvoSysInitialize_(0, 0);
    {
        // The inner scope destroys the application before KelvoSysTerminate_ runs.
        DemoApp app;
        app.Run();
    }
    KelvoSysTerminate_(0);
    return 0;
}
