// What the web export asks of the program around it: the room data's template folder list, the ask
// tablet and the button press tracker. The shell installs them at start-up; an entry left null does the
// least (no folder list, no tablet, a press that counts).
#pragma once

#include <cstdint>
#include <string>

class CElement;
class CIxText;

struct CWebExportServices {
    // The room data's "win template folders" text, or null while there is none.
    CIxText *(*templateFolders)() = nullptr;
    // The modal message with OK and, when asked, Cancel: 0 for OK, another code otherwise.
    long (*askTablet)(const char *text, unsigned char withCancel) = nullptr;
    // Follows a press on a button until its release; true when it ended inside.
    uint8_t (*trackButtonPress)(CElement *button) = nullptr;
};

void SetWebExportServices(const CWebExportServices &services);
const CWebExportServices &WebExportServices();

namespace WebExport {

// Entry 1 of the template folder list: the folder of the web page templates, relative to the program.
// 9 when the list cannot be held.
long TemplateFolderText(std::string &text);
// 15 when no tablet is installed.
long AskTablet(const char *text, unsigned char withCancel);
// True without a tracker: the press counts as released inside.
bool TrackButtonPress(CElement *button);

} // namespace WebExport
