#include "engine/common/EngineMessages.h"

#include "kelvo/app/CAppl.h"

#include <atomic>

namespace EngineMessages {

namespace {
std::atomic<TextProc> g_textProc{nullptr};
} // namespace

void SetTextProc(TextProc proc) { g_textProc = proc; }

std::string AppText(long number)
{
    TextProc proc = g_textProc;
    if (!proc) {
        // Until the shell installs its strings every text is empty; said once.
        CAppl::SaySeamOnce("EngineMessages::AppText");
        return std::string();
    }
    return proc(number, "");
}

void Notify(const std::string &text)
{
    if (!CAppl::IsMainThread()) return;
    CAppl::Notify(text.c_str());
}

} // namespace EngineMessages
