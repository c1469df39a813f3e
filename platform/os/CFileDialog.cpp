/*
 * Decides who answers a file dialog. Run tries an installed responder, then the scripted replies
 * in the environment, then the GTK chooser, and otherwise returns a cancel. RunMultiple puts a
 * multi responder ahead of that chain and reduces whichever answer comes back to a code and a list
 * of paths. The responders share one mutex, held only while they are copied, tested or replaced.
 * The filter parsing, glob matching and path splitting at the end touch no shared state.
 */
#include "os/CFileDialog.h"

#include "kelvo/app/CPlatform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef VORN_HAVE_GTK
#include "os/GtkCalls.h"
#endif

namespace {

std::mutex responderLock;
CFileDialog::Responder responder;
CFileDialog::MultiResponder multiResponder;

// A scripted run names its answers in VORN_DIALOG_REPLIES, one per dialog, separated by ';'
// ("cancel" cancels); once they are used up every dialog is cancelled. An empty reply is a cancel.
bool ScriptedReply(std::string &reply)
{
    // Counts the replies already taken in this process. With "a.wav;b.wav" and used at 1, the loop
    // finds the ';' at 5 and start becomes 6, so the reply is "b.wav".
    static size_t used = 0;
    const char *replies = std::getenv("VORN_DIALOG_REPLIES");
    // False means there is no script at all and the caller may go on to the chooser. A script that
    // has run out returns true with an empty reply instead, so it never opens a window.
    if (!replies)
        return false;
    std::string all(replies);
    size_t start = 0;
    for (size_t i = 0; i < used && start != std::string::npos; ++i) {
        start = all.find(';', start);
        if (start != std::string::npos)
            ++start;
    }
    ++used;
    reply.clear();
    if (start == std::string::npos || start >= all.size())
        return true;
    // For the last reply find gives npos; npos - start is still longer than what remains, so
    // substr stops at the end of the text.
    reply = all.substr(start, all.find(';', start) - start);
    if (reply == "cancel")
        reply.clear();
    return true;
}

bool ScriptedReply(CFileDialogResult &result)
{
    std::string reply;
    if (!ScriptedReply(reply))
        return false;
    // The default code is 24, so an empty reply leaves here as a cancel.
    result = {};
    if (reply.empty())
        return true;
    result.code = 0;
    result.path = reply;
    result.folder = CFileDialog::FolderOf(reply);
    return true;
}

bool WantChooser()
{
    return CPlatform::HasNativeDialogs();
}

#ifdef VORN_HAVE_GTK
CFileDialogResult RunChooser(const CFileDialogRequest &request, std::vector<std::string> *all = nullptr)
{
    if (const vornos::GtkCalls *gtk = vornos::Gtk())
        return gtk->runChooser(request, all);
    // Without a GTK table the result is code 1, a failure, so callers can tell it from a user's
    // cancel (24).
    CFileDialogResult result;
    result.code = 1;
    return result;
}
#endif

} // namespace

CFileDialogResult CFileDialog::Run(const CFileDialogRequest &request)
{
    Responder r;
    {
        // The responder is copied under the lock and called after it is released. The mutex is not
        // recursive, so a responder calling SetResponder or HasResponder would otherwise lock it
        // twice.
        std::lock_guard<std::mutex> hold(responderLock);
        r = responder;
    }
    if (r)
        return r(request);
    CFileDialogResult result;
    if (ScriptedReply(result))
        return result;
#ifdef VORN_HAVE_GTK
    if (WantChooser())
        return RunChooser(request);
#else
    (void)WantChooser;
#endif
    // Headless with nobody to answer: the user cannot choose, which is a cancel, not a failure.
    return result;
}

