/*
 * Keeps one program-wide copy of the installed services and reads the template folder through it;
 * without a usable list the caller's text stays as it was and the result is kErrMemory.
 */
#include "effects/WebExportServices.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CIxText.h"

namespace {

CWebExportServices g_services;

} // namespace

void SetWebExportServices(const CWebExportServices &services) { g_services = services; }
const CWebExportServices &WebExportServices() { return g_services; }

namespace WebExport {

long TemplateFolderText(std::string &text)
{
    CIxText *folders = g_services.templateFolders ? g_services.templateFolders() : nullptr;
    if (!folders || !folders->IsValid()) return kErrMemory;
    text = folders->Text(1);
    return kNoErr;
}

} // namespace WebExport
