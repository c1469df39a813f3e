// What the web export asks of the program around it: the room data's template folder list. The shell
// installs it at start-up; left null there is no list (the dialog then finds no templates).
#pragma once

#include <string>

class CIxText;

struct CWebExportServices {
    // The room data's "win template folders" text, or null while there is none.
    CIxText *(*templateFolders)() = nullptr;
};

void SetWebExportServices(const CWebExportServices &services);
const CWebExportServices &WebExportServices();

namespace WebExport {

// Entry 1 of the template folder list: the folder of the web page templates, relative to the program.
// 9 when the list cannot be held.
long TemplateFolderText(std::string &text);

} // namespace WebExport