CFileDialogChoices CFileDialog::RunMultiple(CFileDialogRequest request)
{
    request.kind = CFileDialogRequest::Kind::Open;
    request.multiple = true;
    MultiResponder multi;
    {
        std::lock_guard<std::mutex> hold(responderLock);
        multi = multiResponder;
    }
    CFileDialogChoices choices;
    // The order matters: ScriptedReply uses up a reply when it is called, so HasResponder is
    // tested before it and a plain responder costs the script nothing.
    if (multi) {
        choices = multi(request);
    } else if (std::string reply; !HasResponder() && ScriptedReply(reply)) {
        // Empty pieces are skipped: "a||b" gives "a" and "b", and a reply of only '|' gives no
        // path and so a cancel.
        for (size_t start = 0; start < reply.size();) {
            size_t end = std::min(reply.find('|', start), reply.size());
            if (end > start)
                choices.paths.push_back(reply.substr(start, end - start));
            start = end + 1;
        }
        choices.code = choices.paths.empty() ? 24 : 0;
    } else {
#ifdef VORN_HAVE_GTK
        // Here either a plain responder is installed or no script is set, so the Run below cannot
        // take a second reply.
        if (!HasResponder() && WantChooser()) {
            CFileDialogResult one = RunChooser(request, &choices.paths);
            choices.code = one.code;
            if (one.code != 0)
                choices.paths.clear();
            choices.folder = one.folder;
            return choices;
        }
#endif
        // A plain responder (or nobody, which cancels) answers with one file.
        CFileDialogResult one = Run(request);
        choices.code = one.code;
        if (one.code == 0 && !one.path.empty())
            choices.paths.push_back(one.path);
    }
    // These two checks hold responders to the rule callers rely on: code 0 comes with at least one
    // path, and any other code with none.
    if (choices.code == 0 && choices.paths.empty())
        choices.code = 24;
    if (choices.code != 0)
        choices.paths.clear();
    if (!choices.paths.empty() && choices.folder.empty())
        choices.folder = FolderOf(choices.paths.front());
    return choices;
}

void CFileDialog::SetMultiResponder(MultiResponder r)
{
    std::lock_guard<std::mutex> hold(responderLock);
    multiResponder = std::move(r);
}

void CFileDialog::SetResponder(Responder r)
{
    std::lock_guard<std::mutex> hold(responderLock);
    responder = std::move(r);
}

bool CFileDialog::ShowsSystemDialogs()
{
#ifdef VORN_HAVE_GTK
    // Mirrors the order in Run without taking a reply. The variable being set is enough, even when
    // its replies are used up.
    return !HasResponder() && !std::getenv("VORN_DIALOG_REPLIES") && WantChooser();
#else
    return false;
#endif
}

bool CFileDialog::HasResponder()
{
    std::lock_guard<std::mutex> hold(responderLock);
    return static_cast<bool>(responder);
}

std::vector<CFileFilter> CFileDialog::ParseFilter(const char *filter)
{
    std::vector<CFileFilter> filters;
    if (!filter)
        return filters;
    // Reads pairs until an empty name. "Sound\0wav;*.aif\0\0" gives one filter, "Sound", with the
    // patterns "*.wav" and "*.aif".
    while (*filter) {
        CFileFilter f;
        f.name = filter;
        filter += f.name.size() + 1;
        std::string patterns = filter;
        // With empty patterns the pointer stays on their NUL, since a step further could leave the
        // buffer.
        if (*filter)
            filter += patterns.size() + 1;
        size_t start = 0;
        // The <= lets a trailing ';' produce one last empty piece, which is dropped below.
        while (start <= patterns.size()) {
            size_t end = patterns.find(';', start);
            std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
            while (!p.empty() && p.front() == ' ')
                p.erase(0, 1);
            while (!p.empty() && p.back() == ' ')
                p.pop_back();
            if (!p.empty()) {
                // Both "wav" and ".wav" become "*.wav"; a piece holding a wildcard is kept as
                // written.
                if (p.find('*') == std::string::npos && p.find('?') == std::string::npos)
                    p = "*." + (p[0] == '.' ? p.substr(1) : p);
                f.patterns.push_back(p);
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        if (f.patterns.empty())
            f.patterns.push_back("*");
        filters.push_back(std::move(f));
        if (patterns.empty())
            break;   // a name without patterns ends the list: there is no second NUL to trust
    }
    return filters;
}

bool CFileDialog::Matches(const std::string &pattern, const std::string &fileName)
{
    // Iterative glob with one back-track point for the last '*'.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    // tolower is undefined for negative values, which bytes above 127 can be in a plain char,
    // hence the casts.
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < fileName.size()) {
        // A '*' in the pattern is kept out of the literal comparison, or a '*' in the file name
        // would consume it as an ordinary character.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], fileName[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last '*' takes one more character and matching restarts after it.
            // For "*b" on "abb", the first 'b' ends the pattern too early, so mark moves to 2 and
            // the second 'b' matches.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string CFileDialog::FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a.wav" gives "/" rather than an empty text, and "/x/a.wav" gives "/x".
    return slash == 0 ? "/" : path.substr(0, slash);
}
